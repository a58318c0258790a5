// The shipped Quorvel.exe as a user meets it, driven from outside its process:
// the real message boxes, the real file-open dialog, the real shell. Only the
// signing tool (a stand-in that answers as signtool does) and the update
// service (a local server) are the test's own.
#include "tests/e2e/win32/ShippedFixture.h"
#include "tests/e2e/win32/UpdateServer.h"
#include "tests/signing/certstore/WineMyStore.h"
#include "tests/ui/win32/WinSandbox.h"
#include "tests/ui/win32/WindowPicture.h"

#include "ui/win32/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace Driver;

namespace {

constexpr int Pending = 0, Signed = 1, Failed = 2;
const char* const Title = "Quorvel";

class ShippedProgramTest : public TShippedFixture {
protected:
    ShippedProgramTest() : TShippedFixture("C:\\quorvel-e2e") {}
    void SetUp() override {
        TShippedFixture::SetUp();
        for (const char* Name : {"good.exe", "bad.dll", "nul.ocx"})
            Sandbox::WriteAll(Work / Name, "MZ");
        // The shell's web pages and documents go to a recorder instead of a browser.
        Sandbox::WriteRegText(HKEY_CURRENT_USER, "Software\\Wine\\WineBrowser", "Browsers",
                              FromEnvironment("QUORVEL_E2E_BROWSER"));
        // A fresh Wine prefix opens no .log file (Windows gives it to Notepad):
        // here the shell hands it to the same recorder, through winebrowser.
        Sandbox::WriteRegText(HKEY_LOCAL_MACHINE, "Software\\Classes\\.log", "", "QuorvelE2eLog");
        Sandbox::WriteRegText(HKEY_LOCAL_MACHINE,
                              "Software\\Classes\\QuorvelE2eLog\\shell\\open\\command", "",
                              "winebrowser \"%1\"");
        fs::remove(Opened());
    }
    void InstallTool() { TShippedFixture::InstallTool("QUORVEL_FAKE_SIGNTOOL"); }
    static fs::path Opened() { return FromEnvironment("QUORVEL_E2E_OPENED"); }
    static std::string OpenedText() { return Sandbox::ReadAll(Opened()); }

    // Closes the program as the close box does and waits for its end.
    void Close() {
        PostMessageA(Main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(Program->WaitEnd());
        EXPECT_EQ(Program->ExitCode(), 0u);
        Program.reset();
    }

    // The next message box: checks its caption and text, presses OK and
    // waits until it is gone; the program must still be running then.
    void ExpectBox(const std::string& Text, const std::string& Picture = "") {
        const auto Box = WaitMessageBox(Program->Id());
        ASSERT_TRUE(Box) << "no message box for: " << Text
                         << (Program->Ended() ? "; the program has ended with code " +
                                                    std::to_string(Program->ExitCode())
                                              : std::string());
        EXPECT_EQ(Box->Caption, Title);
        EXPECT_EQ(Box->Text, Text);
        if (!Picture.empty())
            TakePicture(Box->Window, Picture);
        Press(*Box, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Box->Window); }));
        EXPECT_FALSE(Program->Ended());
    }
    void TakePicture(HWND Window, const std::string& Name) {
        const char* Folder = std::getenv("QUORVEL_SCREENSHOT_DIR");
        if (!Folder)
            return;
        // Drawn before it is taken: the picture shows what the user sees.
        Send(Window, WM_NULL, 0, 0);
        RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Send(Window, WM_NULL, 0, 0);
        SaveWindowPicture(Window, std::string(Folder) + "\\" + Name + ".png");
    }
    void Choose(int Button, const fs::path& Path) {
        Click(Ctl(Button));
        ASSERT_TRUE(ChooseFile(Program->Id(), Path.string())) << Path << "\n"
                                                              << Describe(Program->Id());
    }
    // The pane once the batch wrote its last line.
    std::string PaneText() const { return Text(Ctl(IDC_MEMO1)); }
};

