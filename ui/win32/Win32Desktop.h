// What the windows ask of the desktop: modal message boxes, the file-open
// dialog and the shell. It is one seam so that tests answer the boxes and the
// dialog (and record the shell calls) instead of a person.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class IWin32Desktop {
public:
    virtual ~IWin32Desktop() = default;
    // MessageBoxA with these arguments; returns its answer code.
    virtual int ShowMessageBox(HWND Owner, const std::string& Text, const std::string& Caption,
                               UINT Style) = 0;
    // A single-selection file-open dialog. Filter is in the double-NUL form;
    // FileName comes in as the name to start from and goes out as the choice.
    // False when the user cancels.
    virtual bool OpenFile(HWND Owner, const std::string& Filter, std::string& FileName) = 0;
    // The same dialog letting the user choose several files: their full
    // paths, none when the user cancels. FileName as for OpenFile (out: the
    // first choice). A desktop without one offers the single choice.
    virtual std::vector<std::string> OpenFiles(HWND Owner, const std::string& Filter,
                                               std::string& FileName) {
        std::vector<std::string> Chosen;
        if (OpenFile(Owner, Filter, FileName))
            Chosen.push_back(FileName);
        return Chosen;
    }
    // ShellOpen / ShellOpenEx of core/Shell.h.
    virtual void OpenAddress(HWND Owner, const std::string& Address) = 0;
    virtual void OpenAddressEx(const std::string& Address) = 0;
};

// The real desktop.
class TWin32Desktop : public IWin32Desktop {
public:
    int ShowMessageBox(HWND Owner, const std::string& Text, const std::string& Caption,
                       UINT Style) override;
    bool OpenFile(HWND Owner, const std::string& Filter, std::string& FileName) override;
    // Throws when the choice does not fit even its large buffer, rather
    // than adding part of it.
    std::vector<std::string> OpenFiles(HWND Owner, const std::string& Filter,
                                       std::string& FileName) override;
    void OpenAddress(HWND Owner, const std::string& Address) override;
    void OpenAddressEx(const std::string& Address) override;
};

// "Name|*.a;*.b;|Other|*.c;" to the dialog's form: the same pieces, each
// ended by a NUL, the whole ended by a second NUL.
std::string ToDialogFilter(const std::string& BarFilter);

// What a multiple-choice dialog leaves in its buffer (up to the double NUL),
// as full paths: one full path for a single choice, else the folder followed
// by the names, each ended by a NUL.
std::vector<std::string> SplitOpenDialogChoice(const std::string& Buffer);
