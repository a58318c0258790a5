// The built Linux program as a user drives it: the binary as it ships, on an
// X display (Xvfb) with the real message boxes and file dialogs, driven from
// outside with xdotool and read back through the clipboard. Each run is in a
// network namespace of its own (its update check stays inside) and in the
// test's own XDG folders, machine hive folder included.
#include "tests/e2e/qt/XSession.h"

#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/RunProgram.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestPki.h"
#include "tests/ui/qt/HeldSignTool.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {
const std::string Tool = "lib/quorvel/sdk/osslsigncode/bin/signtool";

bool Contains(const std::string& Path, const std::string& Text) {
    return fs::exists(Path) && ReadFileBytes(Path).find(Text) != std::string::npos;
}

std::size_t Count(const std::string& Text, const std::string& Part) {
    std::size_t Found = 0;
    for (auto At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
        ++Found;
    return Found;
}

class QtEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string Missing = SessionMissing(); !Missing.empty())
            GTEST_SKIP() << Missing;
        if (!Files.PeMissing.empty())
            GTEST_SKIP() << Files.PeMissing;
        for (const char* Folder : {"home", "config", "data", "state", "etc/xdg", "empty-path"})
            fs::create_directories(Temp / Folder);
        fs::create_directories(Temp / "pki");
        Pki = std::make_unique<TTestPki>(Temp / "pki", "s3cr3t");
        for (const auto& [Name, From] : {std::pair{"app.exe", Files.Exe}, {"lib.dll", Files.Dll}})
            fs::copy_file(From, Temp / Name);
        WriteFileBytes(Temp / "broken.exe", "MZ but not an image");
    }

    void TearDown() override {
        Main.reset();
        Program.reset();
    }

    // A copy of the built program as an archive unpacks it, with or without
    // its signing tool beside it.
    std::string Unpacked(bool WithTool) {
        const std::string Root = Temp / "unpacked";
        fs::create_directories(Root + "/bin");
        fs::copy_file(std::string(QUORVEL_BUILD_DIR) + "/bin/quorvel", Root + "/bin/quorvel",
                      fs::copy_options::overwrite_existing);
        if (WithTool) {
            fs::create_directories(fs::path(Root + "/" + Tool).parent_path());
            fs::copy_file(std::string(QUORVEL_BUILD_DIR) + "/" + Tool, Root + "/" + Tool,
                          fs::copy_options::overwrite_existing);
        }
        return Root + "/bin/quorvel";
    }

    // cmake --install of the build, staged with DESTDIR into the test's
    // folder: the program under usr/local, the machine hive in etc/xdg.
    std::string Installed() {
        const TProgramRun Install =
            RunProgram({"env", "DESTDIR=" + Temp.Path(), QUORVEL_CMAKE_COMMAND, "--install",
                        QUORVEL_BUILD_DIR, "--prefix", "/usr/local"});
        EXPECT_EQ(Install.ExitStatus, 0) << Install.Output;
        return Temp / "usr/local/bin/quorvel";
    }

    // Starts the program and waits for its main window's caption, set by
    // the start-up sequence.
    void Start(const std::string& Exe, const std::string& Path = std::getenv("PATH")) {
        std::map<std::string, std::string> Env{{"HOME", Temp / "home"},
                                               {"XDG_CONFIG_HOME", Temp / "config"},
                                               {"XDG_DATA_HOME", Temp / "data"},
                                               {"XDG_STATE_HOME", Temp / "state"},
                                               {"XDG_CONFIG_DIRS", Temp / "etc/xdg"},
                                               {"PATH", Path},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"NO_AT_BRIDGE", "1"},
                                               {"LANG", "C.UTF-8"}};
        for (const char* Passed :
             {"DISPLAY", "XAUTHORITY", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* Value = std::getenv(Passed))
                Env[Passed] = Value;
        Program =
            std::make_unique<TRunningProgram>(std::vector<std::string>{"unshare", "-n", Exe}, Env);
        const auto Window = WaitForWindow("^Quorvel v2\\.1\\.1\\.20$");
        ASSERT_TRUE(Window) << "the main window did not show";
        Main = std::make_unique<TMainWindowDriver>(*Window);
    }

    // Waits for the program's message box, checks its caption and text as
    // the clipboard copy shows them, and presses OK.
    void ExpectBox(const std::string& Text, const char* Screenshot = nullptr) {
        const auto Box = WaitForWindow("^Quorvel$");
        ASSERT_TRUE(Box) << "no box captioned Quorvel for: " << Text;
        EXPECT_EQ(CopyBoxText(*Box), CopiedBoxText("Quorvel", Text));
        if (Screenshot)
            SaveScreenshot(Main->Window(), Screenshot);
        KeyIn(*Box, "Return");
        ASSERT_TRUE(WaitUntil([] { return !WindowShows("^Quorvel$"); }));
        Main->Settle();
    }

    void Choose(void (TMainWindowDriver::*Browse)() const, const std::string& Path) {
        (Main.get()->*Browse)();
        ASSERT_TRUE(ChooseFile(Path)) << Path;
        Main->Settle();
    }

    // "&File", "&Quit", from the keyboard; the program must end well.
    void Quit() {
        Main->Key("alt+f");
        Xdo({"key", "q"});
        EXPECT_EQ(Program->WaitForExit(), 0);
        Program.reset();
        Main.reset();
    }

    // Waits until the settings store holds Text: a user's change has been
    // handled, so the window takes input again.
    bool Stored(const std::string& Text) const {
        return WaitUntil(
            [&] { return Contains(Temp / "config/quorvel/HKEY_CURRENT_USER.reg", Text); });
    }

    // The certificate and its remembered password, each waited for.
    void EnterCertificate() {
        Choose(&TMainWindowDriver::ClickBrowseCertificate, Pki->SignerPfx);
        ASSERT_TRUE(Stored("\"Certificate\"=\"" + Pki->SignerPfx + "\""));
        Main->ClickRememberPassword();
        Main->ClickPassword();
        Main->Type("s3cr3t");
        ASSERT_TRUE(Stored("\"Password\"=\"s3cr3t\""));
    }

    // "Add" once, choosing every path in the one dialog as a user types
    // several quoted names into its name field.
    void AddSeveral(const std::vector<std::string>& Paths) {
        Main->ClickAdd();
        const auto Dialog = WaitForWindow("^Open$");
        ASSERT_TRUE(Dialog);
        std::string Names;
        for (const std::string& Path : Paths)
            Names += "\"" + Path + "\" ";
        KeyIn(*Dialog, "ctrl+a");
        Xdo({"type", "--delay", "5", Names});
        KeyIn(*Dialog, "Return");
        ASSERT_TRUE(WaitUntil([] { return !WindowShows("^Open$"); }));
        Main->Settle();
    }

    // The held tool as the signing tool, a certificate, and empty files of
    // these names in Temp/batch added in one "Add"; their paths.
    std::vector<std::string> PrepareHeldBatch(const THeldSignTool& Held,
                                              const std::vector<std::string>& Names) {
        Choose(&TMainWindowDriver::ClickBrowseSignTool, Held.Tool);
        EXPECT_TRUE(Stored("\"SignTool\"=\"" + Held.Tool + "\""));
        EnterCertificate();
        fs::create_directories(Temp / "batch");
        std::vector<std::string> Paths;
        for (const std::string& Name : Names) {
            Paths.push_back((fs::path(Temp / "batch") / Name).string());
            WriteFileBytes(Paths.back(), "");
        }
        if (!Paths.empty())
            AddSeveral(Paths);
        return Paths;
    }

    // The log pane's text, as Settle copied it last.
    static std::string CopiedPane() {
        return RunProgram({"xclip", "-o", "-selection", "clipboard"}).Output;
    }

    // The File menu's entries from the keyboard: the menu opens on its
    // first entry, "Sign up to 1 files at once".
    void FileMenu(const std::vector<std::string>& Keys) {
        Main->Key("alt+f");
        for (const std::string& Key : Keys)
            Xdo({"key", Key});
    }

    // Drags Paths from a program offering them, as a file manager does, onto
    // the middle of the file list and lets go there: once the list has said
    // it takes a copy when Taken, else after moving over it. What the drag
    // source saw: "copy" or "refused"; the window has handled the drop.
    std::string DragOntoList(const std::vector<std::string>& Paths, bool Taken) {
        const std::string Accepted = Temp / "drag-accepted", Result = Temp / "drag-result";
        fs::remove(Accepted);
        fs::remove(Result);
        std::vector<std::string> Argv{QUORVEL_DRAG_SOURCE};
        Argv.insert(Argv.end(), Paths.begin(), Paths.end());
        std::map<std::string, std::string> Env{{"HOME", Temp / "home"},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"NO_AT_BRIDGE", "1"},
                                               {"QUORVEL_DRAG_ACCEPTED", Accepted},
                                               {"QUORVEL_DRAG_RESULT", Result}};
        for (const char* Passed : {"DISPLAY", "XAUTHORITY", "PATH"})
            if (const char* Value = std::getenv(Passed))
                Env[Passed] = Value;
        // Ended when it goes out of scope: it serves the dropped data until then.
        const TRunningProgram Source(Argv, Env);
        const auto Window = WaitForWindow("^Quorvel drag source$");
        if (!Window)
            return "no drag source";
        Xdo({"mousemove", "--sync", "--window", Window->Id, "80", "40"});
        Xdo({"mousedown", "1"});
        // To the list's middle in steps, as a hand moves.
        const TXWindow& Target = Main->Window();
        const int ToX = 201, ToY = Target.Height - 514 + 380;
        for (int Step = 1; Step <= 8; ++Step) {
            const int X = Window->Left + 80 + (Target.Left + ToX - Window->Left - 80) * Step / 8;
            const int Y = Window->Top + 40 + (Target.Top + ToY - Window->Top - 40) * Step / 8;
            Xdo({"mousemove", "--sync", std::to_string(X), std::to_string(Y)});
        }
        for (const int Wiggle : {2, -2, 0})
            Xdo({"mousemove", "--sync", "--window", Target.Id, std::to_string(ToX + Wiggle),
                 std::to_string(ToY)});
        if (Taken) {
            EXPECT_TRUE(WaitUntil([&] { return fs::exists(Accepted); }));
        }
        Xdo({"mouseup", "1"});
        if (!WaitUntil([&] { return fs::exists(Result); }))
            return "no end of the drag";
        Main->Settle();
        return ReadFileBytes(Result);
    }

    std::string LogText() const {
        const std::string Log = Temp / "data/Tandrel/Quorvel/Quorvel.log";
        return fs::exists(Log) ? ReadFileBytes(Log) : std::string();
    }

    const TFixtureFiles Files = FixtureFiles();
    TTempFolder Temp;
    std::unique_ptr<TTestPki> Pki;
    std::unique_ptr<TRunningProgram> Program;
    std::unique_ptr<TMainWindowDriver> Main;
};

