// What the batch scenarios add to the driver (ProgramDriver.h): a key in a
// control, a File-menu entry chosen with the keyboard through the real menu,
// and files dropped on a window.
#pragma once

#include "tests/e2e/win32/ProgramDriver.h"

#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <string>
#include <vector>

namespace BatchDriver {

using namespace Driver;

// A key pressed in Window (a control that has the focus): the program's
// message loop reads it from its queue as it reads a real key.
inline void KeyIn(HWND Window, WPARAM Key) {
    PostMessageA(Window, WM_KEYDOWN, Key, 1);
    PostMessageA(Window, WM_KEYUP, Key, static_cast<LPARAM>(0xC0000001u));
}

inline bool IsMenuWindow(HWND Window) {
    return ClassOf(Window) == "#32768";
}

// Opens a menu of the bar as Alt and its letter do, then moves to the entry
// at Place (separators do not count) and presses Enter: the program's menu
// loop runs, with its WM_INITMENUPOPUP, as for a user. True once the menu
// has closed again.
inline bool ChooseMenuEntry(DWORD ProcessId, HWND Main, char Letter, int Place) {
    PostMessageA(Main, WM_SYSCOMMAND, SC_KEYMENU, Letter);
    // The keys go only once the menu shows: the menu bar opens its menu with
    // a key of its own, which must come first.
    const HWND Menu = WaitTopWindow(ProcessId, IsMenuWindow, std::chrono::seconds(30));
    if (!Menu)
        return false;
    KeyIn(Main, VK_HOME);
    for (int Step = 0; Step < Place; ++Step)
        KeyIn(Main, VK_DOWN);
    KeyIn(Main, VK_RETURN);
    return WaitUntil([&] { return !IsWindow(Menu) || !IsWindowVisible(Menu); });
}

// Files dropped on Window, as the shell hands them over: a DROPFILES block
// in the program's memory, its handle in WM_DROPFILES. The block stays until
// this object goes; the program finishes the drop itself.
class TRemoteDrop {
public:
    TRemoteDrop(HANDLE Process, const std::vector<std::string>& Paths)
        : Block(Process, sizeof(DROPFILES) + Size(Paths)) {
        DROPFILES Header{};
        Header.pFiles = sizeof(DROPFILES);
        Header.fWide = FALSE;
        Block.Write(0, &Header, sizeof(Header));
        std::string Names;
        for (const std::string& Path : Paths)
            Names += Path + '\0';
        Names += '\0';
        Block.Write(sizeof(DROPFILES), Names.data(), Names.size());
    }
    void PostTo(HWND Window) const {
        PostMessageA(Window, WM_DROPFILES, reinterpret_cast<WPARAM>(Block.At(0)), 0);
    }

private:
    static std::size_t Size(const std::vector<std::string>& Paths) {
        std::size_t Total = 1;
        for (const std::string& Path : Paths)
            Total += Path.size() + 1;
        return Total;
    }
    TRemoteBlock Block;
};

} // namespace BatchDriver
