/*
 * Builds a modal window with a report-style list of store certificates and OK and Cancel buttons,
 * runs it until the user chooses or cancels, then destroys it and returns the chosen row.
 * PickStoreCertificate makes a TCertPickerWindow on its stack. The constructor registers the
 * class, creates the window and its controls, fills the list, and only then attaches the object as
 * the window's message handler. ShowModal gives RunModalLoop the Modal flag, which EndModal
 * clears. Afterwards ShowModal destroys the window, reactivates the owner, and rethrows any
 * exception stored by ReportError before returning the index.
 */
#include "ui/win32/CertPickerWindow.h"

#include "core/QuorvelErrors.h"
#include "ui/win32/DesignedControls.h"
#include "ui/win32/ModalWindow.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/UiFont.h"
#include "ui/win32/Win32Handles.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <exception>
#include <string>

namespace {

using namespace DesignStyle;

constexpr const char* ClassName = "QuorvelCertPickerWindow";
constexpr const char* Caption = "Certificate store";
// The client size; the constructor derives the outer size from it with AdjustWindowRectEx.
constexpr int ClientWidth = 720;
constexpr int ClientHeight = 262;
constexpr DWORD WindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD WindowExStyle = WS_EX_DLGMODALFRAME;

// The list ends at 8+704=712, and Cancel ends at 637+75=712, so the buttons line up with the
// list's right edge; OK ends at 631, six pixels before Cancel. The buttons start at 228, ten
// pixels below the list's bottom at 8+210=218.
constexpr std::array<TControlDesign, 3> Design = {{
    {IDC_PICKER_LST, 0, WC_LISTVIEWA, "",
     Child | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE, 8, 8,
     704, 210},
    {IDC_PICKER_OK_BTN, 0, "BUTTON", "OK", DefaultButton, 0, 556, 228, 75, 25},
    {IDC_PICKER_CANCEL_BTN, 0, "BUTTON", "Cancel", Button, 0, 637, 228, 75, 25},
}};

// FillList builds each row's cells in this order, and the two indexes below must follow it.
// FitColumns auto-sizes every column after IssuerColumn and shares the remaining width between
// these two.
constexpr std::array<const char*, 4> Columns = {"Subject", "Issuer", "Valid until", "Thumbprint"};
constexpr int SubjectColumn = 0, IssuerColumn = 1;

// A certificate that cannot sign says why beside its subject, so that it is
// not taken for one that can (the Linux window's picker marks it alike).
std::string SubjectCell(const TStoreCertificate& Certificate) {
    // The reasons are joined with ", " after the first one; an expired certificate that is not for
    // code signing reads "Name (expired, not for code signing)".
    std::string Why;
    const auto Add = [&Why](const char* Reason) {
        Why += (Why.empty() ? "" : ", ") + std::string(Reason);
    };
    if (Certificate.Expired)
        Add("expired");
    if (Certificate.NotYetValid)
        Add("not yet valid");
    if (!Certificate.CodeSigning)
        Add("not for code signing");
    return Why.empty() ? Certificate.Subject : Certificate.Subject + " (" + Why + ")";
}

// One object serves one showing. Rows are inserted in vector order, with single selection and no
// sorting, so a row index is always an index into Certificates.
class TCertPickerWindow {
public:
    TCertPickerWindow(HWND Owner, const std::vector<TStoreCertificate>& Certificates);
    // In ShowModal the window is already gone, so Detach does nothing; it only matters when the
    // object dies while the window still exists.
    ~TCertPickerWindow() { TWindowProcedure<TCertPickerWindow>::Detach(*this); }
    TCertPickerWindow(const TCertPickerWindow&) = delete;
    TCertPickerWindow& operator=(const TCertPickerWindow&) = delete;

    std::optional<std::size_t> ShowModal();

private:
    friend struct TWindowProcedure<TCertPickerWindow>;
    LRESULT HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam);
    // Kept to be rethrown once the window is gone.
    void ReportError(std::exception_ptr Error) {
        Failure = Error;
        Chosen.reset();
        EndModal();
    }
    HWND Control(int Id) const { return GetDlgItem(Window.get(), Id); }
    // Gives -1 when no row is selected, and Choosable rejects -1.
    int SelectedRow() const {
        return static_cast<int>(ListView_GetNextItem(Control(IDC_PICKER_LST), -1, LVNI_SELECTED));
    }
    // Rejects -1 (no selection, or a double click on empty space), rows past the vector's end, and
    // certificates whose Usable() is false.
    bool Choosable(int Row) const {
        return Row >= 0 && static_cast<std::size_t>(Row) < Certificates.size() &&
               Certificates[static_cast<std::size_t>(Row)].Usable();
    }
    void Choose(int Row);
    void EndModal() {
        Modal = false;
        // Wakes the modal loop if it is waiting.
        PostMessageA(Window.get(), WM_NULL, 0, 0);
    }
    void FillList();
    void FitColumns();