TEST_F(ShippedProgramTest, WithoutAToolItOffersTheDownloadAndEachCheckSaysWhatIsMissing) {
    StartProgram(Installed / "Quorvel.exe");
    // Shown by the start-up, which runs once the window is active.
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(Ctl(IDC_DOWNLOADSDK_LBL)) != FALSE; }));
    EXPECT_EQ(Text(Ctl(IDC_DOWNLOADSDK_LBL)), "Download");
    EXPECT_EQ(Text(Ctl(IDC_SIGNTOOL_TXT)), "");

    Click(Ctl(IDC_SIGN_BTN));
    ExpectBox("SignTool not found !");

    InstallTool();
    Choose(IDC_BROWSESIGN_BTN, Tool);
    EXPECT_EQ(Text(Ctl(IDC_SIGNTOOL_TXT)), Tool.string());
    Click(Ctl(IDC_SIGN_BTN));
    ExpectBox("Certificate not found !");

    Choose(IDC_BROWSECERT_BTN, Work / "cert.pfx");
    Click(Ctl(IDC_SIGN_BTN));
    ExpectBox("No file to sign !");
    Close();
}

TEST_F(ShippedProgramTest, SignsABatchRowByRowAndKeepsTheListForTheNextStart) {
    InstallTool();
    StartProgram(Installed / "Quorvel.exe");
    EXPECT_TRUE(WaitUntil([&] { return Text(Ctl(IDC_SIGNTOOL_TXT)) == Tool.string(); }));
    EXPECT_FALSE(IsWindowVisible(Ctl(IDC_DOWNLOADSDK_LBL)));
    Choose(IDC_BROWSECERT_BTN, Work / "cert.pfx");
    // The Add dialog never offers the certificate chosen last: Enter would put
    // it into the list. It starts in that folder with an empty name.
    Click(Ctl(IDC_ADD_BTN));
    const HWND Dialog = WaitTopWindow(Program->Id(), IsFileDialog, 30s);
    ASSERT_NE(Dialog, nullptr);
    EXPECT_EQ(Text(FileNameField(Dialog)), "");
    Click(GetDlgItem(Dialog, IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Dialog); }));
    const std::string Good = (Work / "good.exe").string(), Bad = (Work / "bad.dll").string(),
                      Nul = (Work / "nul.ocx").string();
    for (const auto& File : {Good, Bad, Nul})
        Choose(IDC_ADD_BTN, File);
    EXPECT_EQ(ListRows(), (std::vector<TRow>{{Good, Pending}, {Bad, Pending}, {Nul, Pending}}));

    Click(Ctl(IDC_SIGN_BTN));
    ExpectBox("2 files signed\n\r0 warnings\n\r1 files failed", "summary-box");
    EXPECT_EQ(ListRows(), (std::vector<TRow>{{Good, Signed}, {Bad, Failed}, {Nul, Signed}}));
    const std::string Pane = PaneText();
    EXPECT_NE(Pane.find(">> " + Good + "\r\nDone Adding Additional Store\r\nSuccessfully signed: " +
                        Good + "\r\n"),
              std::string::npos)
        << Pane;
    EXPECT_NE(Pane.find(">> " + Bad +
                        "\r\nDone Adding Additional Store\r\n"
                        "SignTool Error: An unexpected internal error has occurred."),
              std::string::npos)
        << Pane;
    // The tool's output goes on past a NUL byte, shown as "\0".
    EXPECT_NE(Pane.find("Signer\\0details\r\nSuccessfully signed: " + Nul), std::string::npos)
        << Pane;
    TakePicture(Main, "main-after-batch");

    // A double click signs that row alone.
    DoubleClickRow(Program->Handle(), Ctl(IDC_LST), 1);
    ExpectBox("0 files signed\n\r0 warnings\n\r1 files failed");
    DoubleClickRow(Program->Handle(), Ctl(IDC_LST), 0);
    ExpectBox("1 files signed\n\r0 warnings\n\r0 files failed");
    EXPECT_EQ(ListRows()[0].Image, Signed);
    Close();

    // Installed: the list (pending again) and the settings come back.
    StartProgram(Installed / "Quorvel.exe");
    EXPECT_EQ(ListRows(), (std::vector<TRow>{{Good, Pending}, {Bad, Pending}, {Nul, Pending}}));
    EXPECT_EQ(Text(Ctl(IDC_CERTIFPATH_TXT)), (Work / "cert.pfx").string());

    SelectRow(Program->Handle(), Ctl(IDC_LST), 1);
    Click(Ctl(IDC_REMOVE_BTN));
    ASSERT_TRUE(WaitUntil([&] { return ListRows().size() == 2; }));
    EXPECT_EQ(ListRows(), (std::vector<TRow>{{Good, Pending}, {Nul, Pending}}));
    Click(Ctl(IDC_IGNORE_BTN));
    ASSERT_TRUE(WaitUntil([&] { return ListRows().empty(); }));
    Close();
}

