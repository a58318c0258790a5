/*
 * Realises the main window on Win32 for the TMainDlg controller. It builds the window, the
 * controls from MainLayout, the image lists and the menu, turns window messages into calls of the
 * controller's handlers, and implements the view methods the controller calls back. User events go
 * from HandleMessage or OnCommand through Forward into Controller->Guard. Setting counts nested
 * TSettingScope objects, so notifications caused by the controller's own writes to controls are
 * not forwarded. The constructor ends by attaching the window procedure, and events reach a
 * controller only after Attach(controller). The destructor drops posted work and the controller
 * before detaching.
 */
#include "ui/win32/MainWindow.h"

#include "AppInfo.h"
#include "core/Addresses.h"
#include "core/QuorvelErrors.h"
#include "ui/OpenDialogStart.h"
#include "ui/U_MainDlg.h"
#include "ui/U_TaskBarProgressUnit.h"
#include "ui/win32/BatchWindow.h"
#include "ui/win32/CertChoiceMenu.h"
#include "ui/win32/CertPickerWindow.h"
#include "ui/win32/MainLayout.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/UiFont.h"

#include <commctrl.h>

#include <vector>

namespace {

constexpr const char* ClassName = "QuorvelMainWindow";
// Posted on the first activation, so that the start-up sequence runs from the
// message loop rather than inside the activation message.
constexpr UINT WM_START_UP = WM_APP + 10;
// Posted by the split button's arrow, so that the menu and what it opens run
// from the message loop rather than inside the button's mouse message.
constexpr UINT WM_DROP_CERT_MENU = WM_APP + 11;

// A change that the controller makes is not a user event.
class TSettingScope {
public:
    // Scopes nest: Setting returns to 0 only when the outermost scope ends, also when an exception
    // leaves it, and Forward acts only at 0.
    explicit TSettingScope(int& Depth) : Depth(Depth) { ++Depth; }
    ~TSettingScope() { --Depth; }
    TSettingScope(const TSettingScope&) = delete;
    TSettingScope& operator=(const TSettingScope&) = delete;

private:
    int& Depth;
};

std::string WindowText(HWND Control) {
    const int Length = GetWindowTextLengthA(Control);
    // One extra byte holds the terminator. The length may be more than the text, so the string is
    // cut to the count actually copied, or made empty when nothing is copied.
    std::string Text(static_cast<std::size_t>(Length) + 1, '\0');
    const int Copied = GetWindowTextA(Control, Text.data(), Length + 1);
    Text.resize(static_cast<std::size_t>(Copied > 0 ? Copied : 0));
    return Text;
}

// The edit control ends its text at a NUL, so a tool's output would be cut
// there. "\\0" is the same two characters in every ANSI code page, where a
// middle dot or the like is another character (or a lead byte) in some.
std::string ShowNuls(const std::string& Text) {
    // Example: "a\0b" (three bytes) becomes "a\\0b", four characters shown as a, backslash, 0, b.
    std::string Shown;
    Shown.reserve(Text.size());
    for (const char C : Text) {
        if (C == '\0')
            Shown += "\\0";
        else
            Shown += C;
    }
    return Shown;
}

// The label takes its text's size in its own font, at its designed place: a
// designed width cuts the text short where the installed font is wider.
void FitLabelToText(HWND Label) {
    const std::string Text = WindowText(Label);
    SIZE Extent{};
    {
        // The DC and the font selection end in this block, so both are undone before the label is
        // resized. When measuring fails, the label keeps its designed size.
        Win32::TWindowDc Dc(Label);
        Win32::TSelection Font(Dc.get(),
                               reinterpret_cast<HGDIOBJ>(SendMessageA(Label, WM_GETFONT, 0, 0)));
        if (!GetTextExtentPoint32A(Dc.get(), Text.c_str(), static_cast<int>(Text.size()), &Extent))
            return;
    }
    SetWindowPos(Label, nullptr, 0, 0, Extent.cx, Extent.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HICON LoadIconResource(HINSTANCE Instance, int Id, int Size) {
    return static_cast<HICON>(
        LoadImageA(Instance, MAKEINTRESOURCEA(Id), IMAGE_ICON, Size, Size, LR_DEFAULTCOLOR));
}

// Each icon is added in the order of Ids, so the index of a picture is its place in Ids. The TIcon
// destroys each loaded icon once it has been added.
Win32::TImageList IconList(HINSTANCE Instance, int Size, std::initializer_list<int> Ids) {
    Win32::TImageList List(
        ImageList_Create(Size, Size, ILC_COLOR32 | ILC_MASK, static_cast<int>(Ids.size()), 0));
    if (!List)
        RaiseLastOSError();
    for (int Id : Ids) {
        Win32::TIcon Icon(LoadIconResource(Instance, Id, Size));
        ImageList_AddIcon(List.get(), Icon.get());
    }
    return List;
}

} // namespace

TMainWindow::TMainWindow(HINSTANCE Instance, IWin32Desktop& Desktop) : Desktop(Desktop) {
    // CS_DBLCLKS lets the window's class receive double clicks.
    RegisterWindowClass(Instance, ClassName, CS_DBLCLKS);
    Font = CreateUiFont();
    LinkFont = CreateUiFont(true);
    CreateImageLists(Instance);
    // May be null; TranslateKeys then skips the accelerators.
    Accelerators.reset(LoadAcceleratorsA(Instance, MAKEINTRESOURCEA(IDR_ACCELERATORS)));

    // The design fixes the client area; the outer size follows from the
    // frame, the caption and the menu bar of this system.
    HMENU Menu = LoadMenuA(Instance, MAKEINTRESOURCEA(IDR_MAINMENU));
    const DWORD Style = WS_OVERLAPPEDWINDOW;
    RECT Outer{0, 0, MainLayout::ClientWidth, MainLayout::ClientHeight};
    // TRUE counts the menu bar, which the window gets below.
    AdjustWindowRectEx(&Outer, Style, TRUE, 0);
    Window.reset(CreateWindowExA(0, ClassName, AppInfo::Title, Style, MainLayout::Left,
                                 MainLayout::Top, Outer.right - Outer.left,
                                 Outer.bottom - Outer.top, nullptr, Menu, Instance, nullptr));
    if (!Window) {
        // The error code is read before DestroyMenu, which may overwrite it. The menu is destroyed
        // here because no window took it.
        const DWORD Code = GetLastError();
        DestroyMenu(Menu);
        RaiseOSError(Code);
    }
    // Both icons are kept in members for the window's lifetime; WM_SETICON only gives the window
    // their handles.
    WindowIcon.reset(LoadIconResource(Instance, IDI_QUORVEL, GetSystemMetrics(SM_CXICON)));
    WindowIconSmall.reset(LoadIconResource(Instance, IDI_QUORVEL, GetSystemMetrics(SM_CXSMICON)));
    SendMessageA(Window.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(WindowIcon.get()));
    SendMessageA(Window.get(), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(WindowIconSmall.get()));

    CreateControls();
    FillLists();
    // Files dropped anywhere on the window go to the list.
    DragAcceptFiles(Window.get(), TRUE);
    // Errors from posted work take the same path as errors from events: to the controller, or to a
    // message box when there is none.
    PostedWork = std::make_unique<TWindowDispatcher>(
        [this](std::exception_ptr Error) { ReportError(Error); });
    // Should a step above fail, no quit request is posted for the window.
    TWindowProcedure<TMainWindow>::Attach(*this);
}

// Posted work goes first, so nothing runs against the controller after it is cleared, and the
// procedure is detached last.
TMainWindow::~TMainWindow() {
    // Work posted for a controller that is gone must not run.
    PostedWork.reset();
    Controller = nullptr;
    TWindowProcedure<TMainWindow>::Detach(*this);
}

// May be null; Forward and the message handlers then pass nothing on.
void TMainWindow::Attach(TMainDlg* NewController) {
    Controller = NewController;
}

void TMainWindow::SetAboutAction(std::function<void()> Action) {
    ShowAboutModal = std::move(Action);
}

void TMainWindow::CreateImageLists(HINSTANCE Instance) {
    // The order must match MainLayout::FlatButtonPicture, and SignIcon below takes index 2,
    // IDI_CERTIFICATE.
    ImageList1 = IconList(Instance, 32,
                          {IDI_HOURGLASS, IDI_GEARWINDOW, IDI_CERTIFICATE, IDI_KEYS, IDI_EXEFILE});
    // Index 2 has no use; the blank keeps the design's numbering.
    btnlst = IconList(Instance, 16, {IDI_CROSS, IDI_PLUS, IDI_BLANK, IDI_PROHIBITED});
    // AddRow and SetRowStatus use the TSignStatus value as the image index, so this order must
    // follow that enum's values.
    status_imglst = IconList(Instance, 16, {IDI_BLANK, IDI_SIGNED, IDI_FAILED});
    // ImageList_GetIcon makes new icons, which these members own; btnlst's index 0 is the cross, 1
    // the plus and 3 the prohibited sign.
    RemoveIcon.reset(ImageList_GetIcon(btnlst.get(), 0, ILD_TRANSPARENT));
    AddIcon.reset(ImageList_GetIcon(btnlst.get(), 1, ILD_TRANSPARENT));
    ClearIcon.reset(ImageList_GetIcon(btnlst.get(), 3, ILD_TRANSPARENT));
    SignIcon.reset(ImageList_GetIcon(ImageList1.get(), 2, ILD_TRANSPARENT));
}

void TMainWindow::CreateControls() {
    CreateDesignedControls(Window.get(), MainLayout::Controls(), Font.get());
    // The link font is set before FitLabelToText, so the label is sized for the font it is drawn
    // with.
    SendMessageA(Control(IDC_DOWNLOADSDK_LBL), WM_SETFONT, reinterpret_cast<WPARAM>(LinkFont.get()),
                 FALSE);
    FitLabelToText(Control(IDC_DOWNLOADSDK_LBL));
    // Common controls 6 draw a bullet unless told otherwise.
    SendMessageA(Control(IDC_PASSWORD_TXT), EM_SETPASSWORDCHAR, '*', 0);
    // A long batch writes far more than the edit control's default limit.
    SendMessageA(Control(IDC_MEMO1), EM_SETLIMITTEXT, 0, 0);
    // Timestamping starts checked, and the progress range starts at 0 to 100 until
    // SetProgressBarMax changes it.
    SendMessageA(Control(IDC_TIMESTAMP_CHK), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Control(IDC_PB), PBM_SETRANGE32, 0, 100);

    const std::pair<int, HICON> Pictures[] = {{IDC_ADD_BTN, AddIcon.get()},
                                              {IDC_REMOVE_BTN, RemoveIcon.get()},
                                              {IDC_IGNORE_BTN, ClearIcon.get()},
                                              {IDC_SIGN_BTN, SignIcon.get()}};
    // The buttons only show these icons; the members above own them.
    for (const auto& [Id, Icon] : Pictures)
        SendMessageA(Control(Id), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(Icon));

    HWND List = Control(IDC_LST);
    ListView_SetExtendedListViewStyle(List, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT |
                                                LVS_EX_DOUBLEBUFFER);
    // The list has LVS_SHAREIMAGELISTS, so status_imglst stays this object's and outlives the
    // list.
    ListView_SetImageList(List, status_imglst.get(), LVSIL_SMALL);
    LVCOLUMNA Column{};
    Column.mask = LVCF_TEXT | LVCF_WIDTH;
    Column.pszText = const_cast<char*>("Path");
    Column.cx = 100;
    SendMessageA(List, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&Column));
    FitPathColumn();
}

void TMainWindow::FillLists() {
    // The log pane starts with one empty line.
    SetWindowTextA(Control(IDC_MEMO1), "\r\n");
    // These writes happen before Attach, so their notifications reach the default procedure only.
    for (const char* Server : Addresses::TimestampServers)
        SendMessageA(Control(IDC_TIMESTAMP_TXT), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Server));
    // Both digest lists hold SHA256, then SHA1, and start at index 0, SHA256.
    for (int Id : {IDC_TIMEDIGEST_CMB, IDC_CERTDIGEST_CMB}) {
        for (const char* Digest : {"SHA256", "SHA1"})
            SendMessageA(Control(Id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Digest));
        SendMessageA(Control(Id), CB_SETCURSEL, 0, 0);
    }
}

