// What both windows are built from: a design table of groups and controls
// (kind, caption, style and position: left, top, width, height in pixels;
// controls relative to their group, groups relative to the client area), the
// styles the designs share, the registration of a window class, and the
// procedure that hands a window's messages to the object behind it.
#pragma once

#include <windows.h>

#include <exception>
#include <span>

struct TControlDesign {
    int Id;
    int GroupId; // 0: placed on the client area itself
    const char* ClassName;
    const char* Caption;
    DWORD Style;
    DWORD ExStyle;
    int Left, Top, Width, Height;
};

namespace DesignStyle {
inline constexpr DWORD Child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
inline constexpr DWORD Group = Child | BS_GROUPBOX;
inline constexpr DWORD Button = Child | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr DWORD DefaultButton = Child | WS_TABSTOP | BS_DEFPUSHBUTTON;
inline constexpr DWORD FlatPicture = Child | BS_OWNERDRAW;
inline constexpr DWORD CheckBox = Child | WS_TABSTOP | BS_AUTOCHECKBOX;
inline constexpr DWORD ReadOnlyField = Child | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;
inline constexpr DWORD FixedList = Child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
inline constexpr DWORD Label = Child | SS_LEFT;
// A drop-down's height includes its opened list.
inline constexpr int DropHeight = 200;
} // namespace DesignStyle

// A control's rectangle on the client area: its own position plus those of
// the groups that enclose it. Empty for an unknown Id.
RECT PlaceOnClient(std::span<const TControlDesign> Design, int Id);

// Creates the controls of a design on Parent, in order (the Tab order), each
// with Font. Throws EOSError when one cannot be made.
void CreateDesignedControls(HWND Parent, std::span<const TControlDesign> Design, HFONT Font);

// Registers a window class of this module once, with the arrow cursor, the
// dialog face colour and the default procedure (each window puts its own in
// place once it is whole). A second call with the same name does nothing.
// Throws EOSError on failure.
void RegisterWindowClass(HINSTANCE Instance, const char* ClassName, UINT ClassStyle = 0);

// The window procedure of a window that an object of class T answers. T makes
// it a friend and has the owner of its window, Window (a Win32::TWindow), the
// answer to every message, HandleMessage(Message, WParam, LParam), and
// ReportError(std::exception_ptr) for what that throws: nothing may unwind
// through the system's frames.
template <typename T> struct TWindowProcedure {
    // Only a finished object handles messages: until this call (and should a
    // step of the object's making fail) the window has the default procedure
    // alone.
    static void Attach(T& Self) {
        SetWindowLongPtrA(Self.Window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&Self));
        SetWindowLongPtrA(Self.Window.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
    }
    // Leaves the window to the default procedure, for an object that goes
    // before its window.
    static void Detach(T& Self) {
        if (Self.Window)
            SetWindowLongPtrA(Self.Window.get(), GWLP_USERDATA, 0);
    }

private:
    static LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
        T* Self = reinterpret_cast<T*>(GetWindowLongPtrA(Window, GWLP_USERDATA));
        if (!Self)
            return DefWindowProcA(Window, Message, WParam, LParam);
        if (Message == WM_NCDESTROY) {
            // The handle is gone; nothing is left to release.
            Detach(*Self);
            static_cast<void>(Self->Window.release());
            return DefWindowProcA(Window, Message, WParam, LParam);
        }
        try {
            return Self->HandleMessage(Message, WParam, LParam);
        } catch (...) {
            Self->ReportError(std::current_exception());
            return 0;
        }
    }
};