    HWND Owner;
    // Only a reference: the caller's vector must outlive the picker, which PickStoreCertificate's
    // scope ensures.
    const std::vector<TStoreCertificate>& Certificates;
    bool Modal = false;
    std::optional<std::size_t> Chosen;
    // What a step inside the window procedure threw.
    std::exception_ptr Failure;
    // Font is declared before Window, so Window is destroyed first, while its controls can still
    // use the font.
    Win32::TFont Font;
    Win32::TWindow Window;
};

TCertPickerWindow::TCertPickerWindow(HWND Owner, const std::vector<TStoreCertificate>& Certificates)
    : Owner(Owner), Certificates(Certificates) {
    const HINSTANCE Instance = GetModuleHandleA(nullptr);
    RegisterWindowClass(Instance, ClassName);
    Font = CreateUiFont();
    RECT Outer{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&Outer, WindowStyle, FALSE, WindowExStyle);
    // The window is created at 0,0; ShowModal centres it on the owner.
    Window.reset(CreateWindowExA(WindowExStyle, ClassName, Caption, WindowStyle, 0, 0,
                                 Outer.right - Outer.left, Outer.bottom - Outer.top, Owner, nullptr,
                                 Instance, nullptr));
    if (!Window)
        RaiseLastOSError();
    CreateDesignedControls(Window.get(), Design, Font.get());
    FillList();
    // Attached last, so that a failure in any step above leaves the window with the default
    // procedure and no half-made object.
    TWindowProcedure<TCertPickerWindow>::Attach(*this);
}

void TCertPickerWindow::FillList() {
    HWND List = Control(IDC_PICKER_LST);
    ListView_SetExtendedListViewStyle(List, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (std::size_t Index = 0; Index < Columns.size(); ++Index) {
        LVCOLUMNA Column{};
        Column.mask = LVCF_TEXT | LVCF_WIDTH;
        Column.pszText = const_cast<char*>(Columns[Index]);
        // A placeholder width; FitColumns replaces it once the texts are in.
        Column.cx = 100;
        SendMessageA(List, LVM_INSERTCOLUMNA, Index, reinterpret_cast<LPARAM>(&Column));
    }
    int Row = 0;
    for (const TStoreCertificate& Certificate : Certificates) {
        const std::string Cells[] = {SubjectCell(Certificate), Certificate.Issuer,
                                     Certificate.ValidUntil, Certificate.Thumbprint};
        LVITEMA Item{};
        Item.mask = LVIF_TEXT;
        Item.iItem = Row;
        Item.pszText = const_cast<char*>(Cells[0].c_str());
        // Only the row insert is checked; the other cells are then set by row index.
        if (SendMessageA(List, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&Item)) < 0)
            RaiseLastOSError();
        for (int Column = 1; Column < static_cast<int>(Columns.size()); ++Column) {
            LVITEMA Cell{};
            Cell.iSubItem = Column;
            Cell.pszText = const_cast<char*>(Cells[Column].c_str());
            SendMessageA(List, LVM_SETITEMTEXTA, static_cast<WPARAM>(Row),
                         reinterpret_cast<LPARAM>(&Cell));
        }
        ++Row;
    }
    FitColumns();
    // The first one fit to sign is ready for Enter.
    for (Row = 0; Row < static_cast<int>(Certificates.size()); ++Row)
        if (Choosable(Row)) {
            // At this point the object is not attached yet, so the LVN_ITEMCHANGED this causes is
            // not handled; the line below sets OK's state itself.
            ListView_SetItemState(List, Row, LVIS_SELECTED | LVIS_FOCUSED,
                                  LVIS_SELECTED | LVIS_FOCUSED);
            break;
        }
    // OK starts disabled when no certificate can be chosen, for example when every one has
    // expired.
    EnableWindow(Control(IDC_PICKER_OK_BTN), Choosable(SelectedRow()) ? TRUE : FALSE);
}

