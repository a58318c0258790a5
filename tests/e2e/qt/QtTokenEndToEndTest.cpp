// The built Linux program signing with a certificate whose key lives on a
// token, driven from outside as a user does: a SoftHSM2 token made for the
// test (SOFTHSM2_CONF in the test's folder, reached through p11-kit as any
// smart card is), its certificate chosen through the real arrow menu of the
// certificate group's "Browse" and the real picker, the PIN typed into the
// password field, and real PE files signed by thumbprint.
#include "tests/e2e/qt/XSession.h"

#include "core/AnsiText.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/RunProgram.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestPki.h"
#include "tests/signing/certstore/SoftHsmToken.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {
const std::string ToolFolder = "lib/quorvel/sdk/osslsigncode/bin";

class QtTokenEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string Missing = SessionMissing(); !Missing.empty())
            GTEST_SKIP() << Missing;
        if (!Files.PeMissing.empty())
            GTEST_SKIP() << Files.PeMissing;
        // scripts/test installs the token's tools: a missing one fails rather
        // than passing unnoticed as a skip.
        if (const std::string Missing = TSoftHsmToken::MissingPrerequisite(); !Missing.empty())
            FAIL() << Missing << " (install the packages of scripts/lib/common.sh)";
        for (const char* Folder : {"home", "config", "data", "state", "etc/xdg", "pki", "hsm"})
            fs::create_directories(Temp / Folder);
        Pki = std::make_unique<TTestPki>(Temp / "pki", "s3cr3t");
        Token = std::make_unique<TSoftHsmToken>(Temp / "hsm", "Quorvel E2E Token", "4711");
        Token->Import(Pki->Folder + "/signer.key", Pki->Folder + "/signer.crt", "01");
        // A key pair that cannot sign code: the picker never offers it.
        Token->Import(Pki->TsaKey, Pki->TsaCert, "02");
        Thumbprint = OpenSslThumbprint(Pki->Folder + "/signer.crt");
        for (const auto& [Name, From] : {std::pair{"app.exe", Files.Exe}, {"lib.dll", Files.Dll}})
            fs::copy_file(From, Temp / Name);
    }

    void TearDown() override {
        Main.reset();
        Program.reset();
    }

    // The built program as an archive unpacks it, its signing tool (with the
    // token lookup helper) beside it, where the start-up finds it.
    std::string Unpacked() {
        const std::string Root = Temp / "unpacked";
        fs::create_directories(Root + "/bin");
        fs::copy_file(std::string(QUORVEL_BUILD_DIR) + "/bin/quorvel", Root + "/bin/quorvel");
        fs::create_directories(fs::path(Root + "/" + ToolFolder));
        fs::copy(std::string(QUORVEL_BUILD_DIR) + "/" + ToolFolder, Root + "/" + ToolFolder,
                 fs::copy_options::recursive);
        return Root + "/bin/quorvel";
    }

    void Start(const std::string& Exe) {
        std::map<std::string, std::string> Env{{"HOME", Temp / "home"},
                                               {"XDG_CONFIG_HOME", Temp / "config"},
                                               {"XDG_DATA_HOME", Temp / "data"},
                                               {"XDG_STATE_HOME", Temp / "state"},
                                               {"XDG_CONFIG_DIRS", Temp / "etc/xdg"},
                                               {"SOFTHSM2_CONF", Token->Config},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"NO_AT_BRIDGE", "1"},
                                               {"LANG", "C.UTF-8"}};
        for (const char* Passed : {"DISPLAY", "XAUTHORITY", "PATH"})
            if (const char* Value = std::getenv(Passed))
                Env[Passed] = Value;
        Program =
            std::make_unique<TRunningProgram>(std::vector<std::string>{"unshare", "-n", Exe}, Env);
        const auto Window = WaitForWindow("^Quorvel v2\\.1\\.1\\.20$");
        ASSERT_TRUE(Window) << "the main window did not show";
        Main = std::make_unique<TMainWindowDriver>(*Window);
    }

    void ExpectBox(const std::string& Text) {
        const auto Box = WaitForWindow("^Quorvel$");
        ASSERT_TRUE(Box) << "no box captioned Quorvel for: " << Text;
        EXPECT_EQ(CopyBoxText(*Box), CopiedBoxText("Quorvel", Text));
        KeyIn(*Box, "Return");
        ASSERT_TRUE(WaitUntil([] { return !WindowShows("^Quorvel$"); }));
        Main->Settle();
    }

    bool Stored(const std::string& Text) const {
        return WaitUntil([&] {
            const std::string Hive = Temp / "config/quorvel/HKEY_CURRENT_USER.reg";
            return fs::exists(Hive) && ReadFileBytes(Hive).find(Text) != std::string::npos;
        });
    }

    // Selects the text of the control at X, Y and copies it; the log pane
    // and the read-only certificate field copy as any text field does.
    std::string CopyTextAt(int X, int Y) const {
        MarkClipboard();
        std::string Copied;
        WaitUntil([&] {
            Main->Click(X, Y);
            Main->Key("ctrl+a");
            Main->Key("ctrl+c");
            Copied = Clipboard();
            return Copied != ClipboardMark;
        });
        return Copied;
    }
    std::string PaneText() const { return CopyTextAt(508, 228); }
    std::string CertificateField() const { return CopyTextAt(164, 206); }

    // The password field's text replaced by Text, as typed.
    void TypePassword(const std::string& Text) {
        Main->ClickPassword();
        Main->Key("ctrl+a");
        Main->Key("BackSpace");
        Main->Type(Text);
    }

    // Opens the arrow of the certificate group's "Browse" and clicks the
    // menu's entry Item (0 "File…", 1 "Certificate store…").
    void ChooseFromArrowMenu(int Item) {
        Main->Settle();        // the start-up has run and the window takes input
        Main->Click(342, 204); // the arrow at the button's right edge
        // The menu is a window of its own without an X name (the newest
        // such), far lower than the screen's unnamed root window.
        std::optional<TXWindow> Menu;
        ASSERT_TRUE(WaitUntil([&] {
            Menu = WaitForWindow("^$");
            return Menu && Menu->Height < 80;
        })) << "the menu did not open";
        Xdo({"mousemove", "--sync", "--window", Menu->Id, std::to_string(Menu->Width / 2),
             std::to_string(Menu->Height * (2 * Item + 1) / 4), "click", "1"});
    }

    const TFixtureFiles Files = FixtureFiles();
    TTempFolder Temp;
    std::unique_ptr<TTestPki> Pki;
    std::unique_ptr<TSoftHsmToken> Token;
    std::string Thumbprint;
    std::unique_ptr<TRunningProgram> Program;
    std::unique_ptr<TMainWindowDriver> Main;
};

