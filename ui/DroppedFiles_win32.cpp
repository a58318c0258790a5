#include "ui/DroppedFiles.h"

#include "core/Win32Handles.h"

#include <windows.h>

bool IsDropFolder(const std::string& Path) {
    const DWORD Attributes = ::GetFileAttributesA(Path.c_str());
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<TFolderEntry> ListDropFolder(const std::string& Folder) {
    std::vector<TFolderEntry> Entries;
    std::string Pattern = Folder;
    if (Pattern.empty() || (Pattern.back() != '\\' && Pattern.back() != '/'))
        Pattern += '\\';
    Pattern += '*';
    WIN32_FIND_DATAA Data{};
    const Win32::TFindHandle Find(::FindFirstFileA(Pattern.c_str(), &Data));
    if (!Find)
        return Entries;
    do {
        const std::string Name = Data.cFileName;
        if (Name == "." || Name == "..")
            continue;
        // Symbolic links and junctions are reparse points whose tag names
        // another place. A cloud folder (OneDrive's files on demand) is a
        // reparse point too, but holds its own files and is walked. A tag
        // of 0 is none Windows gives: Wine shows a host link that way.
        const DWORD Tag = Data.dwReserved0;
        const bool Link = (Data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                          (Tag == 0 || IsReparseTagNameSurrogate(Tag));
        Entries.push_back({Name, (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, Link});
    } while (::FindNextFileA(Find.get(), &Data));
    return Entries;
}

char DropPathSeparator() {
    return '\\';
}