void TCertPickerWindow::FitColumns() {
    // The date and the thumbprint's 40 digits show whole, so that the
    // thumbprint can be read against another tool's; the names share the rest.
    HWND List = Control(IDC_PICKER_LST);
    int Rest = 0;
    {
        RECT Client{};
        GetClientRect(List, &Client);
        // A vertical scroll bar's width is kept back, so the columns fit whether or not one shows.
        // Example: a client width of W leaves W minus SM_CXVSCROLL to share out.
        Rest = Client.right - Client.left - GetSystemMetrics(SM_CXVSCROLL);
    }
    for (int Column = IssuerColumn + 1; Column < static_cast<int>(Columns.size()); ++Column) {
        // The last column would take all the room left with the header's rule.
        const bool Last = Column + 1 == static_cast<int>(Columns.size());
        ListView_SetColumnWidth(List, Column, Last ? LVSCW_AUTOSIZE : LVSCW_AUTOSIZE_USEHEADER);
        Rest -= ListView_GetColumnWidth(List, Column);
    }
    // Example: with 400 pixels left, Subject gets 240 and Issuer 160. With 100 left, the minimums
    // give 80 and 60, so the columns are wider than the room.
    const int Subject = std::max(80, Rest * 3 / 5);
    ListView_SetColumnWidth(List, SubjectColumn, Subject);
    ListView_SetColumnWidth(List, IssuerColumn, std::max(60, Rest - Subject));
}

std::optional<std::size_t> TCertPickerWindow::ShowModal() {
    CentreOnOwner(Window.get(), Owner);
    // The list has the focus first, so the arrow keys and Enter act on it at once.
    RunModalLoop(Window.get(), Owner, Control(IDC_PICKER_LST), Modal);
    // Destroyed with the default procedure alone: this object is done.
    TWindowProcedure<TCertPickerWindow>::Detach(*this);
    Window.reset();
    if (Owner)
        SetActiveWindow(Owner);
    // The error is rethrown only after the window is destroyed, so no exception passes through the
    // system's frames.
    if (Failure)
        std::rethrow_exception(Failure);
    return Chosen;
}

void TCertPickerWindow::Choose(int Row) {
    // Enter, OK or a double click on a marked certificate does nothing, and the window stays open.
    if (!Choosable(Row))
        return;
    Chosen = static_cast<std::size_t>(Row);
    EndModal();
}

LRESULT TCertPickerWindow::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
    case WM_COMMAND:
        switch (LOWORD(WParam)) {
        // The dialog keys send IDOK for Enter and IDCANCEL for Esc.
        case IDOK: // Enter
        case IDC_PICKER_OK_BTN:
            Choose(SelectedRow());
            return 0;
        case IDCANCEL: // Esc
        case IDC_PICKER_CANCEL_BTN:
            EndModal();
            return 0;
        }
        // Other commands are swallowed.
        return 0;
    case WM_NOTIFY: {
        const auto* Header = reinterpret_cast<const NMHDR*>(LParam);
        if (Header->idFrom != IDC_PICKER_LST)
            return 0;
        // A double click on empty space gives iItem -1, which Choose ignores.
        if (Header->code == NM_DBLCLK)
            Choose(reinterpret_cast<const NMITEMACTIVATE*>(LParam)->iItem);
        else if (Header->code == LVN_ITEMCHANGED)
            EnableWindow(Control(IDC_PICKER_OK_BTN), Choosable(SelectedRow()) ? TRUE : FALSE);
        return 0;
    }
    // Tells the dialog keys that OK is the default button, so Enter goes to it.
    case DM_GETDEFID:
        return MAKELRESULT(IDC_PICKER_OK_BTN, DC_HASDEFID);
    // Only ends the loop; ShowModal destroys the window, so it is not destroyed here under the
    // object.
    case WM_CLOSE:
        EndModal();
        return 0;
    }
    return DefWindowProcA(Window.get(), Message, WParam, LParam);
}

} // namespace

std::optional<std::size_t>
PickStoreCertificate(HWND Owner, const std::vector<TStoreCertificate>& Certificates) {
    TCertPickerWindow Picker(Owner, Certificates);
    return Picker.ShowModal();
}
