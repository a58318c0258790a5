// The real main window and About window, driven in process with window
// messages, over the real controller and a recording stand-in for its services.
#include "core/Addresses.h"
#include "tests/ui/FakeServices.h"
#include "tests/ui/GatedTool.h"
#include "tests/ui/win32/ScriptedDesktop.h"
#include "tests/ui/win32/WindowDriver.h"
#include "tests/ui/win32/WindowPicture.h"
#include "ui/U_MainDlg.h"
#include "ui/win32/MainLayout.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/Win32Program.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Builds the real program over a scripted desktop and recording services, one fresh set per test.
// Member order carries the lifetimes: Com is built first and destroyed last; Desktop and
// OwnedServices exist before App is made from them; Services is bound while OwnedServices still
// holds the object.
class MainWindowTest : public testing::Test {
protected:
    // The common control classes are registered before the program creates its windows, which
    // include a list view and a progress bar.
    void SetUp() override {
        InitCommonControlClasses();
        // OwnedServices is moved in here and left empty, so a fixture object can build its program
        // only once; Services keeps pointing at the object that App now owns.
        App = std::make_unique<TWin32Program>(GetModuleHandleA(nullptr), Desktop,
                                              std::move(OwnedServices));
    }
    // Resetting App destroys the windows. Services refers to an object App owned, so it must not
    // be read after this point.
    void TearDown() override {
        App.reset();
        // Drains whatever the destruction left in the queue. Pump's filter sees a null App and
        // hands these messages on without key translation.
        Pump();
    }

    // Valid only while App lives, between SetUp and TearDown.
    HWND Main() const { return App->MainWindow().Handle(); }
    // Each control is a direct child of the main window under its IDC_ id, so GetDlgItem finds it
    // without walking nested groups.
    HWND Ctl(int Id) const { return GetDlgItem(Main(), Id); }
    void Pump() {
        // Each queued message is first offered to the window's key translation, as Press does. A
        // true result means the window used the message. The guard keeps messages that arrive
        // after the window is destroyed, or after TearDown has reset App, away from it.
        Drive::Pump([this](MSG& Message) {
            return App && !App->MainWindow().Destroyed() &&
                   App->MainWindow().TranslateKeys(Message);
        });
    }
    // The window shows and the application becomes active: the start-up
    // sequence runs. The activation is sent too, for a desktop that does not
    // activate a new window on its own.
    void Activate() {
        // Showing alone is not enough; the start-up sequence waits for the application to become
        // active.
        App->Show();
        // WPARAM TRUE marks activation. Sending it twice must still run start-up only once, which
        // StartUpRunsOnTheFirstActivationOnly checks.
        SendMessageA(Main(), WM_ACTIVATEAPP, TRUE, 0);
        // Start-up work queued by the activation runs here, so the controls are filled when
        // Activate returns.
        Pump();
    }
    void Press(HWND Target, UINT Key) {
        // A key-down with a repeat count of 1 in lParam, addressed to Target as if the system had
        // queued it there.
        MSG Message{Target, WM_KEYDOWN, Key, 1, 0, {}};
        // Same order as Pump: shortcuts and dialog keys such as Tab, Enter and Esc get the first
        // look. Only a key the window does not use goes through TranslateMessage, which can
        // produce WM_CHAR, and then to the target's own procedure.
        if (!App->MainWindow().TranslateKeys(Message)) {
            TranslateMessage(&Message);
            DispatchMessageA(&Message);
        }
        Pump();
    }
    void PressCtrl(UINT Key) {
        // Drive::CtrlKey builds the message; ReleaseCtrl is called before any expectation, so a
        // failed check cannot leave Ctrl looking held for later tests.
        MSG Message = Drive::CtrlKey(Main(), Key);
        const bool Used = App->MainWindow().TranslateKeys(Message);
        Drive::ReleaseCtrl();
        // A Ctrl shortcut is always claimed by the window, even while its menu item is greyed;
        // ShortcutsFollowTheMenuItem relies on this when it presses Ctrl+G with the check
        // disabled.
        EXPECT_TRUE(Used);
        Pump();
    }
    // Pumps until Ready holds; the batch's files run on worker threads.
    bool PumpUntil(const std::function<bool()>& Ready) {
        // Drive::PumpUntil gets this fixture's Pump as its way to process messages. Callers assert
        // the returned bool instead of treating it as ignorable.
        return Drive::PumpUntil([this] { Pump(); }, Ready);
    }
    int Count(const std::string& Call) const {
        // Counts exact matches only. A recorded call that has arguments appended to its name would
        // not count.
        return static_cast<int>(std::count(Services.Calls.begin(), Services.Calls.end(), Call));
    }

    // As in the program: the taskbar's COM object needs the apartment.
    TComApartment Com;
    // The program keeps a reference to this desktop; being declared before App, it is destroyed
    // after it.
    TScriptedDesktop Desktop;
    // Owned by the program block once it is made; the tests script and read
    // them while it lives.
    std::unique_ptr<TFakeServices> OwnedServices = std::make_unique<TFakeServices>();
    // Bound during member initialisation, before SetUp moves OwnedServices. The object stays the
    // same after the move, so tests can script settings and files and read the recorded calls
    // through it.
    TFakeServices& Services = *OwnedServices;
    // Null outside SetUp–TearDown. Main, Ctl and Pump's guard all go through it.
    std::unique_ptr<TWin32Program> App;
};

LONG_PTR StyleOf(HWND Window) {
    // The whole GWL_STYLE word. Callers mask out the field they check.
    return GetWindowLongPtrA(Window, GWL_STYLE);
}

// A literal with embedded NULs, all of it.
template <std::size_t Size> std::string Nuls(const char (&Literal)[Size]) {
    // Size counts the literal's closing NUL, so only that one is dropped. Embedded NULs, where the
    // char* constructor would stop, are kept. Example: Nuls("A\0B") has Size 4 and gives the three
    // characters 'A', NUL, 'B'.
    return std::string(Literal, Size - 1);
}

