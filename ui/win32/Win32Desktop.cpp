#include "ui/win32/Win32Desktop.h"

#include "core/Shell.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

int TWin32Desktop::ShowMessageBox(HWND Owner, const std::string& Text, const std::string& Caption,
                                  UINT Style) {
    return ::MessageBoxA(Owner, Text.c_str(), Caption.c_str(), Style);
}

namespace {

// One run of the file-open dialog over Buffer, which comes in holding the
// start name (or a folder alone, ended by a separator) and goes out holding
// the choice.
bool RunOpenDialog(HWND Owner, const std::string& Filter, const std::string& StartName,
                   std::vector<char>& Buffer, DWORD ExtraFlags) {
    // A start name that is a folder only (ended by a separator) opens the
    // dialog there with the name field empty.
    std::string Folder;
    if (!StartName.empty() && (StartName.back() == '\\' || StartName.back() == '/'))
        Folder = StartName;
    else
        StartName.copy(Buffer.data(), std::min(StartName.size(), Buffer.size() - 1));
    OPENFILENAMEA Dialog{};
    Dialog.lStructSize = sizeof(Dialog);
    Dialog.hwndOwner = Owner;
    Dialog.lpstrFilter = Filter.c_str();
    Dialog.nFilterIndex = 1;
    Dialog.lpstrFile = Buffer.data();
    Dialog.nMaxFile = static_cast<DWORD>(Buffer.size());
    Dialog.lpstrInitialDir = Folder.empty() ? nullptr : Folder.c_str();
    Dialog.Flags = OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | ExtraFlags;
    return GetOpenFileNameA(&Dialog) != FALSE;
}

} // namespace

bool TWin32Desktop::OpenFile(HWND Owner, const std::string& Filter, std::string& FileName) {
    // Room for a long path; a longer choice fails the dialog, which counts as
    // a cancel.
    std::vector<char> Buffer(32768, '\0');
    if (!RunOpenDialog(Owner, Filter, FileName, Buffer, 0))
        return false;
    FileName = Buffer.data();
    return true;
}

std::vector<std::string> TWin32Desktop::OpenFiles(HWND Owner, const std::string& Filter,
                                                  std::string& FileName) {
    // A release's hundreds of files, with room to spare.
    std::vector<char> Buffer(1 << 20, '\0');
    if (!RunOpenDialog(Owner, Filter, FileName, Buffer, OFN_ALLOWMULTISELECT | OFN_EXPLORER)) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            throw std::runtime_error("Too many files were chosen at once: none was added. "
                                     "Add them in smaller parts, or drop their folder on the "
                                     "list.");
        return {};
    }
    // The names end at the first empty one.
    std::size_t End = 0;
    while (End + 1 < Buffer.size() && (Buffer[End] != '\0' || Buffer[End + 1] != '\0'))
        ++End;
    std::vector<std::string> Chosen =
        SplitOpenDialogChoice(std::string(Buffer.data(), std::min(End + 2, Buffer.size())));
    if (!Chosen.empty())
        FileName = Chosen.front();
    return Chosen;
}

void TWin32Desktop::OpenAddress(HWND Owner, const std::string& Address) {
    ShellOpen(Owner, Address);
}

void TWin32Desktop::OpenAddressEx(const std::string& Address) {
    ShellOpenEx(Address);
}

std::vector<std::string> SplitOpenDialogChoice(const std::string& Buffer) {
    std::vector<std::string> Pieces;
    std::size_t Start = 0;
    while (Start < Buffer.size()) {
        const std::size_t End = std::min(Buffer.find('\0', Start), Buffer.size());
        if (End == Start)
            break;
        Pieces.push_back(Buffer.substr(Start, End - Start));
        Start = End + 1;
    }
    if (Pieces.size() < 2)
        return Pieces;
    // The folder first: a drive's root already ends with its separator.
    std::string Folder = Pieces.front();
    if (Folder.back() != '\\' && Folder.back() != '/')
        Folder += '\\';
    std::vector<std::string> Paths;
    for (std::size_t Index = 1; Index < Pieces.size(); ++Index)
        Paths.push_back(Folder + Pieces[Index]);
    return Paths;
}

std::string ToDialogFilter(const std::string& BarFilter) {
    std::string Result = BarFilter;
    std::replace(Result.begin(), Result.end(), '|', '\0');
    // One NUL ends the last piece, one more ends the list.
    Result.append(2, '\0');
    return Result;
}
