/*
 * Builds the About window once and routes its messages through HandleMessage. The constructor
 * registers the class and loads the font, banner bitmap and small icon. It then sizes the frame so
 * the client area matches the layout and creates the designed controls. ShowModal runs a modal
 * loop over the owner until EndModal clears Modal, then reports whether Ok ended it. The mail, web
 * and forum buttons reach the TAboutDlg set by Attach; before Attach, or once the destructor
 * clears it, they do nothing.
 */
#include "ui/win32/AboutWindow.h"

#include "AppInfo.h"
#include "core/QuorvelErrors.h"
#include "ui/win32/AboutLayout.h"
#include "ui/win32/ModalWindow.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/UiFont.h"

namespace {
constexpr const char* ClassName = "QuorvelAboutWindow";
} // namespace

TAboutWindow::TAboutWindow(HINSTANCE Instance, HWND Owner, IWin32Desktop& Desktop)
    : Owner(Owner), Desktop(Desktop) {
    RegisterWindowClass(Instance, ClassName);
    Font = CreateUiFont();
    Banner.reset(static_cast<HBITMAP>(
        LoadImageA(Instance, MAKEINTRESOURCEA(IDB_BANNER), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    Icon.reset(static_cast<HICON>(LoadImageA(Instance, MAKEINTRESOURCEA(IDI_QUORVEL), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
    // Starting at 0,0, AdjustWindowRectEx pushes left and top negative by the frame, so right
    // minus left and bottom minus top give the outer size whose client area is exactly ClientWidth
    // by ClientHeight.
    RECT Outer{0, 0, AboutLayout::ClientWidth, AboutLayout::ClientHeight};
    AdjustWindowRectEx(&Outer, AboutLayout::WindowStyle, FALSE, AboutLayout::WindowExStyle);
    Window.reset(CreateWindowExA(AboutLayout::WindowExStyle, ClassName, "About",
                                 AboutLayout::WindowStyle, 0, 0, Outer.right - Outer.left,
                                 Outer.bottom - Outer.top, Owner, nullptr, Instance, nullptr));
    // A failed creation raises the last OS error, so no object exists without its window.
    if (!Window)
        RaiseLastOSError();
    SendMessageA(Window.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Icon.get()));
    CreateDesignedControls(Window.get(), AboutLayout::Controls(), Font.get());
    SendMessageA(Control(IDC_IMAGE1), STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(Banner.get()));
    TWindowProcedure<TAboutWindow>::Attach(*this);
}

TAboutWindow::~TAboutWindow() {
    // Cleared first, so no button message handled during teardown reaches the controller.
    Controller = nullptr;
    TWindowProcedure<TAboutWindow>::Detach(*this);
}

void TAboutWindow::Attach(TAboutDlg* NewController) {
    Controller = NewController;
}

void TAboutWindow::SetCaption(const std::string& Caption) {
    SetWindowTextA(Window.get(), Caption.c_str());
}

void TAboutWindow::SetAppNameText(const std::string& Text) {
    SetWindowTextA(Control(IDC_APPNAME_LBL), Text.c_str());
}

void TAboutWindow::SetVersionText(const std::string& Text) {
    SetWindowTextA(Control(IDC_VERSION_LBL), Text.c_str());
}

void TAboutWindow::OpenAddress(const std::string& Address) {
    Desktop.OpenAddress(Window.get(), Address);
}

bool TAboutWindow::ShowModal() {
    // A call while the window is already up returns false at once instead of nesting a second
    // modal loop.
    if (Modal)
        return false;
    CentreOnOwner(Window.get(), Owner);
    // Reset, so a close that never calls EndModal(true) reads as cancel.
    ClosedWithOk = false;
    RunModalLoop(Window.get(), Owner, Control(IDC_OK_BTN), Modal);
    // Only hidden; the owner is activated again so focus returns to the main window.
    ShowWindow(Window.get(), SW_HIDE);
    if (Owner)
        SetActiveWindow(Owner);
    return ClosedWithOk;
}

void TAboutWindow::EndModal(bool Ok) {
    ClosedWithOk = Ok;
    // Modal is the flag handed to RunModalLoop, so clearing it is what ends that loop.
    Modal = false;
    // Wakes the modal loop if it is waiting.
    PostMessageA(Window.get(), WM_NULL, 0, 0);
}

void TAboutWindow::Forward(void (TAboutDlg::*Handler)()) {
    if (Controller)
        (Controller->*Handler)();
}

// Shows the what() text of a standard exception in an error box over this window, or a fixed text
// for any other thrown value.
void TAboutWindow::ReportError(std::exception_ptr Error) {
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& E) {
        Desktop.ShowMessageBox(Window.get(), E.what(), AppInfo::Title, MB_OK | MB_ICONERROR);
    } catch (...) {
        Desktop.ShowMessageBox(Window.get(), "Unknown error", AppInfo::Title, MB_OK | MB_ICONERROR);
    }
}

LRESULT TAboutWindow::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
    case WM_COMMAND:
        switch (LOWORD(WParam)) {
        // The Ok button's own id and IDOK both close with a true result.
        case IDC_OK_BTN:
        case IDOK:
            EndModal(true);
            return 0;
        case IDCANCEL:
            EndModal(false);
            return 0;
        case IDC_EMAIL_BTN:
            Forward(&TAboutDlg::email_btnClick);
            return 0;
        case IDC_WEB_BTN:
            Forward(&TAboutDlg::web_btnClick);
            return 0;
        case IDC_FORUM_BTN:
            Forward(&TAboutDlg::forum_btnClick);
            return 0;
        }
        // Other commands are swallowed.
        return 0;
    case DM_GETDEFID:
        // Names the Ok button as the default push button, so Enter presses it.
        return MAKELRESULT(IDC_OK_BTN, DC_HASDEFID);
    case WM_CLOSE:
        // Hidden, not destroyed: the window lives until the program ends.
        EndModal(false);
        return 0;
    }
    return DefWindowProcA(Window.get(), Message, WParam, LParam);
}