TEST_F(ShippedProgramTest, AboutOpensAndClosesAndOpenLogOpensTheLog) {
    StartProgram(Installed / "Quorvel.exe");
    Menu(Main, IDM_ABOUT);
    const HWND About = WaitTopWindow(
        Program->Id(), [](HWND Window) { return ClassOf(Window) == "QuorvelAboutWindow"; });
    ASSERT_NE(About, nullptr);
    EXPECT_EQ(Caption(About), "About Quorvel");
    EXPECT_EQ(Text(GetDlgItem(About, IDC_APPNAME_LBL)), "Application Name : Quorvel");
    EXPECT_FALSE(IsWindowEnabled(Main)); // modal
    Click(GetDlgItem(About, IDC_OK_BTN));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(About) || !IsWindow(About); }));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(Main) != FALSE; }));

    Menu(Main, IDM_OPENLOG);
    ASSERT_TRUE(
        WaitUntil([&] { return OpenedText().find("Quorvel.log") != std::string::npos; }, 20s))
        << OpenedText() << "\n"
        << Describe(Program->Id()) << AllCaptions()
        << (IsMessageBox(GetForegroundWindow()) ? Text(GetDlgItem(GetForegroundWindow(), 0xFFFF))
                                                : std::string());
    EXPECT_FALSE(Program->Ended());
    Close();
}

TEST_F(ShippedProgramTest, ChecksForAnUpdateAgainstTheService) {
    if (std::getenv("QUORVEL_E2E_NO_PRIVATE_NETWORK"))
        GTEST_SKIP() << "no private network to map the update service's host name";
    TUpdateServer Server(80);
    Server.Answer("2.1.1.20"); // this very version: the automatic check at start stays quiet
    StartProgram(Installed / "Quorvel.exe");
    ASSERT_TRUE(WaitUntil([&] { return !Server.Requests().empty(); }));

    // The item does nothing while a check (the automatic one) is under way:
    // clicked again, as a user would, until a box answers.
    const auto CheckForUpdate = [&] {
        std::optional<TBox> Box;
        WaitUntil([&] {
            Menu(Main, IDM_CHECKFORUPDATE);
            const HWND Shown = WaitTopWindow(Program->Id(), IsMessageBox, 5s);
            if (Shown)
                Box = TBox{Shown, Caption(Shown), Text(GetDlgItem(Shown, MessageBoxTextId))};
            return Shown != nullptr;
        });
        return Box;
    };
    auto Box = CheckForUpdate();
    ASSERT_TRUE(Box);
    EXPECT_EQ(Box->Caption, Title);
    EXPECT_EQ(Box->Text, "Quorvel  is already up to date.");
    Press(*Box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Box->Window); }));

    Server.Answer("2.1.1.21");
    Box = CheckForUpdate();
    ASSERT_TRUE(Box);
    EXPECT_EQ(Box->Caption, "Question");
    EXPECT_EQ(Box->Text,
              "A new version of Quorvel  is available. Do you want to download update now ?");
    EXPECT_TRUE(Box->HasButton(IDYES));
    EXPECT_TRUE(Box->HasButton(IDNO));
    Press(*Box, IDYES);
    ASSERT_TRUE(WaitUntil([&] {
        return OpenedText().find("tandrel.example") != std::string::npos;
    })) << OpenedText();
    EXPECT_NE(OpenedText().find("https://www.tandrel.example"), std::string::npos);
    EXPECT_FALSE(Program->Ended());
    Close();
}