TEST_F(QtEndToEnd, ChecksFileDialogsAndABatchWithAFailureThenPortableSettingsReturn) {
    const std::string Exe = Unpacked(false);
    Start(Exe);
    Main->ClickSign();
    ExpectBox("SignTool not found !");

    Choose(&TMainWindowDriver::ClickBrowseSignTool, Files.SignTool);
    Main->ClickSign();
    ExpectBox("Certificate not found !");

    EnterCertificate();
    Main->ClickSign();
    ExpectBox("No file to sign !");

    for (const char* Name : {"app.exe", "broken.exe", "lib.dll"})
        Choose(&TMainWindowDriver::ClickAdd, Temp / Name);
    Main->ClickTimestamping(); // no timestamp server here
    Main->ClickSign();
    ExpectBox("2 files signed\n0 warnings\n1 files failed", "linux-summary-box.png");
    EXPECT_FALSE(ReadFileBytes(Temp / "app.exe") == ReadFileBytes(Files.Exe)); // signed in place
    EXPECT_FALSE(ReadFileBytes(Temp / "lib.dll") == ReadFileBytes(Files.Dll));
    EXPECT_TRUE(ReadFileBytes(Temp / "broken.exe") == "MZ but not an image");
    Quit();

    // Portable: the settings went into settings.ini and nothing else stays.
    const std::string Ini = Temp / "unpacked/bin/settings.ini";
    EXPECT_TRUE(Contains(Ini, "SignTool=" + Files.SignTool)) << Ini;
    EXPECT_TRUE(Contains(Ini, "Certificate=" + Pki->SignerPfx));
    EXPECT_FALSE(fs::exists(Temp / "data/Tandrel"));
    EXPECT_FALSE(Contains(Temp / "config/quorvel/HKEY_CURRENT_USER.reg", "Tandrel"));

    // The next start has the tool and the certificate back; a portable run
    // keeps no file list.
    Start(Exe);
    Main->ClickSign();
    ExpectBox("No file to sign !");
    Quit();
}

