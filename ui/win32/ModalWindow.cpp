/*
 * Centres a modal window on its owner, then runs its messages with the owner disabled until the
 * window's code clears Modal.
 */
#include "ui/win32/ModalWindow.h"

#include <algorithm>

void CentreOnOwner(HWND Window, HWND Owner) {
    RECT OwnerRect{}, Own{};
    GetWindowRect(Owner, &OwnerRect);
    GetWindowRect(Window, &Own);
    const int Width = Own.right - Own.left, Height = Own.bottom - Own.top;
    // An owner spanning 100 to 700 and a 200-wide window give (800 - 200) / 2 = 300, so both
    // centres meet at 400.
    const int Left = std::max(0, static_cast<int>(OwnerRect.left + OwnerRect.right - Width) / 2);
    const int Top = std::max(0, static_cast<int>(OwnerRect.top + OwnerRect.bottom - Height) / 2);
    SetWindowPos(Window, nullptr, Left, Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void RunModalLoop(HWND Window, HWND Owner, HWND Focus, bool& Modal) {
    Modal = true;
    // EnableWindow returns nonzero when Owner was already disabled, so an owner that an outer
    // modal loop disabled stays disabled afterwards.
    const bool OwnerWasEnabled = Owner && !EnableWindow(Owner, FALSE);
    ShowWindow(Window, SW_SHOWNORMAL);
    SetFocus(Focus);
    MSG Message;
    while (Modal) {
        const BOOL Got = GetMessageA(&Message, nullptr, 0, 0);
        if (Got <= 0) {
            // The program is ending: hand the quit request on to the main loop.
            PostQuitMessage(static_cast<int>(Message.wParam));
            Modal = false;
            break;
        }
        // Tab, Enter and the other dialog keys move between the window's controls here.
        if (IsDialogMessageA(Window, &Message))
            continue;
        TranslateMessage(&Message);
        DispatchMessageA(&Message);
    }
    if (OwnerWasEnabled)
        EnableWindow(Owner, TRUE);
}