TEST_F(MainWindowTest, PlacesEveryControlAsDesigned) {
    // The client area must come out at exactly the designed 656 by 514, whatever frame the system
    // adds around it.
    RECT Client{};
    GetClientRect(Main(), &Client);
    EXPECT_EQ(Client.right, 656);
    EXPECT_EQ(Client.bottom, 514);
    RECT Frame{};
    // The outer frame must also open at a fixed screen position.
    GetWindowRect(Main(), &Frame);
    EXPECT_EQ(Frame.left, 198);
    EXPECT_EQ(Frame.top, 179);

    // Client-area positions: the group's origin plus the control's own.
    struct TPlace {
        // Width or Height is set to -1 to leave that dimension unchecked.
        int Id, Left, Top, Width, Height;
    };
    // -1: checked elsewhere (the link label is sized to its text, see below).
    const TPlace Places[] = {
        {IDC_SIGNTOOL_GRP, 8, 8, 353, 65},
        {IDC_JVIMGBTN1, 13, 29, 40, 42},
        {IDC_SIGNTOOL_TXT, 64, 40, 201, 21},
        {IDC_BROWSESIGN_BTN, 272, 40, 75, 25},
        {IDC_DOWNLOADSDK_LBL, 272, 24, -1, -1},
        {IDC_TIMESTAMP_GRP, 8, 80, 353, 89},
        {IDC_TIME_BTN, 13, 103, 40, 42},
        {IDC_TIMESTAMP_CHK, 64, 96, 265, 17},
        {IDC_TIMESTAMP_TXT, 64, 116, 281, -1},
        {IDC_TIMEDIGEST_CMB, 64, 140, 145, -1},
        {IDC_CERTIFICATE_GRP, 8, 176, 353, 121},
        {IDC_JVIMGBTN2, 13, 190, 40, 42},
        {IDC_CERTIFPATH_TXT, 64, 196, 201, 21},
        {IDC_BROWSECERT_BTN, 272, 192, 75, 25},
        {IDC_JVIMGBTN3, 13, 230, 40, 42},
        {IDC_PASSWORD_TXT, 64, 236, 145, 21},
        {IDC_PASSWORD_CHK, 216, 236, 137, 17},
        {IDC_CERTDIGEST_CMB, 64, 266, 145, -1},
        {IDC_FILES_GRP, 8, 304, 353, 169},
        {IDC_JVIMGBTN4, 13, 327, 40, 42},
        {IDC_LST, 58, 320, 287, 121},
        {IDC_ADD_BTN, 58, 442, 93, 25},
        {IDC_REMOVE_BTN, 152, 442, 93, 25},
        {IDC_IGNORE_BTN, 247, 442, 93, 25},
        {IDC_LOG_GRP, 368, 8, 281, 465},
        {IDC_MEMO1, 376, 24, 265, 409},
        {IDC_CLEARLOG_BTN, 563, 442, 75, 25},
        {IDC_SIGN_BTN, 10, 479, 93, 35},
        {IDC_PB, 112, 487, 537, 25},
    };
    for (const TPlace& Want : Places) {
        // Tags every failure inside this iteration with the control's id, so a wrong rectangle can
        // be traced to its entry in Places.
        SCOPED_TRACE(Want.Id);
        // The rectangle in the main window's client coordinates, the same frame of reference as
        // the Places table.
        const RECT Got = Drive::PlaceInParent(Ctl(Want.Id));
        EXPECT_EQ(Got.left, Want.Left);
        EXPECT_EQ(Got.top, Want.Top);
        // A -1 entry skips the check. The label's width is checked in
        // TheDownloadLabelFitsItsTextInItsOwnFont.
        if (Want.Width >= 0) {
            EXPECT_EQ(Got.right - Got.left, Want.Width);
        }
        // A drop-down's closed height is the system's, from the font.
        if (Want.Height >= 0) {
            EXPECT_EQ(Got.bottom - Got.top, Want.Height);
        }
    }
}