TEST_F(QtEndToEnd, InstalledKeepsListAndSettingsAndAPortableCopyBesideLeavesThemWhole) {
    const std::string Exe = Installed();
    Start(Exe);
    EnterCertificate();
    for (const char* Name : {"app.exe", "lib.dll"})
        Choose(&TMainWindowDriver::ClickAdd, Temp / Name);

    // A data folder that cannot take the file list: the close shows the
    // error and the window stays.
    const std::string ListFile = Temp / "data/Tandrel/Quorvel/Quorvel.db";
    fs::create_directories(ListFile + "/in the way");
    Main->Key("alt+f");
    Xdo({"key", "q"});
    {
        const auto Box = WaitForWindow("^Quorvel$");
        ASSERT_TRUE(Box);
        const std::string Copied = CopyBoxText(*Box);
        EXPECT_EQ(Copied.find("---------------------------\nQuorvel\n"), 0u) << Copied;
        SaveScreenshot(Main->Window(), "linux-error-box.png");
        KeyIn(*Box, "Return");
        ASSERT_TRUE(WaitUntil([] { return !WindowShows("^Quorvel$"); }));
        Main->Settle();
    }
    EXPECT_TRUE(WindowShows("^Quorvel v"));
    fs::remove_all(ListFile);
    Quit();
    EXPECT_EQ(ReadFileBytes(ListFile),
              std::string(Temp / "app.exe") + "\r\n" + std::string(Temp / "lib.dll") + "\r\n");
    EXPECT_FALSE(fs::exists(Temp / "usr/local/bin/settings.ini"));
    EXPECT_NE(LogText().find("Portable : No"), std::string::npos);

    // Started again, the rows and the settings are back: the batch signs both.
    Start(Exe);
    Main->ClickTimestamping(); // not stored: ticked again at every start
    Main->ClickSign();
    ExpectBox("2 files signed\n0 warnings\n0 files failed");
    Quit();

    // A portable copy started beside the installed one counts as installed
    // too, so its close leaves the installed copy's data alone.
    Start(Unpacked(true));
    Quit();
    ASSERT_TRUE(fs::exists(ListFile));
    EXPECT_EQ(Count(ReadFileBytes(ListFile), "\r\n"), 2u);
    EXPECT_NE(LogText().find("Portable : No"), std::string::npos);
    const std::string Hive = Temp / "config/quorvel/HKEY_CURRENT_USER.reg";
    EXPECT_TRUE(Contains(Hive, "\"Certificate\"=\"" + Pki->SignerPfx + "\""));
    EXPECT_TRUE(Contains(Hive, "\"Password\"=\"s3cr3t\""));
    EXPECT_FALSE(fs::exists(Temp / "unpacked/bin/settings.ini"));
}

