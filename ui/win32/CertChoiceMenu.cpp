#include "ui/win32/CertChoiceMenu.h"

#include "core/QuorvelErrors.h"
#include "core/UniqueHandle.h"
#include "ui/win32/ResourceIds.h"

namespace {

void ReleaseMenu(HMENU Menu) noexcept {
    DestroyMenu(Menu);
}
using TMenu = TUniqueHandle<HMENU, 0, ReleaseMenu>;

} // namespace

TCertChoice DropCertChoiceMenu(HWND Owner, HWND Button, std::optional<POINT> At) {
    TMenu Menu(CreatePopupMenu());
    if (!Menu)
        RaiseLastOSError();
    // Wide texts: the ellipsis is the same character in every code page.
    if (!AppendMenuW(Menu.get(), MF_STRING, IDM_CERT_FILE, L"File\u2026") ||
        !AppendMenuW(Menu.get(), MF_STRING, IDM_CERT_STORE, L"Certificate store\u2026"))
        RaiseLastOSError();
    if (!At) {
        RECT Place{};
        GetWindowRect(Button, &Place);
        At = POINT{Place.left, Place.bottom};
    }
    // The menu's own loop runs until the user chooses or dismisses it.
    const BOOL Command =
        TrackPopupMenu(Menu.get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY,
                       At->x, At->y, 0, Owner, nullptr);
    switch (Command) {
    case IDM_CERT_FILE:
        return TCertChoice::File;
    case IDM_CERT_STORE:
        return TCertChoice::Store;
    default:
        return TCertChoice::None;
    }
}