TEST_F(ShippedProgramTest, AFileListThatCannotBeSavedShowsTheErrorBoxAndKeepsTheWindow) {
    StartProgram(Installed / "Quorvel.exe");
    Choose(IDC_ADD_BTN, Work / "good.exe");
    // A folder where the close saves the list: the save fails for real.
    const fs::path Blocker = Sandbox::DataFolder() / "Quorvel.db";
    std::error_code Ignored;
    fs::remove(Blocker, Ignored);
    fs::create_directories(Blocker / "in the way");
    PostMessageA(Main, WM_CLOSE, 0, 0);
    const auto Box = WaitMessageBox(Program->Id());
    ASSERT_TRUE(Box) << Describe(Program->Id());
    EXPECT_EQ(Box->Caption, Title);
    EXPECT_NE(Box->Text.find("Quorvel.db"), std::string::npos) << Box->Text;
    TakePicture(Box->Window, "error-box");
    Press(*Box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Box->Window); }));
    // The window stays, and closes once the list can be saved.
    EXPECT_FALSE(Program->Ended());
    EXPECT_TRUE(IsWindowVisible(Main));
    fs::remove_all(Blocker);
    Close();
    EXPECT_EQ(Sandbox::ReadAll(Blocker), (Work / "good.exe").string() + "\r\n");
}

TEST_F(ShippedProgramTest, APortableCopyWritesSettingsBesideItselfAndLeavesNothingElse) {
    Sandbox::DeleteKeyTree(HKEY_LOCAL_MACHINE, EntryKey);
    const fs::path Portable = Root / "Portable";
    fs::create_directories(Portable);
    fs::copy_file(Installed / "Quorvel.exe", Portable / "Quorvel.exe");
    StartProgram(Portable / "Quorvel.exe");
    Choose(IDC_BROWSECERT_BTN, Work / "cert.pfx");
    Close();

    const std::string Settings = Sandbox::ReadAll(Portable / "settings.ini");
    EXPECT_NE(Settings.find("Certificate=" + (Work / "cert.pfx").string()), std::string::npos)
        << Settings;
    EXPECT_FALSE(Sandbox::KeyExists(HKEY_CURRENT_USER, Sandbox::ProductKey));
    EXPECT_FALSE(Sandbox::RegText(HKEY_CURRENT_USER, Sandbox::MakerKey, "Quorvel"));
    EXPECT_FALSE(fs::exists(Sandbox::DataFolder()));

    // The next start reads them back.
    StartProgram(Portable / "Quorvel.exe");
    EXPECT_EQ(Text(Ctl(IDC_CERTIFPATH_TXT)), (Work / "cert.pfx").string());
    Close();
    EXPECT_FALSE(fs::exists(Sandbox::DataFolder()));
}