TEST_F(QtEndToEnd, OpenLogSaysSoWhenNoOpenerStartsAndOpensTheLogWithOne) {
    const std::string Exe = Installed();
    const std::string LogFile = Temp / "data/Tandrel/Quorvel/Quorvel.log";
    // A PATH without xdg-open.
    Start(Exe, Temp / "empty-path");
    Main->Key("ctrl+l");
    ExpectBox("Cannot open the log file !\n" + LogFile);
    // The start-up facts answer for this machine.
    EXPECT_NE(LogText().find("64Bits : Yes"), std::string::npos) << LogText();
    Quit();

    // An opener that notes what it was given.
    const std::string Opened = Temp / "opened";
    WriteRecordingOpener(Temp / "opener", Opened);
    Start(Exe, Temp / "opener" + ":/usr/bin:/bin");
    Main->Key("ctrl+l");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Opened); }));
    EXPECT_EQ(ReadFileBytes(Opened), LogFile);
    EXPECT_FALSE(WindowShows("^Quorvel$"));
    Quit();
}
// Large batches, each with a signing tool that waits while the test holds it.
class QtBatchEndToEnd : public QtEndToEnd {
protected:
    std::vector<std::string> StartHeldPair(const THeldSignTool& Held);
    void ExpectQuitOnceTheHeldFileIsSigned(const THeldSignTool& Held,
                                           const std::vector<std::string>& Paths);
};