// Nothing is activated here, so these are the values the window is created with, before start-up
// reads the store.
TEST_F(MainWindowTest, ShowsTheDesignStateBeforeStartUp) {
    // The title carries no version yet; StartUpRunsOnTheFirstActivationOnly shows that start-up
    // appends it.
    EXPECT_EQ(Drive::Text(Main()), "Quorvel");
    EXPECT_EQ(Drive::Text(Ctl(IDC_CERTIFICATE_GRP)), "Cetificate && Password");
    EXPECT_EQ(Drive::Text(Ctl(IDC_SIGN_BTN)), "Sign");
    // BS_TYPEMASK isolates the button kind, so other style bits cannot affect the comparison with
    // the default push button.
    EXPECT_EQ(StyleOf(Ctl(IDC_SIGN_BTN)) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_FALSE(IsWindowVisible(Ctl(IDC_DOWNLOADSDK_LBL)));
    // Timestamping starts ticked and the stored-password box starts unticked, before any setting
    // is read.
    EXPECT_EQ(SendMessageA(Ctl(IDC_TIMESTAMP_CHK), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(Ctl(IDC_PASSWORD_CHK), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Masks password input with '*'.
    EXPECT_EQ(SendMessageA(Ctl(IDC_PASSWORD_TXT), EM_GETPASSWORDCHAR, 0, 0), '*');
    for (int Id : {IDC_SIGNTOOL_TXT, IDC_CERTIFPATH_TXT, IDC_MEMO1})
        EXPECT_TRUE(StyleOf(Ctl(Id)) & ES_READONLY) << Id;
    // Only the password field takes typing; the tool path, certificate path and log are filled by
    // the program.
    EXPECT_FALSE(StyleOf(Ctl(IDC_PASSWORD_TXT)) & ES_READONLY);

    // The log pane: word wrap, no scroll bars, one empty line.
    const LONG_PTR Memo = StyleOf(Ctl(IDC_MEMO1));
    EXPECT_TRUE(Memo & ES_MULTILINE);
    EXPECT_FALSE(Memo & (ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL));
    // The pane starts with one line break, so later log lines follow an empty first line.
    EXPECT_EQ(Drive::Text(Ctl(IDC_MEMO1)), "\r\n");

    // The preset servers, then the two digest lists.
    HWND Servers = Ctl(IDC_TIMESTAMP_TXT);
    // The low two style bits hold the combo-box kind: 1 simple, 2 drop-down, 3 drop-down list. The
    // server field must be the editable drop-down, so typed URLs are possible.
    EXPECT_EQ(StyleOf(Servers) & 3, CBS_DROPDOWN);
    // ASSERT rather than EXPECT: the loop below reads positions 0 to 8, which the count must
    // guarantee.
    ASSERT_EQ(SendMessageA(Servers, CB_GETCOUNT, 0, 0), 9);
    for (int Index = 0; Index < 9; ++Index) {
        char Entry[256] = {};
        SendMessageA(Servers, CB_GETLBTEXT, Index, reinterpret_cast<LPARAM>(Entry));
        // The preset list shows the shared address table in its order; UserChangesReachTheStore
        // later chooses by the same index.
        EXPECT_STREQ(Entry, Addresses::TimestampServers[Index]);
    }
    for (int Id : {IDC_TIMEDIGEST_CMB, IDC_CERTDIGEST_CMB}) {
        // Both digest lists are drop-down lists (3), so the user can only pick an entry and cannot
        // type one.
        EXPECT_EQ(StyleOf(Ctl(Id)) & 3, CBS_DROPDOWNLIST);
        EXPECT_EQ(SendMessageA(Ctl(Id), CB_GETCOUNT, 0, 0), 2);
        // Both open on the first of their two entries, which shows as SHA256.
        EXPECT_EQ(SendMessageA(Ctl(Id), CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(Drive::Text(Ctl(Id)), "SHA256");
    }

    // The file list: report view, several rows selectable, one full-width column.
    HWND List = Ctl(IDC_LST);
    // LVS_TYPEMASK isolates the view kind from the other style bits.
    EXPECT_EQ(StyleOf(List) & LVS_TYPEMASK, LVS_REPORT);
    // With no single-selection style, several rows can be selected at once, which
    // RemoveDeletesTheSelectedRowsAndClearDeletesAll uses to remove rows 0, 1 and 3 together.
    EXPECT_FALSE(StyleOf(List) & (LVS_SINGLESEL | LVS_EDITLABELS));
    const DWORD Extended = ListView_GetExtendedListViewStyle(List);
    EXPECT_TRUE(Extended & LVS_EX_GRIDLINES);
    EXPECT_TRUE(Extended & LVS_EX_FULLROWSELECT);
    char Header[32] = {};
    LVCOLUMNA Column{};
    Column.mask = LVCF_TEXT;
    Column.pszText = Header;
    // The capacity includes room for the terminating NUL, so an over-long header is cut off rather
    // than overrunning Header.
    Column.cchTextMax = sizeof(Header);
    ASSERT_TRUE(SendMessageA(List, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&Column)));
    EXPECT_STREQ(Header, "Path");
    RECT ListClient{};
    GetClientRect(List, &ListClient);
    // The single column fills the list's client width exactly.
    EXPECT_EQ(ListView_GetColumnWidth(List, 0), ListClient.right);
    // Three small row images. Later tests read rows back as ssPending, ssSigned and ssFailed.
    EXPECT_EQ(ImageList_GetImageCount(ListView_GetImageList(List, LVSIL_SMALL)), 3);

    EXPECT_TRUE(StyleOf(Ctl(IDC_PB)) & PBS_SMOOTH);
    // With FALSE, PBM_GETRANGE returns the upper limit. Before any batch it is 100;
    // EnterSignsTheListAndShowsStatusesPaneAndSummary reads 1 after a batch.
    EXPECT_EQ(SendMessageA(Ctl(IDC_PB), PBM_GETRANGE, FALSE, 0), 100);

    // The menu bar.
    HMENU Menu = GetMenu(Main());
    char Item[128] = {};
    // Position 0 is the File menu and position 1 the help menu; the shared buffer is overwritten
    // on each call.
    GetMenuStringA(Menu, 0, Item, sizeof(Item), MF_BYPOSITION);
    EXPECT_STREQ(Item, "&File");
    GetMenuStringA(Menu, 1, Item, sizeof(Item), MF_BYPOSITION);
    EXPECT_STREQ(Item, "&?");
    HMENU Help = GetSubMenu(Menu, 1);
    // Empty strings stand for positions with no text, such as separators.
    const char* HelpItems[] = {"&Open Log\tCtrl+L",
                               "",
                               "Check for update...\tCtrl+G",
                               "",
                               "",
                               "&About",
                               "Bug report, Feature request, Known issues",
                               "Change Log"};
    // ASSERT first, because the loop reads exactly eight positions and indexes HelpItems by them.
    ASSERT_EQ(GetMenuItemCount(Help), 8);
    for (int Index = 0; Index < 8; ++Index) {
        // Cleared before each read, so a position that yields no text compares as "" and not as
        // the previous item's text.
        Item[0] = '\0';
        GetMenuStringA(Help, static_cast<UINT>(Index), Item, sizeof(Item), MF_BYPOSITION);
        EXPECT_STREQ(Item, HelpItems[Index]) << Index;
    }
}

TEST_F(MainWindowTest, ResizingMovesOnlyTheSignButtonAndTheProgressBar) {
    RECT Frame{};
    GetWindowRect(Main(), &Frame);
    // Grows the frame 100 wide and 80 high while keeping its position and Z order.
    SetWindowPos(Main(), nullptr, 0, 0, Frame.right - Frame.left + 100,
                 Frame.bottom - Frame.top + 80, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    RECT Client{};
    GetClientRect(Main(), &Client);
    // The shift is measured from the new client area, not from the frame growth that was asked
    // for. With a client of 756 by 594, Grow is 100 and Drop is 80.
    const int Grow = Client.right - 656, Drop = Client.bottom - 514;
    ASSERT_GT(Grow, 0);
    ASSERT_GT(Drop, 0);

    const RECT Sign = Drive::PlaceInParent(Ctl(IDC_SIGN_BTN));
    EXPECT_EQ(Sign.left, 10);
    // The Sign button moves down with the bottom edge but keeps its left and width.
    EXPECT_EQ(Sign.top, 479 + Drop);
    EXPECT_EQ(Sign.right - Sign.left, 93);
    const RECT Bar = Drive::PlaceInParent(Ctl(IDC_PB));
    EXPECT_EQ(Bar.left, 112);
    EXPECT_EQ(Bar.top, 487 + Drop);
    // The bar is the only control that stretches: with Grow 100 its width becomes 637, and its
    // height stays 25.
    EXPECT_EQ(Bar.right - Bar.left, 537 + Grow);
    EXPECT_EQ(Bar.bottom - Bar.top, 25);
    for (int Id : {IDC_LST, IDC_MEMO1, IDC_LOG_GRP, IDC_FILES_GRP}) {
        const RECT Kept = Drive::PlaceInParent(Ctl(Id));
        // The larger controls stay exactly at the layout's design rectangles, so they neither move
        // nor stretch.
        const RECT Designed = MainLayout::DesignRect(Id);
        EXPECT_TRUE(EqualRect(&Kept, &Designed)) << Id;
    }
}

TEST_F(MainWindowTest, StartUpRunsOnTheFirstActivationOnly) {
    // Stored before Activate, so start-up finds them when it first reads the store.
    Services.Settings["Password"] = "secret";
    Services.Settings["TimeStampURL"] = "http://tsa.example/custom";
    Services.Settings["CertDigest"] = "1";
    Activate();
    // The second activation must not run start-up again. RecordRunningExecutable, done once per
    // start-up, shows that.
    Activate();
    EXPECT_EQ(Count("RecordRunningExecutable"), 1);
    // Start-up has appended the version to the design title.
    EXPECT_EQ(Drive::Text(Main()), "Quorvel v2.1.1.20");
    EXPECT_EQ(Drive::Text(Ctl(IDC_PASSWORD_TXT)), "secret");
    // A stored password ticks the box that keeps it.
    EXPECT_EQ(SendMessageA(Ctl(IDC_PASSWORD_CHK), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Drive::Text(Ctl(IDC_TIMESTAMP_TXT)), "http://tsa.example/custom");
    // The stored "1" becomes the list's selected index.
    EXPECT_EQ(SendMessageA(Ctl(IDC_CERTDIGEST_CMB), CB_GETCURSEL, 0, 0), 1);
    // No tool was found: the link shows.
    EXPECT_TRUE(IsWindowVisible(Ctl(IDC_DOWNLOADSDK_LBL)));
    // Filling the controls is not the user's doing: nothing was stored back.
    for (const std::string& Call : Services.Calls)
        EXPECT_NE(Call.rfind("WriteSetting", 0), 0u) << Call;
}

TEST_F(MainWindowTest, UserChangesReachTheStore) {
    Activate();
    // The stored-password box is ticked first; only then does the typed password reach the store.
    Drive::Click(Ctl(IDC_PASSWORD_CHK));
    Drive::Type(Ctl(IDC_PASSWORD_TXT), "p@ss");
    EXPECT_EQ(Services.Settings["Password"], "p@ss");

    // Choosing preset 2 stores that server's address and also puts it in the edit part.
    Drive::Choose(Ctl(IDC_TIMESTAMP_TXT), 2);
    EXPECT_EQ(Services.Settings["TimeStampURL"], Addresses::TimestampServers[2]);
    EXPECT_EQ(Drive::Text(Ctl(IDC_TIMESTAMP_TXT)), Addresses::TimestampServers[2]);
    // Typed text in the editable drop-down is stored as well, replacing the chosen preset.
    Drive::TypeInCombo(Ctl(IDC_TIMESTAMP_TXT), "http://tsa.example/typed");
    EXPECT_EQ(Services.Settings["TimeStampURL"], "http://tsa.example/typed");

    Drive::Choose(Ctl(IDC_CERTDIGEST_CMB), 1);
    Drive::Choose(Ctl(IDC_TIMEDIGEST_CMB), 1);
    // Digests are stored as the chosen list index, as text.
    EXPECT_EQ(Services.Settings["CertDigest"], "1");
    EXPECT_EQ(Services.Settings["TimeStampDigest"], "1");

    // Unticking timestamping greys the server field only.
    Drive::Click(Ctl(IDC_TIMESTAMP_CHK));
    // The server field turns grey, but the timestamp digest list stays enabled.
    EXPECT_FALSE(IsWindowEnabled(Ctl(IDC_TIMESTAMP_TXT)));
    EXPECT_TRUE(IsWindowEnabled(Ctl(IDC_TIMEDIGEST_CMB)));
    Drive::Click(Ctl(IDC_TIMESTAMP_CHK));
    EXPECT_TRUE(IsWindowEnabled(Ctl(IDC_TIMESTAMP_TXT)));
}

TEST_F(MainWindowTest, TheSharedDialogAddsRowsAndRemembersTheLastFile) {
    Activate();
    // Answers go to the next dialogs in order; std::nullopt plays a cancelled dialog. All six uses
    // below share one file dialog.
    Desktop.FileAnswers = {
        std::string("C:\\work\\a.exe"),         std::string("C:\\work\\a.exe"),  std::nullopt,
        std::string("C:\\tools\\signtool.exe"), std::string("C:\\keys\\me.pfx"), std::nullopt};
    Drive::Click(Ctl(IDC_ADD_BTN));
    Drive::Click(Ctl(IDC_ADD_BTN));
    // Cancelled: no row is added and the remembered file stays a.exe.
    Drive::Click(Ctl(IDC_ADD_BTN)); // cancelled
    Drive::Click(Ctl(IDC_BROWSESIGN_BTN));
    Drive::Click(Ctl(IDC_BROWSECERT_BTN));
    Drive::Click(Ctl(IDC_ADD_BTN)); // cancelled

    // Adding the same file twice gives two rows; duplicates are not merged.
    EXPECT_EQ(Drive::Rows(Ctl(IDC_LST)),
              (std::vector<std::string>{"C:\\work\\a.exe", "C:\\work\\a.exe"}));
    // A newly added row starts as pending.
    EXPECT_EQ(Drive::RowImage(Ctl(IDC_LST), 1), ssPending);
    EXPECT_EQ(Drive::Text(Ctl(IDC_SIGNTOOL_TXT)), "C:\\tools\\signtool.exe");
    // The chosen tool is shown and stored at once.
    EXPECT_EQ(Services.Settings["SignTool"], "C:\\tools\\signtool.exe");

    // One record per dialog opened, cancelled ones included, so indices 0 to 5 follow the six
    // clicks.
    ASSERT_EQ(Desktop.Dialogs.size(), 6u);
    // Description and pattern pairs, each ended by a NUL, with an extra NUL closing the list; Nuls
    // keeps the embedded NULs.
    const std::string AddFilter = Nuls("All Supported Files\0*.exe;*.dll;*.ocx;*.cpl;*.scr;\0"
                                       "Exe Files\0*.exe;\0Dll Files\0*.dll;\0"
                                       "ActiveX Files\0*.ocx;\0Control Panel Items\0*.cpl;\0"
                                       "Screen Savers\0*.scr;\0\0");
    EXPECT_EQ(Desktop.Dialogs[0].Filter, AddFilter);
    EXPECT_EQ(Desktop.Dialogs[3].Filter, Nuls("SignTool\0signtool.exe\0\0"));
    // One dialog: each use opens on the file chosen last, a cancel keeps it,
    // but a file its filter does not show is never offered: only its folder.
    EXPECT_EQ(Desktop.Dialogs[0].StartName, "");
    // The second Add opens on the a.exe chosen in the first.
    EXPECT_EQ(Desktop.Dialogs[1].StartName, "C:\\work\\a.exe");
    // The cancelled third Add kept a.exe, but the tool dialog's filter only shows signtool.exe, so
    // only a.exe's folder is given.
    EXPECT_EQ(Desktop.Dialogs[3].StartName, "C:\\work\\");
    // The certificate dialog opens on the tool path just chosen, which its filter lets through.
    EXPECT_EQ(Desktop.Dialogs[4].StartName, "C:\\tools\\signtool.exe");
    // The last Add cannot show me.pfx under its executable filter, so it opens in C:\keys\.
    EXPECT_EQ(Desktop.Dialogs[5].StartName, "C:\\keys\\");
}

TEST_F(MainWindowTest, RemoveDeletesTheSelectedRowsAndClearDeletesAll) {
    Activate();
    for (const char* Name : {"1.exe", "2.exe", "3.exe", "4.exe", "5.exe"})
        Desktop.FileAnswers.push_back(std::string(Name));
    for (int Index = 0; Index < 5; ++Index)
        Drive::Click(Ctl(IDC_ADD_BTN));
    // Selecting rows 0, 1 and 3 from 1.exe to 5.exe leaves 3.exe and 5.exe, which were at
    // positions 2 and 4.
    Drive::SelectRows(Ctl(IDC_LST), {0, 1, 3});
    Drive::Click(Ctl(IDC_REMOVE_BTN));
    EXPECT_EQ(Drive::Rows(Ctl(IDC_LST)), (std::vector<std::string>{"3.exe", "5.exe"}));
    // This button clears the whole list, with or without a selection.
    Drive::Click(Ctl(IDC_IGNORE_BTN));
    EXPECT_TRUE(Drive::Rows(Ctl(IDC_LST)).empty());
}

TEST_F(MainWindowTest, EnterSignsTheListAndShowsStatusesPaneAndSummary) {
    Services.Settings["SignTool"] = "C:\\sdk\\signtool.exe";
    Services.Settings["Certificate"] = "C:\\keys\\cert.pfx";
    Services.ExistingFiles = {"C:\\sdk\\signtool.exe", "C:\\keys\\cert.pfx"};
    // The tool succeeds only for a command line naming good.exe; every other file fails with exit
    // code 1.
    Services.Tool = [](const std::string& CommandLine, std::string& Output) {
        const bool Good = CommandLine.find("good.exe") != std::string::npos;
        Output += Good ? "Done Adding Additional Store\r\nSuccessfully signed: good.exe\r\n"
                       : "SignTool Error: An unexpected internal error has occurred.\r\n";
        return Good ? 0u : 1u;
    };
    // Activated after the settings and existing files are in place, so start-up sees both the tool
    // and the certificate.
    Activate();
    Desktop.FileAnswers = {std::string("C:\\work\\good.exe"), std::string("C:\\work\\bad.dll")};
    Drive::Click(Ctl(IDC_ADD_BTN));
    Drive::Click(Ctl(IDC_ADD_BTN));
    // Cleared so that the wait below ends on the batch's summary box and not on an earlier one.
    Desktop.Boxes.clear();

    SetFocus(Ctl(IDC_PASSWORD_TXT));
    // Enter in the password field starts signing.
    Press(Ctl(IDC_PASSWORD_TXT), VK_RETURN);
    // Signing runs on worker threads; the summary box is the batch's last visible step.
    ASSERT_TRUE(PumpUntil([&] { return !Desktop.Boxes.empty(); }));

    // The tool runs once per row.
    EXPECT_EQ(Services.CommandLines.size(), 2u);
    EXPECT_EQ(Drive::RowImage(Ctl(IDC_LST), 0), ssSigned);
    EXPECT_EQ(Drive::RowImage(Ctl(IDC_LST), 1), ssFailed);
    const std::string Pane = Drive::Text(Ctl(IDC_MEMO1));
    // The pane starts with the first file's ">>" header line.
    EXPECT_EQ(Pane.rfind(">> C:\\work\\good.exe\r\n", 0), 0u) << Pane;
    EXPECT_NE(Pane.find("Successfully signed: good.exe"), std::string::npos);
    EXPECT_NE(Pane.find(">> C:\\work\\bad.dll\r\n"), std::string::npos);
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    // The summary counts signed files, warnings and failed files on separate lines.
    EXPECT_EQ(Desktop.Boxes[0].Text, "1 files signed\n\r0 warnings\n\r1 files failed");
    EXPECT_EQ(Desktop.Boxes[0].Caption, "Quorvel");
    EXPECT_EQ(Desktop.Boxes[0].Style, static_cast<UINT>(MB_OK));
    // After the batch the bar's upper limit reads 1 and its position 0.
    EXPECT_EQ(SendMessageA(Ctl(IDC_PB), PBM_GETRANGE, FALSE, 0), 1);
    EXPECT_EQ(SendMessageA(Ctl(IDC_PB), PBM_GETPOS, 0, 0), 0);
}

// A drop of Paths as the shell hands it over: a DROPFILES block in movable
// memory, which the window finishes (frees).
HDROP DropOf(const std::vector<std::string>& Paths) {
    // Each path ends with its own NUL, and an extra NUL ends the list. For {"C:\\w\\4.exe"} that
    // gives 12 bytes after the header.
    std::string Names;
    for (const std::string& Path : Paths)
        Names += Path + '\0';
    Names += '\0';
    // GHND allocates movable, zero-filled memory. Every DROPFILES field left unset, including
    // fWide, is zero, so the names are read as ANSI text.
    HGLOBAL Memory = GlobalAlloc(GHND, sizeof(DROPFILES) + Names.size());
    auto* Block = static_cast<DROPFILES*>(GlobalLock(Memory));
    // pFiles is the offset of the names from the start of the block, so they start right after the
    // header.
    Block->pFiles = sizeof(DROPFILES);
    std::copy(Names.begin(), Names.end(), reinterpret_cast<char*>(Block + 1));
    GlobalUnlock(Memory);
    return static_cast<HDROP>(Memory);
}

// Same as MainWindowTest, but each tool call blocks in Held until the test releases it, so a test
// can look at the window while a batch is running.
class MainWindowBatchTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Written after the base SetUp, which is still before any activation, so start-up reads
        // them as usual.
        Services.Settings["SignTool"] = "C:\\sdk\\signtool.exe";
        Services.Settings["Certificate"] = "C:\\keys\\cert.pfx";
        Services.ExistingFiles = {"C:\\sdk\\signtool.exe", "C:\\keys\\cert.pfx"};
        Services.Tool = [this](const std::string& CommandLine, std::string& Output) {
            return Held(CommandLine, Output);
        };
    }
    // Releasing must come before the base TearDown destroys the program, so no worker stays
    // blocked inside a tool call while the window is destroyed.
    void TearDown() override {
        // Never leave a worker waiting, whatever failed.
        Held.ReleaseAll();
        MainWindowTest::TearDown();
    }
    TGatedTool Held;
};

TEST_F(MainWindowBatchTest, ABatchGreysWhatWouldChangeItReadsStopAndStopsOnEsc) {
    // Activate runs start-up; the Esc check that follows needs the window active and no batch
    // running.
    Activate();
    // Esc in the log pane (a multi-line edit, which closes a dialog on it)
    // does nothing without a batch.
    SetFocus(Ctl(IDC_MEMO1));
    Press(Ctl(IDC_MEMO1), VK_ESCAPE);
    // Without a batch, Esc in the log pane must not close the window.
    ASSERT_TRUE(IsWindow(Main()));
    ASSERT_FALSE(App->MainWindow().Destroyed());

    // Three rows, so that stopping after the first can leave two unsigned.
    Desktop.FileAnswers = {std::string("C:\\w\\1.exe"), std::string("C:\\w\\2.exe"),
                           std::string("C:\\w\\3.exe")};
    for (int Index = 0; Index < 3; ++Index)
        Drive::Click(Ctl(IDC_ADD_BTN));
    // Unticked, the server field stays grey after the batch too.
    Drive::Click(Ctl(IDC_TIMESTAMP_CHK));
    SetFocus(Ctl(IDC_PASSWORD_TXT));
    Desktop.Boxes.clear();
    Press(Ctl(IDC_PASSWORD_TXT), VK_RETURN);
    // Exactly one tool call has started and is held, so the batch is in progress.
    ASSERT_TRUE(PumpUntil([&] { return Held.StartedCount() == 1; }));

    const int Greyed[] = {
        IDC_SIGNTOOL_GRP,   IDC_SIGNTOOL_TXT,   IDC_BROWSESIGN_BTN, IDC_TIMESTAMP_GRP,
        IDC_TIMESTAMP_CHK,  IDC_TIMESTAMP_TXT,  IDC_TIMEDIGEST_CMB, IDC_CERTIFICATE_GRP,
        IDC_CERTIFPATH_TXT, IDC_BROWSECERT_BTN, IDC_PASSWORD_TXT,   IDC_PASSWORD_CHK,
        IDC_CERTDIGEST_CMB, IDC_ADD_BTN,        IDC_REMOVE_BTN,     IDC_IGNORE_BTN};
    // Every control that could change the batch's settings or rows is disabled while it runs.
    for (const int Id : Greyed)
        EXPECT_FALSE(IsWindowEnabled(Ctl(Id))) << Id;
    // Sign, which now stops the batch, the list, the log and its clear button stay usable.
    for (const int Id : {IDC_SIGN_BTN, IDC_LST, IDC_MEMO1, IDC_CLEARLOG_BTN})
        EXPECT_TRUE(IsWindowEnabled(Ctl(Id))) << Id;
    // The focus left the greyed field for "Sign", so the keys still work.
    EXPECT_EQ(GetFocus(), Ctl(IDC_SIGN_BTN));
    // The Sign button becomes Stop for the length of the batch.
    EXPECT_EQ(Drive::Text(Ctl(IDC_SIGN_BTN)), "Stop");
    const int BatchEntries[] = {IDM_SIGNFAILEDAGAIN, IDM_FILESATONCE1, IDM_FILESATONCE2,
                                IDM_FILESATONCE4, IDM_FILESATONCE8};
    HMENU Menu = GetMenu(Main());
    for (const int Id : BatchEntries)
        EXPECT_TRUE(GetMenuState(Menu, Id, MF_BYCOMMAND) & MF_GRAYED) << Id;
    EXPECT_FALSE(GetMenuState(Menu, IDM_QUIT, MF_BYCOMMAND) & MF_GRAYED);
    // The window stops accepting dropped files.
    EXPECT_FALSE(GetWindowLongPtrA(Main(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // A drop that comes anyway is refused: the batch works on the rows by place.
    SendMessageA(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({"C:\\w\\4.exe"})), 0);
    // The drop is refused because the batch addresses rows by position; three rows remain.
    EXPECT_EQ(Drive::Rows(Ctl(IDC_LST)).size(), 3u);

    SetFocus(Ctl(IDC_MEMO1));
    // Esc requests the stop while the first call is still held. ReleaseAll then lets that call
    // finish, and the other rows never start.
    Press(Ctl(IDC_MEMO1), VK_ESCAPE);
    Held.ReleaseAll();
    ASSERT_TRUE(PumpUntil([&] { return !Desktop.Boxes.empty(); }));
    EXPECT_EQ(Desktop.Boxes[0].Text,
              "1 files signed\n\r0 warnings\n\r0 files failed\n\r2 files not signed");
    EXPECT_EQ(Services.CommandLines.size(), 1u);
    EXPECT_EQ(Drive::RowImage(Ctl(IDC_LST), 0), ssSigned);
    EXPECT_EQ(Drive::RowImage(Ctl(IDC_LST), 1), ssPending);
    EXPECT_EQ(Drive::RowImage(Ctl(IDC_LST), 2), ssPending);
    ASSERT_FALSE(App->MainWindow().Destroyed());

    for (const int Id : Greyed)
        EXPECT_EQ(IsWindowEnabled(Ctl(Id)) != FALSE, Id != IDC_TIMESTAMP_TXT) << Id;
    EXPECT_EQ(Drive::Text(Ctl(IDC_SIGN_BTN)), "Sign");
    for (const int Id : BatchEntries)
        EXPECT_FALSE(GetMenuState(Menu, Id, MF_BYCOMMAND) & MF_GRAYED) << Id;
    // Drops are accepted again once the batch has ended.
    EXPECT_TRUE(GetWindowLongPtrA(Main(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(MainWindowTest, TheFileMenuOffersTheBatchEntriesAndTicksTheStoredCount) {
    Activate();
    HMENU File = GetSubMenu(GetMenu(Main()), 0);
    std::vector<std::string> Texts;
    // Reads every position, separators included; those read as empty strings.
    for (int Position = 0; Position < GetMenuItemCount(File); ++Position) {
        char Text[128] = {};
        GetMenuStringA(File, static_cast<UINT>(Position), Text, sizeof(Text), MF_BYPOSITION);
        Texts.emplace_back(Text);
    }
    EXPECT_EQ(Texts,
              (std::vector<std::string>{"Sign up to 1 files at once", "Sign up to 2 files at once",
                                        "Sign up to 4 files at once", "Sign up to 8 files at once",
                                        "", "Sign &failed files again", "", "&Quit"}));

    // Returns the counts whose items are ticked, and checks that each ticked item shows a radio
    // mark.
    const auto Ticked = [&] {
        std::vector<int> Counts;
        for (const auto& [Count, Id] :
             {std::pair{1, IDM_FILESATONCE1}, std::pair{2, IDM_FILESATONCE2},
              std::pair{4, IDM_FILESATONCE4}, std::pair{8, IDM_FILESATONCE8}}) {
            MENUITEMINFOA Item{};
            Item.cbSize = sizeof(Item);
            Item.fMask = MIIM_FTYPE | MIIM_STATE;
            GetMenuItemInfoA(File, static_cast<UINT>(Id), FALSE, &Item);
            if (Item.fState & MFS_CHECKED) {
                EXPECT_TRUE(Item.fType & MFT_RADIOCHECK);
                Counts.push_back(Count);
            }
        }
        return Counts;
    };
    // Read from the store each time the menu opens.
    Services.Settings["FilesAtOnce"] = "4";
    // The menu reads the setting when it opens, so a stored "4" ticks only the 4 entry.
    SendMessageA(Main(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(File), 0);
    EXPECT_EQ(Ticked(), std::vector<int>{4});
    // Choosing 2 stores it and moves the tick right away, without reopening the menu.
    SendMessageA(Main(), WM_COMMAND, IDM_FILESATONCE2, 0);
    EXPECT_EQ(Services.Settings["FilesAtOnce"], "2");
    EXPECT_EQ(Ticked(), std::vector<int>{2});
    Services.Settings["FilesAtOnce"] = "3"; // not offered: one at a time
    SendMessageA(Main(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(File), 0);
    // A stored count the menu does not offer, here "3", is shown as the one-at-a-time entry.
    EXPECT_EQ(Ticked(), std::vector<int>{1});
}

TEST_F(MainWindowTest, FilesDroppedOnTheWindowBecomeRowsAsDropped) {
    Activate();
    // After start-up the window accepts dropped files.
    EXPECT_TRUE(GetWindowLongPtrA(Main(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Not there, or no signable kind: the tool decides what it can sign.
    SendMessageA(Main(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(DropOf({"C:\\w\\a.exe", "C:\\w\\setup.msi"})), 0);
    // The rows keep the drop's order, and the .msi file is added without any filtering.
    EXPECT_EQ(Drive::Rows(Ctl(IDC_LST)),
              (std::vector<std::string>{"C:\\w\\a.exe", "C:\\w\\setup.msi"}));
    EXPECT_EQ(Drive::RowImage(Ctl(IDC_LST), 1), ssPending);
}

TEST_F(MainWindowTest, TabWalksTheControlsInDesignOrder) {
    Activate();
    SetFocus(Ctl(IDC_BROWSESIGN_BTN));
    // Press sends Tab through TranslateKeys, which moves the focus in creation order as a dialog
    // would.
    Press(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), Ctl(IDC_TIMESTAMP_CHK));
    Press(GetFocus(), VK_TAB);
    // The editable drop-down takes the focus in its edit part.
    EXPECT_TRUE(GetFocus() == Ctl(IDC_TIMESTAMP_TXT) ||
                GetParent(GetFocus()) == Ctl(IDC_TIMESTAMP_TXT));
}

TEST_F(MainWindowTest, TheLogPaneKeepsALongBatchWhole) {
    // Far beyond an edit control's default limit of 32767 characters.
    const std::string Line(1000, 'x');
    // 100 lines of 1000 characters go far past the default edit limit.
    for (int Index = 0; Index < 100; ++Index)
        App->MainWindow().AddLogText(Line);
    const std::string Pane = Drive::Text(Ctl(IDC_MEMO1));
    // The initial "\r\n" plus 100 times (1000 + 2) makes 100202 characters, with nothing cut off.
    EXPECT_EQ(Pane.size(), 2 + 100 * (Line.size() + 2));
    // An empty entry still adds its line break.
    App->MainWindow().AddLogText("");
    EXPECT_EQ(Drive::Text(Ctl(IDC_MEMO1)), Pane + "\r\n");
}

TEST_F(MainWindowTest, TheLogPaneShowsAToolOutputWithANulWholeAndTheNulVisibly) {
    const std::string Before = Drive::Text(Ctl(IDC_MEMO1));
    // A NUL byte in the text does not end the line. It shows as the two characters \0, also when
    // it is the last byte, and the text after it is kept.
    App->MainWindow().AddLogText(Nuls("Signing a.exe\0tail of the output\r\nlast line\0"));
    // Each call ends its text with "\r\n", so "next" starts on a new line.
    App->MainWindow().AddLogText("next");
    EXPECT_EQ(Drive::Text(Ctl(IDC_MEMO1)),
              Before + "Signing a.exe\\0tail of the output\r\nlast line\\0\r\nnext\r\n");
}

TEST_F(MainWindowTest, TheDownloadLabelFitsItsTextInItsOwnFont) {
    HWND Label = Ctl(IDC_DOWNLOADSDK_LBL);
    const RECT Place = Drive::PlaceInParent(Label);
    EXPECT_EQ(Place.left, 272);
    EXPECT_EQ(Place.top, 24);
    // What the label draws needs, in the font it draws with.
    RECT Needed{0, 0, 0, 0};
    {
        const HDC Dc = GetDC(Label);
        const HGDIOBJ Previous =
            SelectObject(Dc, reinterpret_cast<HGDIOBJ>(SendMessageA(Label, WM_GETFONT, 0, 0)));
        DrawTextA(Dc, "Download", -1, &Needed, DT_CALCRECT | DT_SINGLELINE);
        // The previous font is selected back in before the DC is released.
        SelectObject(Dc, Previous);
        ReleaseDC(Label, Dc);
    }
    RECT Client{};
    GetClientRect(Label, &Client);
    EXPECT_GT(Needed.right, 0);
    EXPECT_GE(Client.right, Needed.right) << "the designed width was 48";
    EXPECT_GE(Client.bottom, Needed.bottom);
    // And no wider than that: it is a link, a click beside the word opens nothing.
    EXPECT_LE(Client.right, Needed.right + 2);
}

TEST_F(MainWindowTest, ShortcutsFollowTheMenuItem) {
    Activate();
    // Relative to the count after start-up, in case start-up itself checks.
    const int Before = Count("Check");
    PressCtrl('G');
    EXPECT_EQ(Count("Check"), Before + 1);
    // While a check runs the item is greyed, and its shortcut does nothing.
    App->MainWindow().SetCheckForUpdateEnabled(false);
    // The key is still claimed (PressCtrl asserts that), but the greyed command does not run.
    PressCtrl('G');
    EXPECT_EQ(Count("Check"), Before + 1);

    PressCtrl('L');
    // Ctrl+L opens the log through the shell once.
    EXPECT_EQ(Services.ShellOpenedLogs.size(), 1u);
}

TEST_F(MainWindowTest, AnEscapedErrorIsShownAndTheWindowLivesOn) {
    Activate();
    // Only the write of digest index 1 fails; choosing that entry triggers it.
    Services.FailAt = "WriteIntSetting CertDigest=1";
    Drive::Choose(Ctl(IDC_CERTDIGEST_CMB), 1);
    // The failure comes back as an error box with the error's text, and the window keeps running.
    ASSERT_FALSE(Desktop.Boxes.empty());
    EXPECT_EQ(Desktop.Boxes.back().Caption, "Quorvel");
    EXPECT_EQ(Desktop.Boxes.back().Text, "Access is denied.");
    EXPECT_TRUE(Desktop.Boxes.back().Style & MB_ICONERROR);
    EXPECT_TRUE(IsWindow(Main()));
}

TEST_F(MainWindowTest, AFailedCloseKeepsTheWindowAndALaterCloseEndsTheLoop) {
    Activate();
    Services.FailAt = "SaveFileList";
    // Closing saves the file list first; when the save fails, the window stays open and the error
    // is shown.
    SendMessageA(Main(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(Main()));
    EXPECT_EQ(Desktop.Boxes.back().Text, "Access is denied.");

    Services.FailAt.clear();
    // The handle is kept so that IsWindow can check the same window after destruction.
    HWND Window = Main();
    SendMessageA(Window, WM_COMMAND, IDM_QUIT, 0);
    EXPECT_FALSE(IsWindow(Window));
    EXPECT_TRUE(App->MainWindow().Destroyed());
    // Quitting releases the update checker exactly once and posts WM_QUIT, which would end the
    // message loop.
    EXPECT_EQ(Count("UpdateChecker released"), 1);
    MSG Quit{};
    EXPECT_TRUE(PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(MainWindowTest, PostedWorkRunsOnTheWindowThreadFromAnyThread) {
    IUiDispatcher& Dispatcher = App->MainWindow().Dispatcher();
    const DWORD UiThread = GetCurrentThreadId();
    std::atomic<int> Ran{0}, OffThread{0};
    std::vector<std::thread> Posters;
    // Four threads post 100 items each, 400 in total.
    for (int Thread = 0; Thread < 4; ++Thread)
        Posters.emplace_back([&] {
            for (int Item = 0; Item < 100; ++Item)
                Dispatcher.Post([&] {
                    ++Ran;
                    if (GetCurrentThreadId() != UiThread)
                        ++OffThread;
                });
        });
    for (std::thread& Poster : Posters)
        Poster.join();
    // Nothing runs on the posting threads: every item waits for this thread to pump.
    EXPECT_EQ(Ran, 0);
    Pump();
    EXPECT_EQ(Ran, 400);
    // All 400 ran on this thread, the one that created the window.
    EXPECT_EQ(OffThread, 0);

    // What posted work throws reaches the error box, not the system.
    Dispatcher.Post([] { throw EOSError(5, "Posted failure"); });
    Pump();
    ASSERT_FALSE(Desktop.Boxes.empty());
    EXPECT_EQ(Desktop.Boxes.back().Text, "Posted failure");
}

TEST_F(MainWindowTest, AboutShowsModallyCentredOnTheMainWindow) {
    TAboutWindow& About = App->AboutWindow();
    HWND Dialog = About.Handle();
    RECT Client{};
    GetClientRect(Dialog, &Client);
    // The About client area has fixed dimensions, 389 by 285.
    EXPECT_EQ(Client.right, 389);
    EXPECT_EQ(Client.bottom, 285);
    const LONG_PTR Style = StyleOf(Dialog);
    EXPECT_TRUE(Style & WS_SYSMENU);
    EXPECT_TRUE(Style & WS_MINIMIZEBOX);
    // The dialog has a system menu and a minimise button but cannot be maximised or resized.
    EXPECT_FALSE(Style & (WS_MAXIMIZEBOX | WS_THICKFRAME));
    // The window exists before it is first opened, but stays hidden until then.
    EXPECT_FALSE(IsWindowVisible(Dialog));

    struct TPlace {
        int Id, Left, Top, Width, Height;
    };
    const TPlace Places[] = {
        {IDC_IMAGE1, 0, 0, 388, 96},
        {IDC_ALL_GRP, 1, 97, 384, 184},
        {IDC_APPLICATION_GRP, 6, 109, 249, 53},
        {IDC_TANDREL_GRP, 261, 109, 113, 117},
        {IDC_EMAIL_BTN, 269, 125, 97, 28},
        {IDC_WEB_BTN, 269, 157, 97, 28},
        {IDC_FORUM_BTN, 269, 189, 97, 28},
        {IDC_OK_BTN, 275, 236, 81, 33},
    };
    for (const TPlace& Want : Places) {
        const RECT Got = Drive::PlaceInParent(About.Control(Want.Id));
        EXPECT_EQ(Got.left, Want.Left) << Want.Id;
        EXPECT_EQ(Got.top, Want.Top) << Want.Id;
        EXPECT_EQ(Got.right - Got.left, Want.Width) << Want.Id;
        EXPECT_EQ(Got.bottom - Got.top, Want.Height) << Want.Id;
    }

    // Seen from inside the modal loop: shown, centred, the owner disabled.
    struct TSeen {
        bool Visible = false, OwnerEnabled = true;
        POINT Centre{}, OwnerCentre{};
    } Seen;
    // The checks run from inside the dialog's modal loop, the only time it is shown. The clicks at
    // the end close the dialog, and with it the loop.
    ASSERT_TRUE(Drive::OnNextLoop([&] {
        HWND Owner = GetWindow(Dialog, GW_OWNER);
        RECT Own{}, OwnerRect{};
        GetWindowRect(Dialog, &Own);
        GetWindowRect(Owner, &OwnerRect);
        Seen.Visible = IsWindowVisible(Dialog);
        Seen.OwnerEnabled = IsWindowEnabled(Owner);
        // Centres use integer halving, so each can be off by a pixel; the checks below allow 1.
        Seen.Centre = {(Own.left + Own.right) / 2, (Own.top + Own.bottom) / 2};
        Seen.OwnerCentre = {(OwnerRect.left + OwnerRect.right) / 2,
                            (OwnerRect.top + OwnerRect.bottom) / 2};
        Drive::Click(About.Control(IDC_EMAIL_BTN));
        Drive::Click(About.Control(IDC_OK_BTN));
    }));
    // Blocks inside the modal loop until the lambda's OK click closes the dialog.
    SendMessageA(Main(), WM_COMMAND, IDM_ABOUT, 0);

    EXPECT_TRUE(Seen.Visible);
    EXPECT_FALSE(Seen.OwnerEnabled);
    EXPECT_LE(std::abs(Seen.Centre.x - Seen.OwnerCentre.x), 1);
    EXPECT_LE(std::abs(Seen.Centre.y - Seen.OwnerCentre.y), 1);
    EXPECT_FALSE(IsWindowVisible(Dialog));
    // The owner is enabled again once the dialog has closed.
    EXPECT_TRUE(IsWindowEnabled(Main()));
    EXPECT_EQ(Drive::Text(Dialog), "About Quorvel");
    EXPECT_EQ(Drive::Text(About.Control(IDC_APPNAME_LBL)), "Application Name : Quorvel");
    EXPECT_EQ(Drive::Text(About.Control(IDC_VERSION_LBL)), "Version : 2.1.1.20");
    ASSERT_EQ(Desktop.Opened.size(), 1u);
    // The e-mail button opened exactly one mailto: link through the desktop.
    EXPECT_EQ(Desktop.Opened[0].rfind("mailto:", 0), 0u);
}

// Pictures for the build's artefacts and the README, when a folder is named.
TEST_F(MainWindowTest, Screenshots) {
    const char* Folder = std::getenv("QUORVEL_SCREENSHOT_DIR");
    // Skipped unless the variable names a folder; the pictures go there.
    if (!Folder)
        GTEST_SKIP() << "QUORVEL_SCREENSHOT_DIR not set";
    Services.Settings["SignTool"] = "C:\\Program Files\\Windows Kits\\10\\bin\\x64\\signtool.exe";
    Services.Settings["Certificate"] = "C:\\Keys\\Tandrel code signing.pfx";
    Services.Settings["Password"] = "secret";
    Services.ExistingFiles = {Services.Settings["SignTool"], Services.Settings["Certificate"]};
    Services.Tool = [](const std::string& CommandLine, std::string& Output) {
        // Every file succeeds except the one named Legacy, so the picture shows both outcomes.
        const bool Good = CommandLine.find("Legacy") == std::string::npos;
        Output += Good ? "Done Adding Additional Store\r\nSuccessfully signed: file\r\n"
                       : "SignTool Error: No certificates were found that met all the given "
                         "criteria.\r\n";
        return Good ? 0u : 1u;
    };
    Activate();
    for (const char* Name : {"C:\\Build\\Release\\Quorvel.exe", "C:\\Build\\Release\\Core.dll",
                             "C:\\Build\\Release\\Legacy.ocx", "C:\\Build\\Release\\Panel.cpl"})
        Desktop.FileAnswers.push_back(std::string(Name));
    for (int Index = 0; Index < 4; ++Index)
        Drive::Click(Ctl(IDC_ADD_BTN));
    // The batch starts, but only one pump follows before the picture is taken; the test does not
    // wait for the batch to end.
    Drive::Click(Ctl(IDC_SIGN_BTN));
    // Forces every control to repaint now, so the captured picture is current.
    RedrawWindow(Main(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    SaveWindowPicture(Main(), std::string(Folder) + "/main-window.png");

    const std::string AboutPath = std::string(Folder) + "/about-window.png";
    TAboutWindow& About = App->AboutWindow();
    // The About window is only shown inside its modal loop, so the picture is taken from there
    // before OK closes it.
    ASSERT_TRUE(Drive::OnNextLoop([&] {
        RedrawWindow(About.Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SaveWindowPicture(About.Handle(), AboutPath);
        Drive::Click(About.Control(IDC_OK_BTN));
    }));
    SendMessageA(Main(), WM_COMMAND, IDM_ABOUT, 0);
}

TEST(DialogFilterTest, BarsBecomeTheDialogsNulSeparatedPairs) {
    const struct {
        std::string Bars, Dialog;
    } Cases[] = {
        {"SignTool|signtool.exe", Nuls("SignTool\0signtool.exe\0\0")},
        {"X.509 Certificate|*.*", Nuls("X.509 Certificate\0*.*\0\0")},
        {"A|*.a;*.b;|B|*.c;", Nuls("A\0*.a;*.b;\0B\0*.c;\0\0")},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ToDialogFilter(Case.Bars), Case.Dialog) << Case.Bars;
}

TEST(DialogFilterTest, AMultipleChoiceBecomesFullPaths) {
    const struct {
        std::string Buffer;
        std::vector<std::string> Paths;
    } Cases[] = {
        // One file: its full path, as the single choice gives it.
        {Nuls("C:\\w\\a b.exe\0\0"), {"C:\\w\\a b.exe"}},
        {Nuls("C:\\w\0a.exe\0b.dll\0\0"), {"C:\\w\\a.exe", "C:\\w\\b.dll"}},
        {Nuls("C:\\\0a.exe\0b.dll\0\0"), {"C:\\a.exe", "C:\\b.dll"}},
        {Nuls("\0\0"), {}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(SplitOpenDialogChoice(Case.Buffer), Case.Paths) << Case.Buffer;
}

} // namespace
