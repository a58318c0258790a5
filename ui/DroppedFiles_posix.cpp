#include "ui/DroppedFiles.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

bool IsDropFolder(const std::string& Path) {
    struct stat Info {};
    return ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

std::vector<TFolderEntry> ListDropFolder(const std::string& Folder) {
    std::vector<TFolderEntry> Entries;
    const std::unique_ptr<DIR, int (*)(DIR*)> Dir(::opendir(Folder.c_str()), &::closedir);
    if (!Dir)
        return Entries;
    while (const dirent* Entry = ::readdir(Dir.get())) {
        const std::string Name = Entry->d_name;
        if (Name == "." || Name == "..")
            continue;
        const std::string Path = Folder + "/" + Name;
        struct stat Info {};
        // lstat: a link is seen as the link; what it points to only tells
        // whether it leads to a folder (a broken link counts as a file, as
        // on Windows).
        if (::lstat(Path.c_str(), &Info) != 0)
            continue;
        const bool Link = S_ISLNK(Info.st_mode);
        Entries.push_back({Name, Link ? IsDropFolder(Path) : S_ISDIR(Info.st_mode), Link});
    }
    return Entries;
}

char DropPathSeparator() {
    return '/';
}