// The certificate of the user's store: chosen through the "Browse" split
// button's menu and the picker, stored, handed to the tool by thumbprint
// alone, and checked for before each batch. The test's certificate goes into
// the prefix's "MY" store with its key, as a user's token software puts it.
class StoreCertificateTest : public ShippedProgramTest {
protected:
    void SetUp() override {
        ShippedProgramTest::SetUp();
        const fs::path Pki = FromEnvironment("QUORVEL_STORE_PKI");
        Pfx = Sandbox::ReadAll(Pki / "signer.pfx");
        Thumb = Sandbox::ReadAll(Pki / "signer.sha1");
        for (char& C : Thumb)
            C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
        ASSERT_EQ(Thumb.size(), 40u);
        ASSERT_FALSE(Pfx.empty());
        WineMyStore::DeleteFromMy(Thumb);
        // What the fake tool was handed, one line per run (Quorvel's
        // children inherit its environment, and it this one).
        SetEnvironmentVariableA("QUORVEL_FAKE_SIGNTOOL_CALLS", Calls.string().c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableA("QUORVEL_FAKE_SIGNTOOL_CALLS", nullptr);
        if (!Thumb.empty())
            WineMyStore::DeleteFromMy(Thumb);
        ShippedProgramTest::TearDown();
    }

    // Drops the "Browse" menu as a user does, by the split button's arrow or
    // by Alt+Down on the button, takes its first ("File…") or last
    // ("Certificate store…") item with Home or End and Enter, and returns
    // the window that item opens, as Opens tells it. Right after a dialog has
    // closed, the window's activation may still be on its way and closes a
    // menu that drops meanwhile (the keys, sent to the menu, then go nowhere):
    // the user then drops it again.
    HWND ChooseFromBrowseMenu(bool Store, bool ByKeyboard, const std::function<bool(HWND)>& Opens) {
        const HWND Button = Ctl(IDC_BROWSECERT_BTN);
        HWND Opened = nullptr;
        WaitUntil([&] {
            if (ByKeyboard)
                PostMessageA(Button, WM_SYSKEYDOWN, VK_DOWN, static_cast<LPARAM>(0x20000001u));
            else
                PressSplitArrow(Button);
            if (const HWND Menu = WaitTopWindow(Program->Id(), IsPopupMenu, 5s)) {
                if (Store)
                    TakePicture(Menu, "certificate-menu");
                PressKey(Menu, Store ? VK_END : VK_HOME);
                PressKey(Menu, VK_RETURN);
            }
            Opened = WaitTopWindow(Program->Id(), Opens, 5s);
            return Opened != nullptr || Program->Ended();
        });
        EXPECT_NE(Opened, nullptr) << "nothing opened from the menu\n" << Describe(Program->Id());
        return Opened;
    }
    // Opens the picker through the menu.
    HWND OpenPicker(bool ByKeyboard = false) {
        return ChooseFromBrowseMenu(true, ByKeyboard, [](HWND Window) {
            return ClassOf(Window) == "QuorvelCertPickerWindow";
        });
    }
    // The row of the test's certificate in the picker's list, -1 when absent.
    int SignerRow(HWND List) {
        const int Count = static_cast<int>(Send(List, LVM_GETITEMCOUNT, 0, 0));
        for (int Row = 0; Row < Count; ++Row)
            if (CellText(Program->Handle(), List, Row, 3) == Thumb)
                return Row;
        return -1;
    }
    void ClosePicker(HWND Picker, WPARAM Key) {
        PressKey(GetDlgItem(Picker, IDC_PICKER_LST), Key);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Picker); }));
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(Main) != FALSE; }));
    }
    std::optional<std::string> Stored(const char* Name) {
        return Sandbox::RegText(HKEY_CURRENT_USER, Sandbox::ProductKey, Name);
    }

    std::string Pfx, Thumb;
    const fs::path Calls = Root / "signtool-calls.txt";
};