// Called after every row change, so the one Path column always spans the list's client width,
// which shrinks while a vertical scroll bar shows.
void TMainWindow::FitPathColumn() {
    RECT Client{};
    GetClientRect(Control(IDC_LST), &Client);
    ListView_SetColumnWidth(Control(IDC_LST), 0, Client.right - Client.left);
}

bool TMainWindow::TranslateKeys(MSG& Message) {
    if (!Window)
        return false;
    // Esc stops a batch, and only that: left to the dialog keys, the log
    // pane (a multi-line edit) would close the window on it.
    if (IsStopKey(Window.get(), Message)) {
        Forward(&TMainDlg::CancelKeyPress);
        return true;
    }
    // The order matters: Esc is taken before the accelerators, and the dialog keys come last. A
    // true result means the message has been used here.
    if (Accelerators && TranslateAcceleratorA(Window.get(), Accelerators.get(), &Message))
        return true;
    // Alt+Down drops the certificate's "Browse" menu, as it opens a drop-down list.
    if (Message.message == WM_SYSKEYDOWN && Message.wParam == VK_DOWN &&
        Message.hwnd == Control(IDC_BROWSECERT_BTN)) {
        DropCertificateMenu();
        return true;
    }
    return IsDialogMessageA(Window.get(), &Message) != FALSE;
}