// Stop in the middle of a batch, from the button and from Esc.
TEST_F(QtBatchEndToEnd, StopFinishesTheRunningFileAndLeavesTheOtherRowsAsTheyWere) {
    const THeldSignTool Held(Temp / "tool");
    Start(Unpacked(false));
    const auto Paths = PrepareHeldBatch(Held, {"a.exe", "broken.exe", "c.exe"});
    // A whole batch first, so that every row has a status to keep.
    Main->ClickSign();
    ExpectBox("2 files signed\n0 warnings\n1 files failed");
    EXPECT_EQ(Held.RunLog(), "a.exe\nbroken.exe\nc.exe\n");
    EXPECT_EQ(Held.MostAtOnce(), 1); // the stored choice is absent: one at a time

    for (const char* StopKey : {"", "Escape"}) {
        SCOPED_TRACE(*StopKey ? "Esc" : "the Stop button");
        Held.Forget();
        Held.HoldFiles();
        Main->ClickSign();
        ASSERT_TRUE(WaitUntil([&] { return Held.StartedFor("a.exe"); }));
        if (*StopKey)
            Main->Key(StopKey);
        else
            Main->ClickSign(); // reads "Stop" now
        Main->Settle();        // the window has handled the stop
        Held.Release();
        ExpectBox("1 files signed\n0 warnings\n0 files failed\n2 files not signed",
                  *StopKey ? nullptr : "linux-stopped-batch.png");
        EXPECT_EQ(Held.RunLog(), "a.exe\n");
        const std::string Pane = CopiedPane();
        EXPECT_EQ(Pane.find(">> " + Paths[0] + "\n"), 0u) << Pane;
        EXPECT_EQ(Pane.find(">> ", 1), std::string::npos) << Pane;

        // The rows not reached kept their status: only broken.exe is a
        // failed row to sign again.
        Held.Forget();
        FileMenu({"f"});
        ExpectBox("0 files signed\n0 warnings\n1 files failed");
        EXPECT_EQ(Held.RunLog(), "broken.exe\n");
    }
    EXPECT_TRUE(ReadFileBytes(Paths[2]).empty());
    Quit();
}

TEST_F(QtBatchEndToEnd, FourAtOnceFromTheMenuSignsEveryRowRightAndAddsEachPaneBlockWhole) {
    const THeldSignTool Held(Temp / "tool");
    Start(Unpacked(false));
    const std::vector<std::string> Names{"a.exe",        "broken-b.exe", "c.dll", "d.exe",
                                         "broken-e.exe", "f.exe",        "g.scr"};
    const auto Paths = PrepareHeldBatch(Held, Names);
    FileMenu({"Down", "Down", "Return"});
    ASSERT_TRUE(Stored("\"FilesAtOnce\"=\"4\""));

    Held.HoldFiles();
    Main->ClickSign();
    // Four files are being signed at the same time.
    ASSERT_TRUE(WaitUntil([&] { return Count(Held.RunLog(), "\n") == 4; })) << Held.RunLog();
    Held.Release();
    ExpectBox("5 files signed\n0 warnings\n2 files failed", "linux-four-at-once.png");
    EXPECT_EQ(Held.MostAtOnce(), 4);

    // Each block is ">> path", lines that all name that path, a separator;
    // every file has one.
    std::string Pane = CopiedPane();
    std::map<std::string, int> Blocks;
    const std::string Separator = "---------------\n";
    for (std::size_t At = 0; At < Pane.size();) {
        const std::size_t End = Pane.find(Separator, At);
        ASSERT_NE(End, std::string::npos) << Pane.substr(At);
        std::istringstream Block(Pane.substr(At, End - At));
        std::string Head, Line;
        std::getline(Block, Head);
        ASSERT_EQ(Head.rfind(">> ", 0), 0u) << Head;
        const std::string Path = Head.substr(3);
        ++Blocks[Path];
        while (std::getline(Block, Line)) {
            if (Line.empty())
                continue;
            EXPECT_NE(Line.find(Path), std::string::npos) << Line << " in the block of " << Path;
        }
        At = End + Separator.size();
    }
    std::map<std::string, int> Expected;
    for (const std::string& Path : Paths)
        Expected[Path] = 1;
    EXPECT_EQ(Blocks, Expected);

    // The failed rows are exactly the broken files.
    Held.Forget();
    FileMenu({"f"});
    ExpectBox("0 files signed\n0 warnings\n2 files failed");
    std::string Again = Held.RunLog();
    EXPECT_TRUE(Again == "broken-b.exe\nbroken-e.exe\n" || Again == "broken-e.exe\nbroken-b.exe\n")
        << Again;
    Quit();
}

// Two files to sign, the first held by the tool once the batch has started.
std::vector<std::string> QtBatchEndToEnd::StartHeldPair(const THeldSignTool& Held) {
    Start(Installed());
    const auto Paths = PrepareHeldBatch(Held, {"a.exe", "b.exe"});
    Held.HoldFiles();
    Main->ClickSign();
    EXPECT_TRUE(WaitUntil([&] { return Held.StartedFor("a.exe"); }));
    return Paths;
}