TEST_F(QtTokenEndToEnd, ChoosesTheTokensCertificateInThePickerAndSignsWithItsPin) {
    ASSERT_EQ(Thumbprint.size(), 40u);
    Start(Unpacked());

    ChooseFromArrowMenu(1);
    const auto Picker = WaitForWindow("^Certificate store$");
    ASSERT_TRUE(Picker) << "the picker did not show";
    // The one certificate that can sign, as its columns show it.
    const std::string Listed = CopyBoxText(*Picker);
    EXPECT_EQ(Listed.find("Subject\tIssuer\tValid until\tThumbprint\n"
                          "CN=Quorvel Test Signer\tCN=Quorvel Test CA\t"),
              0u)
        << Listed;
    EXPECT_NE(Listed.find("\t" + Thumbprint + "\n"), std::string::npos) << Listed;
    EXPECT_EQ(std::count(Listed.begin(), Listed.end(), '\n'), 2) << Listed;
    SaveScreenshot(*Picker, "linux-certificate-picker.png");
    KeyIn(*Picker, "Return");
    ASSERT_TRUE(WaitUntil([] { return !WindowShows("^Certificate store$"); }));
    ASSERT_TRUE(Stored("\"CertThumbprint\"=\"" + Thumbprint + "\""));
    EXPECT_TRUE(Stored("\"CertSource\"=\"1\""));
    Main->Settle();
    EXPECT_EQ(CertificateField(), "CN=Quorvel Test Signer [" + Thumbprint + "]");

    for (const char* Name : {"app.exe", "lib.dll"}) {
        Main->ClickAdd();
        ASSERT_TRUE(ChooseFile(Temp / Name)) << Name;
        Main->Settle();
    }
    Main->ClickTimestamping(); // no timestamp server here

    // A wrong PIN: the token refuses it once, the other file is not tried
    // with it, and nothing reads as signed.
    TypePassword("0000");
    Main->ClickSign();
    ExpectBox("0 files signed\n0 warnings\n2 files failed");
    const std::string Refused = PaneText();
    EXPECT_NE(Refused.find("The token's PIN is not correct."), std::string::npos) << Refused;
    const std::string Skipped = "\nNot signed: the token refused the PIN";
    EXPECT_NE(Refused.find(">> " + std::string(Temp / "lib.dll") + Skipped), std::string::npos)
        << Refused;
    EXPECT_EQ(LowerCaseAZ(Refused).find("success"), std::string::npos) << Refused;
    EXPECT_TRUE(ReadFileBytes(Temp / "app.exe") == ReadFileBytes(Files.Exe));
    EXPECT_TRUE(ReadFileBytes(Temp / "lib.dll") == ReadFileBytes(Files.Dll));

    // The right PIN signs both; each verifies against the test CA.
    TypePassword(Token->Pin);
    Main->ClickSign();
    ExpectBox("2 files signed\n0 warnings\n0 files failed");
    for (const char* Name : {"app.exe", "lib.dll"}) {
        const TProgramRun Check =
            RunProgram({"osslsigncode", "verify", "-CAfile", Pki->CaCert, "-in", Temp / Name});
        EXPECT_EQ(Check.ExitStatus, 0) << Name << "\n" << Check.Output;
        EXPECT_NE(Check.Output.find("Subject: /CN=Quorvel Test Signer"), std::string::npos)
            << Check.Output;
    }

    // The token taken away: the check before the batch stops it.
    Token->Remove();
    Main->ClickSign();
    ExpectBox("Certificate not found !");

    Main->Key("alt+f");
    Xdo({"key", "q"});
    EXPECT_EQ(Program->WaitForExit(), 0);
    Program.reset();
    // Portable use: the choice went into settings.ini; the PIN, never
    // remembered, did not.
    const std::string Ini = ReadFileBytes(Temp / "unpacked/bin/settings.ini");
    EXPECT_NE(Ini.find("CertSource=1"), std::string::npos) << Ini;
    EXPECT_NE(Ini.find("CertThumbprint=" + Thumbprint), std::string::npos) << Ini;
    EXPECT_EQ(Ini.find(Token->Pin), std::string::npos) << Ini;
}
} // namespace

int main(int argc, char** argv) {
    // The test's own X client, for the screenshots.
    QGuiApplication App(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
