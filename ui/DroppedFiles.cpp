/*
 * Turns dropped paths into the file list's new rows: a file passes through unchanged, and a folder
 * is walked depth-first through the platform's ListDropFolder, keeping only files whose names end
 * in one of five extensions.
 */
#include "ui/DroppedFiles.h"

#include "core/AnsiText.h"

#include <algorithm>

namespace {

bool SignableKind(const std::string& Name) {
    static constexpr const char* Extensions[] = {".exe", ".dll", ".ocx", ".cpl", ".scr"};
    const std::string Lower = LowerCaseAZ(Name);
    // The name must be longer than the extension, so a file named just ".exe" is not kept;
    // "Setup.EXE" lowers to "setup.exe" and matches.
    for (const std::string Extension : Extensions)
        if (Lower.size() > Extension.size() &&
            Lower.compare(Lower.size() - Extension.size(), Extension.size(), Extension) == 0)
            return true;
    return false;
}

void Walk(const std::string& Folder, std::vector<std::string>& Found) {
    std::vector<TFolderEntry> Entries = ListDropFolder(Folder);
    // Letter case aside, then as stored, so that the order is the same on
    // every run and every platform.
    std::sort(Entries.begin(), Entries.end(), [](const TFolderEntry& A, const TFolderEntry& B) {
        const std::string LowerA = LowerCaseAZ(A.Name), LowerB = LowerCaseAZ(B.Name);
        // Names equal apart from case fall back to byte order, so "A.exe" comes before "a.exe".
        return LowerA != LowerB ? LowerA < LowerB : A.Name < B.Name;
    });
    std::string Prefix = Folder;
    if (Prefix.empty() || Prefix.back() != DropPathSeparator())
        Prefix += DropPathSeparator();
    for (const TFolderEntry& Entry : Entries) {
        // A linked folder is neither walked nor listed.
        if (Entry.Folder) {
            if (!Entry.Link)
                Walk(Prefix + Entry.Name, Found);
        } else if (SignableKind(Entry.Name))
            Found.push_back(Prefix + Entry.Name);
    }
}

} // namespace

std::vector<std::string> DroppedFiles(const std::vector<std::string>& Paths) {
    std::vector<std::string> Found;
    for (const std::string& Path : Paths) {
        // Each folder's files are appended at the folder's place, keeping the drop's order.
        if (IsDropFolder(Path))
            Walk(Path, Found);
        else
            Found.push_back(Path);
    }
    return Found;
}