// Once the held file is let go the program ends well, that file alone signed;
// the usual close sequence saved the list and the summary went to the log.
void QtBatchEndToEnd::ExpectQuitOnceTheHeldFileIsSigned(const THeldSignTool& Held,
                                                        const std::vector<std::string>& Paths) {
    Held.Release();
    EXPECT_EQ(Program->WaitForExit(), 0);
    Program.reset();
    Main.reset();
    EXPECT_EQ(Held.RunLog(), "a.exe\n");
    EXPECT_EQ(ReadFileBytes(Temp / "data/Tandrel/Quorvel/Quorvel.db"),
              Paths[0] + "\r\n" + Paths[1] + "\r\n");
    EXPECT_NE(LogText().find("Batch stopped to quit: 1 files signed"), std::string::npos)
        << LogText();
}

TEST_F(QtBatchEndToEnd, ClosingDuringABatchAsksAndYesQuitsOnceTheRunningFileIsSigned) {
    const THeldSignTool Held(Temp / "tool");
    const auto Paths = StartHeldPair(Held);
    const std::string Question = "Files are being signed. Stop signing and quit?\n"
                                 "The files being signed now are finished first.";
    for (const char* Answer : {"alt+n", "alt+y"}) {
        FileMenu({"q"});
        const auto Box = WaitForWindow("^Quorvel$");
        ASSERT_TRUE(Box);
        EXPECT_EQ(CopyBoxText(*Box), CopiedBoxText("Quorvel", Question, "Yes   No"));
        KeyIn(*Box, Answer);
        ASSERT_TRUE(WaitUntil([] { return !WindowShows("^Quorvel$"); }));
        EXPECT_TRUE(WindowShows("^Quorvel v")); // open until the running file ends
        if (std::string(Answer) == "alt+n")
            Main->Settle();
    }
    ExpectQuitOnceTheHeldFileIsSigned(Held, Paths);
}

// A log-out during a batch: no one is left to answer the close question, so
// none is asked; the running file ends and no other starts.
TEST_F(QtBatchEndToEnd, TheSessionsEndDuringABatchStopsItAndClosesWithoutAsking) {
    const THeldSignTool Held(Temp / "tool");
    const auto Paths = StartHeldPair(Held);
    Program->EndSession();
    // A round trip through the window's event loop: the signal, delivered
    // before, has been taken by then.
    Main->Settle();
    EXPECT_FALSE(WindowShows("^Quorvel$"));
    ExpectQuitOnceTheHeldFileIsSigned(Held, Paths);
}

TEST_F(QtBatchEndToEnd, DraggedFilesAndFoldersJoinTheListButNotDuringABatch) {
    const THeldSignTool Held(Temp / "tool");
    const std::string Exe = Installed();
    Start(Exe);
    PrepareHeldBatch(Held, {});
    const fs::path Folder = Temp / "drop";
    fs::create_directories(Folder / "sub");
    for (const char* Name : {"x.exe", "sub/y.dll", "notes.txt"})
        WriteFileBytes(Folder / Name, "");
    fs::create_directory_symlink(Folder, Folder / "sub/loop");
    const std::string Msi = Temp / "setup.msi";
    WriteFileBytes(Msi, "");

    EXPECT_EQ(DragOntoList({Msi, Folder.string()}, true), "copy");
    SaveScreenshot(Main->Window(), "linux-dropped-files.png");
    Held.HoldFiles();
    Main->ClickSign();
    ASSERT_TRUE(WaitUntil([&] { return Held.StartedFor("setup.msi"); }));
    EXPECT_EQ(DragOntoList({Temp / "late.exe"}, false), "refused"); // during the batch
    Held.Release();
    ExpectBox("3 files signed\n0 warnings\n0 files failed");
    EXPECT_EQ(Held.RunLog(), "setup.msi\ny.dll\nx.exe\n");
    Quit();
    EXPECT_EQ(ReadFileBytes(Temp / "data/Tandrel/Quorvel/Quorvel.db"),
              Msi + "\r\n" + (Folder / "sub/y.dll").string() + "\r\n" +
                  (Folder / "x.exe").string() + "\r\n");
}
} // namespace

int main(int argc, char** argv) {
    // The test's own X client, for the screenshots.
    QGuiApplication App(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