TEST_F(StoreCertificateTest, ChoosesItFromThePickerAndSignsByThumbprintUntilItIsGone) {
    InstallTool();
    StartProgram(Installed / "Quorvel.exe");
    EXPECT_TRUE(WaitUntil([&] { return Text(Ctl(IDC_SIGNTOOL_TXT)) == Tool.string(); }));
    Choose(IDC_ADD_BTN, Work / "good.exe");

    // Nothing to offer: a box says so rather than an empty picker.
    ChooseFromBrowseMenu(true, false, IsMessageBox);
    ExpectBox("No code-signing certificate with a private key was found in the certificate "
              "store !");

    ASSERT_TRUE(WineMyStore::ImportIntoMy(Pfx, L"Wine-Pass1")) << GetLastError();
    HWND Picker = OpenPicker();
    ASSERT_NE(Picker, nullptr);
    EXPECT_EQ(Caption(Picker), "Certificate store");
    EXPECT_FALSE(IsWindowEnabled(Main)); // modal
    HWND List = GetDlgItem(Picker, IDC_PICKER_LST);
    EXPECT_EQ(ColumnTitles(Program->Handle(), List),
              (std::vector<std::string>{"Subject", "Issuer", "Valid until", "Thumbprint"}));
    int Row = SignerRow(List);
    ASSERT_GE(Row, 0) << "the imported certificate is not listed";
    const std::string Subject = CellText(Program->Handle(), List, Row, 0);
    EXPECT_NE(Subject.find("CN=Quorvel Wine Signer"), std::string::npos) << Subject;
    EXPECT_EQ(CellText(Program->Handle(), List, Row, 1), Subject) << "self-signed";
    EXPECT_EQ(CellText(Program->Handle(), List, Row, 2).size(), 10u); // YYYY-MM-DD
    TakePicture(Picker, "certificate-picker");
    // Esc changes nothing.
    ClosePicker(Picker, VK_ESCAPE);
    EXPECT_EQ(Text(Ctl(IDC_CERTIFPATH_TXT)), "");
    EXPECT_FALSE(Stored("CertSource"));

    // Enter takes the selected row.
    Picker = OpenPicker();
    ASSERT_NE(Picker, nullptr);
    List = GetDlgItem(Picker, IDC_PICKER_LST);
    Row = SignerRow(List);
    ASSERT_GE(Row, 0);
    SelectRow(Program->Handle(), List, Row);
    ClosePicker(Picker, VK_RETURN);
    const std::string Shown = Subject + " [" + Thumb + "]";
    EXPECT_EQ(Text(Ctl(IDC_CERTIFPATH_TXT)), Shown);
    EXPECT_EQ(Stored("CertSource"), "1");
    EXPECT_EQ(Stored("CertThumbprint"), Thumb);
    TakePicture(Main, "main-store-certificate");

    // The tool gets the thumbprint and neither a file nor a password.
    const std::string Server = Text(Ctl(IDC_TIMESTAMP_TXT));
    Click(Ctl(IDC_SIGN_BTN));
    ExpectBox("1 files signed\n\r0 warnings\n\r0 files failed");
    const std::string Good = (Work / "good.exe").string();
    EXPECT_EQ(Sandbox::ReadAll(Calls), "\"" + Tool.string() + "\" sign /fd SHA256 /sha1 " + Thumb +
                                           " /tr " + Server + " /td SHA256 \"" + Good + "\"\n");
    Close();

    // The next start shows the stored choice; a double click chooses too.
    StartProgram(Installed / "Quorvel.exe");
    EXPECT_EQ(Text(Ctl(IDC_CERTIFPATH_TXT)), Shown);
    Picker = OpenPicker(true);
    ASSERT_NE(Picker, nullptr);
    List = GetDlgItem(Picker, IDC_PICKER_LST);
    Row = SignerRow(List);
    ASSERT_GE(Row, 0);
    DoubleClickRow(Program->Handle(), List, Row);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Picker); }));
    EXPECT_EQ(Text(Ctl(IDC_CERTIFPATH_TXT)), Shown);

    // Gone from the store: the batch does not start, and says so as for a
    // missing file.
    ASSERT_EQ(WineMyStore::DeleteFromMy(Thumb), 1);
    Click(Ctl(IDC_SIGN_BTN));
    ExpectBox("Certificate not found !");
    const std::string CallsSoFar = Sandbox::ReadAll(Calls);
    EXPECT_EQ(std::count(CallsSoFar.begin(), CallsSoFar.end(), '\n'), 1) << CallsSoFar;

    // "File…" goes back to a .pfx file, and the next batch runs with it.
    ChooseFromBrowseMenu(false, true, IsFileDialog);
    ASSERT_TRUE(ChooseFile(Program->Id(), (Work / "cert.pfx").string())) << Describe(Program->Id());
    EXPECT_EQ(Text(Ctl(IDC_CERTIFPATH_TXT)), (Work / "cert.pfx").string());
    EXPECT_EQ(Stored("CertSource"), "0");
    Click(Ctl(IDC_SIGN_BTN));
    ExpectBox("1 files signed\n\r0 warnings\n\r0 files failed");
    const std::string AllCalls = Sandbox::ReadAll(Calls);
    EXPECT_NE(AllCalls.find(" /f \"" + (Work / "cert.pfx").string() + "\" /p  /tr "),
              std::string::npos)
        << AllCalls;
    Close();
}

} // namespace