// --- events -------------------------------------------------------------------

void TMainWindow::Forward(void (TMainDlg::*Handler)()) {
    // Events are dropped when no controller is attached or while the controller's own change is
    // under way.
    if (Controller && Setting == 0)
        Controller->Guard([this, Handler] { (Controller->*Handler)(); });
}

// A std::exception goes to the controller's HandleException, or to a message box with its text
// when there is none; anything else shows "Unknown error".
void TMainWindow::ReportError(std::exception_ptr Error) {
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& E) {
        if (Controller)
            Controller->HandleException(E);
        else
            Desktop.ShowMessageBox(Window.get(), E.what(), AppInfo::Title, MB_OK | MB_ICONERROR);
    } catch (...) {
        Desktop.ShowMessageBox(Window.get(), "Unknown error", AppInfo::Title, MB_OK | MB_ICONERROR);
    }
}

LRESULT TMainWindow::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
    HWND Self = Window.get();
    switch (Message) {
    case WM_COMMAND:
        OnCommand(LOWORD(WParam), HIWORD(WParam));
        return 0;
    case WM_NOTIFY: {
        const auto* Header = reinterpret_cast<const NMHDR*>(LParam);
        // Only a double click in the file list and the certificate button's arrow matter here;
        // every other notification gets 0.
        if (Header->idFrom == IDC_LST && Header->code == NM_DBLCLK)
            Forward(&TMainDlg::lstDblClick);
        else if (Header->idFrom == IDC_BROWSECERT_BTN && Header->code == BCN_DROPDOWN)
            PostMessageA(Self, WM_DROP_CERT_MENU, 0, 0);
        return 0;
    }
    case WM_DROP_CERT_MENU:
        DropCertificateMenu();
        return 0;
    case WM_CONTEXTMENU:
        // Shift+F10, the menu key or a right click on the button.
        if (reinterpret_cast<HWND>(WParam) == Control(IDC_BROWSECERT_BTN)) {
            // LParam is -1 for Shift+F10 and the menu key, and the menu then drops below the
            // button. For a right click, the short casts keep negative screen coordinates on a
            // monitor left of or above the primary one.
            if (LParam == -1)
                DropCertificateMenu();
            else
                DropCertificateMenu(
                    POINT{static_cast<short>(LOWORD(LParam)), static_cast<short>(HIWORD(LParam))});
            return 0;
        }
        break;
    case WM_INITMENUPOPUP:
        // The stored count, as it is now (the store is ready after start-up).
        if (Controller && reinterpret_cast<HMENU>(WParam) == GetSubMenu(GetMenu(Self), 0))
            Controller->Guard([this] { SetFilesAtOnce(Controller->FilesAtOnce()); });
        return 0;
    case WM_DROPFILES: {
        // The drop is always finished and its paths taken, even when they are not passed on, so
        // its memory is released.
        const std::vector<std::string> Paths = TakeDroppedPaths(reinterpret_cast<HDROP>(WParam));
        if (Controller && Setting == 0)
            Controller->Guard([this, &Paths] { Controller->lstDropFiles(Paths); });
        return 0;
    }
    case WM_ACTIVATEAPP:
        // WParam is nonzero when the program becomes active. ActivationSeen makes the start-up run
        // once, on the first activation only.
        if (WParam && !ActivationSeen) {
            ActivationSeen = true;
            PostMessageA(Self, WM_START_UP, 0, 0);
        }
        return 0;
    case WM_START_UP:
        Forward(&TMainDlg::AppEvtActivate);
        return 0;
    case DM_GETDEFID:
        // Makes Sign the default button, so Enter goes to it.
        return MAKELRESULT(IDC_SIGN_BTN, DC_HASDEFID);
    case WM_SIZE:
        OnSize(LOWORD(LParam), HIWORD(LParam));
        return 0;
    case WM_DRAWITEM:
        DrawFlatButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(LParam));
        // TRUE tells the system the item was drawn here.
        return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        HWND Control = reinterpret_cast<HWND>(LParam);
        HDC Dc = reinterpret_cast<HDC>(WParam);
        const int Id = GetDlgCtrlID(Control);
        // The link is drawn in blue on the dialog face colour, and its transparent mode keeps the
        // text's background from showing.
        if (Id == IDC_DOWNLOADSDK_LBL) {
            SetTextColor(Dc, RGB(0, 0, 255));
            SetBkMode(Dc, TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        // Text fields and the log pane stay white, read-only or not.
        if (Id == IDC_SIGNTOOL_TXT || Id == IDC_CERTIFPATH_TXT || Id == IDC_PASSWORD_TXT ||
            Id == IDC_MEMO1) {
            SetBkColor(Dc, GetSysColor(COLOR_WINDOW));
            SetTextColor(Dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
    }
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(WParam) == Control(IDC_DOWNLOADSDK_LBL)) {
            SetCursor(LoadCursor(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // FormClose shows its own error and answers false to stay open.
        if (!Controller || Controller->FormClose())
            DestroyWindow(Self);
        return 0;
    case WM_DESTROY:
        if (Controller)
            Controller->FormDestroy();
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(Self, Message, WParam, LParam);
}

void TMainWindow::OnCommand(int Id, int Code) {
    switch (Id) {
    // Buttons are passed on for any notification code; the other controls check theirs.
    case IDC_BROWSESIGN_BTN:
        return Forward(&TMainDlg::browsesign_btnClick);
    case IDC_BROWSECERT_BTN:
        return Forward(&TMainDlg::browsecert_btnClick);
    case IDC_DOWNLOADSDK_LBL:
        // STN_CLICKED reaches here because the design gives the label SS_NOTIFY.
        if (Code == STN_CLICKED)
            Forward(&TMainDlg::downloadSDK_lblClick);
        return;
    case IDC_TIMESTAMP_CHK:
        if (Code == BN_CLICKED)
            Forward(&TMainDlg::timestamp_chkClick);
        return;
    case IDC_TIMESTAMP_TXT:
        if (Code == CBN_SELCHANGE) {
            // The edit part shows the chosen entry only after this
            // notification; the handler must see it already.
            HWND Combo = Control(IDC_TIMESTAMP_TXT);
            const LRESULT Index = SendMessageA(Combo, CB_GETCURSEL, 0, 0);
            if (Index != CB_ERR) {
                std::string Text(
                    static_cast<std::size_t>(SendMessageA(Combo, CB_GETLBTEXTLEN, Index, 0)) + 1,
                    '\0');
                const LRESULT Length =
                    SendMessageA(Combo, CB_GETLBTEXT, Index, reinterpret_cast<LPARAM>(Text.data()));
                Text.resize(Length > 0 ? static_cast<std::size_t>(Length) : 0);
                // Quiet, so the edit change this write causes is not forwarded as a second change.
                TSettingScope Quiet(Setting);
                SetWindowTextA(Combo, Text.c_str());
            }
            Forward(&TMainDlg::timestamp_txtChange);
        } else if (Code == CBN_EDITCHANGE) {
            Forward(&TMainDlg::timestamp_txtChange);
        }
        return;
    case IDC_TIMEDIGEST_CMB:
        if (Code == CBN_SELCHANGE)
            Forward(&TMainDlg::timeDigest_cmbChange);
        return;
    case IDC_CERTDIGEST_CMB:
        if (Code == CBN_SELCHANGE)
            Forward(&TMainDlg::certDigest_cmbChange);
        return;
    case IDC_PASSWORD_TXT:
        if (Code == EN_CHANGE)
            Forward(&TMainDlg::password_txtChange);
        return;
    case IDC_PASSWORD_CHK:
        if (Code == BN_CLICKED)
            Forward(&TMainDlg::password_chkClick);
        return;
    case IDC_ADD_BTN:
        return Forward(&TMainDlg::add_btnClick);
    case IDC_REMOVE_BTN:
        return Forward(&TMainDlg::remove_btnClick);
    case IDC_IGNORE_BTN:
        return Forward(&TMainDlg::ignore_btnClick);
    case IDC_CLEARLOG_BTN:
        return Forward(&TMainDlg::Clearlog_btnClick);
    case IDC_SIGN_BTN:
    case IDOK: // Enter, when no button has the focus
        return Forward(&TMainDlg::sign_btnClick);
    case IDM_SIGNFAILEDAGAIN:
        return Forward(&TMainDlg::SignFailedAgain1Click);
    case IDM_FILESATONCE1:
    case IDM_FILESATONCE2:
    case IDM_FILESATONCE4:
    case IDM_FILESATONCE8:
        // FilesAtOnceOfCommand turns the command into its count; for example, IDM_FILESATONCE4
        // gives 4.
        if (Controller && Setting == 0)
            Controller->Guard(
                [this, Id] { Controller->FilesAtOnceClick(FilesAtOnceOfCommand(Id)); });
        return;
    case IDM_QUIT:
        return Forward(&TMainDlg::Quit1Click);
    case IDM_OPENLOG:
        return Forward(&TMainDlg::OpenLog1Click);
    case IDM_CHECKFORUPDATE:
        // A disabled item's shortcut must not start a check either.
        if (GetMenuState(GetMenu(Window.get()), IDM_CHECKFORUPDATE, MF_BYCOMMAND) & MF_GRAYED)
            return;
        return Forward(&TMainDlg::Checkforupdate1Click);
    case IDM_ABOUT:
        return Forward(&TMainDlg::About1Click);
    case IDM_BUGREPORT:
        return Forward(&TMainDlg::BugreportFeaturerequestKnownissues1Click);
    case IDM_CHANGELOG:
        return Forward(&TMainDlg::ChangeLog1Click);
    }
}

void TMainWindow::OnSize(int Width, int Height) {
    // Only the "Sign" button and the progress bar follow the window's size.
    const int Grow = Width - MainLayout::ClientWidth;
    // Example: a window 40 pixels wider and 20 taller than designed moves Sign and the bar down 20
    // and makes the bar 40 wider. When the window is narrower than designed by more than the bar's
    // 537 pixels, the width stays at 0.
    const int Drop = Height - MainLayout::ClientHeight;
    const RECT Sign = MainLayout::DesignRect(IDC_SIGN_BTN);
    const RECT Bar = MainLayout::DesignRect(IDC_PB);
    SetWindowPos(Control(IDC_SIGN_BTN), nullptr, Sign.left, Sign.top + Drop, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(Control(IDC_PB), nullptr, Bar.left, Bar.top + Drop,
                 std::max(0, static_cast<int>(Bar.right - Bar.left) + Grow), Bar.bottom - Bar.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainWindow::DropCertificateMenu(std::optional<POINT> At) {
    HWND Button = Control(IDC_BROWSECERT_BTN);
    // A disabled button offers nothing, its menu included.
    if (!IsWindowEnabled(Button))
        return;
    switch (DropCertChoiceMenu(Window.get(), Button, At)) {
    case TCertChoice::File:
        return Forward(&TMainDlg::browsecert_btnClick);
    case TCertChoice::Store:
        return Forward(&TMainDlg::browsecertstore_itemClick);
    case TCertChoice::None:
        return;
    }
}

void TMainWindow::DrawFlatButton(const DRAWITEMSTRUCT& Item) {
    FillRect(Item.hDC, &Item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const int Picture = MainLayout::FlatButtonPicture(static_cast<int>(Item.CtlID));
    if (Picture < 0)
        return;
    // The 32-pixel picture is centred: in a 40 by 42 button it lands at (4,5).
    const int X = (Item.rcItem.right - Item.rcItem.left - 32) / 2;
    const int Y = (Item.rcItem.bottom - Item.rcItem.top - 32) / 2;
    ImageList_Draw(ImageList1.get(), Picture, Item.hDC, X, Y, ILD_TRANSPARENT);
}

// --- IMsgBoxPort and IMainView --------------------------------------------------

int TMainWindow::ShowMessageBox(const std::string& Text, const std::string& Caption,
                                std::uint32_t Style) {
    return Desktop.ShowMessageBox(Window.get(), Text, Caption, Style);
}

void TMainWindow::SetCaption(const std::string& Caption) {
    SetWindowTextA(Window.get(), Caption.c_str());
}

HWND TMainWindow::FieldControl(TMainField Field) const {
    switch (Field) {
    case TMainField::signtool_txt:
        return Control(IDC_SIGNTOOL_TXT);
    case TMainField::certifpath_txt:
        return Control(IDC_CERTIFPATH_TXT);
    case TMainField::password_txt:
        return Control(IDC_PASSWORD_TXT);
    case TMainField::timestamp_txt:
        return Control(IDC_TIMESTAMP_TXT);
    }
    // Any TMainField not listed gives no control.
    return nullptr;
}

std::string TMainWindow::FieldText(TMainField Field) const {
    return WindowText(FieldControl(Field));
}

void TMainWindow::SetFieldText(TMainField Field, const std::string& Text) {
    // Quiet, so the EN_CHANGE this write causes does not reach the controller as a user edit.
    TSettingScope Quiet(Setting);
    SetWindowTextA(FieldControl(Field), Text.c_str());
}

void TMainWindow::SetFieldEnabled(TMainField Field, bool Enabled) {
    EnableWindow(FieldControl(Field), Enabled ? TRUE : FALSE);
}

bool TMainWindow::Checked(TMainCheck Box) const {
    // Every value other than timestamp_chk means the password check box.
    const int Id = Box == TMainCheck::timestamp_chk ? IDC_TIMESTAMP_CHK : IDC_PASSWORD_CHK;
    return SendMessageA(Control(Id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TMainWindow::SetChecked(TMainCheck Box, bool IsChecked) {
    const int Id = Box == TMainCheck::timestamp_chk ? IDC_TIMESTAMP_CHK : IDC_PASSWORD_CHK;
    TSettingScope Quiet(Setting);
    SendMessageA(Control(Id), BM_SETCHECK, IsChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int TMainWindow::DigestIndex(TMainDigestList List) const {
    const int Id =
        List == TMainDigestList::timeDigest_cmb ? IDC_TIMEDIGEST_CMB : IDC_CERTDIGEST_CMB;
    const LRESULT Index = SendMessageA(Control(Id), CB_GETCURSEL, 0, 0);
    return Index == CB_ERR ? -1 : static_cast<int>(Index);
}

void TMainWindow::SetDigestIndex(TMainDigestList List, int Index) {
    const int Id =
        List == TMainDigestList::timeDigest_cmb ? IDC_TIMEDIGEST_CMB : IDC_CERTDIGEST_CMB;
    TSettingScope Quiet(Setting);
    // CB_SETCURSEL with an index outside the list clears the selection.
    SendMessageA(Control(Id), CB_SETCURSEL, static_cast<WPARAM>(Index), 0);
}

void TMainWindow::SetDownloadLinkVisible(bool Visible) {
    // SW_SHOWNA shows the label without activating it.
    ShowWindow(Control(IDC_DOWNLOADSDK_LBL), Visible ? SW_SHOWNA : SW_HIDE);
}

int TMainWindow::RowCount() const {
    return static_cast<int>(ListView_GetItemCount(Control(IDC_LST)));
}

void TMainWindow::AddRow(const std::string& Caption, TSignStatus Status) {
    LVITEMA Item{};
    Item.mask = LVIF_TEXT | LVIF_IMAGE;
    // Each row is appended after the current last one.
    Item.iItem = RowCount();
    Item.pszText = const_cast<char*>(Caption.c_str());
    Item.iImage = static_cast<int>(Status);
    TSettingScope Quiet(Setting);
    // A failed insert throws, and the width is fitted only after a successful one.
    if (SendMessageA(Control(IDC_LST), LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&Item)) < 0)
        RaiseLastOSError();
    FitPathColumn();
}

void TMainWindow::DeleteRow(int Index) {
    TSettingScope Quiet(Setting);
    ListView_DeleteItem(Control(IDC_LST), Index);
    FitPathColumn();
}

void TMainWindow::DeleteAllRows() {
    TSettingScope Quiet(Setting);
    ListView_DeleteAllItems(Control(IDC_LST));
    FitPathColumn();
}

std::string TMainWindow::RowCaption(int Index) const {
    // Paths may be long; ask again with more room until the text fits.
    for (std::size_t Room = 1024;; Room *= 4) {
        std::vector<char> Buffer(Room, '\0');
        LVITEMA Item{};
        Item.iSubItem = 0;
        Item.pszText = Buffer.data();
        Item.cchTextMax = static_cast<int>(Room);
        const LRESULT Length =
            SendMessageA(Control(IDC_LST), LVM_GETITEMTEXTA, static_cast<WPARAM>(Index),
                         reinterpret_cast<LPARAM>(&Item));
        if (static_cast<std::size_t>(Length) + 1 < Room || Room >= 65536)
            return std::string(Buffer.data(), static_cast<std::size_t>(Length));
    }
}

bool TMainWindow::RowSelected(int Index) const {
    return ListView_GetItemState(Control(IDC_LST), Index, LVIS_SELECTED) != 0;
}

void TMainWindow::SetRowStatus(int Index, TSignStatus Status) {
    LVITEMA Item{};
    Item.mask = LVIF_IMAGE;
    Item.iItem = Index;
    Item.iImage = static_cast<int>(Status);
    SendMessageA(Control(IDC_LST), LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&Item));
}

TSignStatus TMainWindow::RowStatus(int Index) const {
    LVITEMA Item{};
    Item.mask = LVIF_IMAGE;
    Item.iItem = Index;
    SendMessageA(Control(IDC_LST), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&Item));
    // Gives back the image index, the reverse of AddRow's cast.
    return static_cast<TSignStatus>(Item.iImage);
}

void TMainWindow::ScrollRowIntoView(int Index) {
    ListView_EnsureVisible(Control(IDC_LST), Index, TRUE);
}

void TMainWindow::RedrawList() {
    UpdateWindow(Control(IDC_LST));
}

void TMainWindow::AddLogText(const std::string& Text) {
    // Like a memo's added line: starts on a line of its own, ends with a break.
    HWND Memo = Control(IDC_MEMO1);
    const int Length = GetWindowTextLengthA(Memo);
    std::string Addition;
    // Example: a log reading "abc" with no break gets "\r\nx\r\n" for Text "x", while an empty log
    // gets "x\r\n". The starting "\r\n" from FillLists puts a blank line above the first entry.
    if (Length > 0) {
        const std::string Current = WindowText(Memo);
        if (Current.size() < 2 || Current.compare(Current.size() - 2, 2, "\r\n") != 0)
            Addition = "\r\n";
    }
    Addition += ShowNuls(Text);
    Addition += "\r\n";
    TSettingScope Quiet(Setting);
    // The caret moves to the end and the addition replaces the empty selection there; FALSE keeps
    // it out of the undo buffer.
    SendMessageA(Memo, EM_SETSEL, static_cast<WPARAM>(Length), static_cast<LPARAM>(Length));
    SendMessageA(Memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Addition.c_str()));
}

void TMainWindow::ClearLog() {
    TSettingScope Quiet(Setting);
    SetWindowTextA(Control(IDC_MEMO1), "");
}

void TMainWindow::RedrawLog() {
    UpdateWindow(Control(IDC_MEMO1));
}

void TMainWindow::SetProgressBarMax(int Max) {
    // The range always starts at 0.
    SendMessageA(Control(IDC_PB), PBM_SETRANGE32, 0, Max);
}

void TMainWindow::SetProgressBarPosition(int Position) {
    SendMessageA(Control(IDC_PB), PBM_SETPOS, static_cast<WPARAM>(Position), 0);
    // The batch keeps the thread busy; the bar shows its progress at once.
    UpdateWindow(Control(IDC_PB));
}

void TMainWindow::SetCheckForUpdateEnabled(bool Enabled) {
    // Greys the menu item, and OnCommand checks the same state for the shortcut.
    EnableMenuItem(GetMenu(Window.get()), IDM_CHECKFORUPDATE,
                   MF_BYCOMMAND | (Enabled ? MF_ENABLED : MF_GRAYED));
}

std::optional<std::string> TMainWindow::ExecuteOpenDialog(const std::string& Filter) {
    // Starts from the last name chosen; a cancelled dialog leaves it unchanged.
    std::string FileName = OpenDialogStartName(LastOpenFileName, Filter);
    if (!Desktop.OpenFile(Window.get(), ToDialogFilter(Filter), FileName))
        return std::nullopt;
    LastOpenFileName = FileName;
    return FileName;
}

std::optional<std::string>
TMainWindow::ChooseStoreCertificate(const std::vector<TStoreCertificate>& Certificates) {
    const auto Chosen = PickStoreCertificate(Window.get(), Certificates);
    if (!Chosen)
        return std::nullopt;
    // Chosen indexes the same vector the picker was given.
    return Certificates[*Chosen].Thumbprint;
}

std::vector<std::string> TMainWindow::ExecuteOpenDialogFiles(const std::string& Filter) {
    std::string FileName = OpenDialogStartName(LastOpenFileName, Filter);
    std::vector<std::string> Chosen =
        Desktop.OpenFiles(Window.get(), ToDialogFilter(Filter), FileName);
    // The name is remembered only when files were chosen.
    if (!Chosen.empty())
        LastOpenFileName = FileName;
    return Chosen;
}

void TMainWindow::SetBatchRunning(bool Running) {
    ShowBatchRunning(Window.get(), Running);
}

void TMainWindow::SetFilesAtOnce(int Count) {
    TickFilesAtOnce(GetMenu(Window.get()), Count);
}

void TMainWindow::ShowMessage(const std::string& Text) {
    Desktop.ShowMessageBox(Window.get(), Text, AppInfo::Title, MB_OK);
}

void TMainWindow::OpenAddress(const std::string& Address) {
    Desktop.OpenAddress(Window.get(), Address);
}

void TMainWindow::OpenAddressEx(const std::string& Address) {
    Desktop.OpenAddressEx(Address);
}

void TMainWindow::ShowAbout() {
    // Does nothing until SetAboutAction has given an action.
    if (ShowAboutModal)
        ShowAboutModal();
}

void TMainWindow::CloseWindow() {
    // Sent rather than destroyed, so closing takes the close box's path, FormClose included.
    SendMessageA(Window.get(), WM_CLOSE, 0, 0);
}

IUiDispatcher& TMainWindow::Dispatcher() {
    // Valid between the constructor and the destructor, which resets PostedWork.
    return *PostedWork;
}

std::unique_ptr<ITaskbarPort> TMainWindow::CreateTaskbarPort() {
    return CreateWin32TaskbarPort(Window.get());
}
