// Batches of the shipped Quorvel.exe, driven from outside its process: Stop
// by Esc and by the "Stop" button, several files at once chosen in the real
// File menu, closing during a batch through the real question box, several
// files from one Add dialog and files dropped on the window. The signing tool
// is one the test holds (HeldSignTool.cpp), so the test acts while a file is
// being signed without guessing how long that takes.
#include "tests/e2e/win32/BatchDriver.h"
#include "tests/e2e/win32/ShippedFixture.h"

#include "ui/win32/ResourceIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace BatchDriver;

namespace {

constexpr int Pending = 0, Signed = 1, Failed = 2;

class ShippedBatchTest : public TShippedFixture {
protected:
    ShippedBatchTest() : TShippedFixture("C:\\quorvel-e2e-batch") {}
    void SetUp() override {
        TShippedFixture::SetUp();
        InstallTool("QUORVEL_HELD_SIGNTOOL");
        Sandbox::WriteRegText(HKEY_CURRENT_USER, Sandbox::ProductKey, "Certificate",
                              (Work / "cert.pfx").string());
    }
    void TearDown() override {
        // No held tool may outlive a failed test.
        std::error_code Ignored;
        for (const auto& Entry : fs::directory_iterator(Work, Ignored))
            if (Entry.path().extension() == ".started")
                Sandbox::WriteAll(fs::path(Entry.path()).replace_extension(".go"), "");
        TShippedFixture::TearDown();
    }

    // Files in the work folder, in the list the program starts with.
    std::vector<std::string> ListFiles(const std::vector<std::string>& Names) {
        std::vector<std::string> Paths;
        std::string Saved;
        for (const std::string& Name : Names) {
            Sandbox::WriteAll(Work / Name, "MZ");
            Paths.push_back((Work / Name).string());
            Saved += Paths.back() + "\r\n";
        }
        Sandbox::WriteAll(Sandbox::DataFolder() / "Quorvel.db", Saved);
        return Paths;
    }
    static bool Started(const std::string& File) { return fs::exists(File + ".started"); }
    static void LetGo(const std::string& File) { Sandbox::WriteAll(File + ".go", ""); }

    void Start() {
        StartProgram(Installed / "Quorvel.exe");
        ASSERT_TRUE(WaitUntil([&] { return Text(Ctl(IDC_SIGNTOOL_TXT)) == Tool.string(); }));
    }
    std::vector<TRow> RowsOf(const std::vector<std::string>& Paths, std::vector<int> Images) {
        std::vector<TRow> Expected;
        for (std::size_t Index = 0; Index < Paths.size(); ++Index)
            Expected.push_back({Paths[Index], Images[Index]});
        return Expected;
    }

    // The next box: its caption and text, answered with Button.
    void AnswerBox(const std::string& Text, int Button = IDOK) {
        const auto Box = WaitMessageBox(Program->Id());
        ASSERT_TRUE(Box) << "no message box for: " << Text << "\n" << Describe(Program->Id());
        EXPECT_EQ(Box->Caption, "Quorvel");
        EXPECT_EQ(Box->Text, Text);
        Press(*Box, Button);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Box->Window); }));
    }

    // While a batch runs: everything that would change it is grey, "Sign"
    // reads "Stop" and takes clicks, the window takes no drop and its message
    // loop answers at once.
    void ExpectBatchRunning() {
        for (const int Id :
             {IDC_SIGNTOOL_TXT, IDC_BROWSESIGN_BTN, IDC_TIMESTAMP_CHK, IDC_TIMESTAMP_TXT,
              IDC_TIMEDIGEST_CMB, IDC_CERTIFPATH_TXT, IDC_BROWSECERT_BTN, IDC_PASSWORD_TXT,
              IDC_PASSWORD_CHK, IDC_CERTDIGEST_CMB, IDC_ADD_BTN, IDC_REMOVE_BTN, IDC_IGNORE_BTN})
            EXPECT_FALSE(IsWindowEnabled(Ctl(Id))) << Id;
        EXPECT_TRUE(IsWindowEnabled(Ctl(IDC_SIGN_BTN)));
        EXPECT_TRUE(IsWindowEnabled(Ctl(IDC_LST)));
        EXPECT_EQ(Text(Ctl(IDC_SIGN_BTN)), "Stop");
        EXPECT_FALSE(GetWindowLongPtrA(Main, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        DWORD_PTR Ignored = 0;
        EXPECT_TRUE(SendMessageTimeoutA(Main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &Ignored));
    }
    // The window still works as a window: made taller, it moves "Sign" down
    // with its bottom edge, and back. Asked without waiting, so that a window
    // that did not answer fails the test rather than hold the driver.
    void ExpectResizing() {
        const auto Top = [&] {
            RECT Place{};
            GetWindowRect(Ctl(IDC_SIGN_BTN), &Place);
            return Place.top;
        };
        const LONG Before = Top();
        RECT Frame{};
        GetWindowRect(Main, &Frame);
        for (const int Taller : {40, 0}) {
            SetWindowPos(Main, nullptr, 0, 0, Frame.right - Frame.left,
                         Frame.bottom - Frame.top + Taller,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
            EXPECT_TRUE(WaitUntil([&] { return Top() == Before + Taller; })) << Taller;
        }
    }
    void ExpectIdle() {
        for (const int Id : {IDC_BROWSESIGN_BTN, IDC_TIMESTAMP_TXT, IDC_PASSWORD_TXT, IDC_ADD_BTN,
                             IDC_REMOVE_BTN, IDC_IGNORE_BTN})
            EXPECT_TRUE(IsWindowEnabled(Ctl(Id))) << Id;
        EXPECT_EQ(Text(Ctl(IDC_SIGN_BTN)), "Sign");
        EXPECT_TRUE(GetWindowLongPtrA(Main, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    }

    // What the pane shows for a file the tool signed.
    static std::string SignedBlock(const std::string& File) {
        return ">> " + File + "\r\nDone Adding Additional Store\r\nSuccessfully signed: " + File +
               "\r\n\r\n---------------\r\n";
    }
};

TEST_F(ShippedBatchTest, StopByEscOrStopLetsTheRunningFileFinishAndLeavesTheRest) {
    const auto Files = ListFiles({"held1.exe", "held2.exe", "held3.exe"});
    Start();
    EXPECT_EQ(ListRows(), RowsOf(Files, {Pending, Pending, Pending}));

    Click(Ctl(IDC_SIGN_BTN));
    ASSERT_TRUE(WaitUntil([&] { return Started(Files[0]); }));
    ExpectBatchRunning();
    ExpectResizing();
    // A drop that comes anyway is refused: the batch works on the rows.
    const TRemoteDrop Drop(Program->Handle(), {(Work / "cert.pfx").string()});
    Drop.PostTo(Main);
    // Esc in the log pane, as a user presses it there. Posted before the
    // tool is let go, so the program reads it (and the drop) first.
    KeyIn(Ctl(IDC_MEMO1), VK_ESCAPE);
    LetGo(Files[0]);
    AnswerBox("1 files signed\n\r0 warnings\n\r0 files failed\n\r2 files not signed");
    EXPECT_EQ(ListRows(), RowsOf(Files, {Signed, Pending, Pending}));
    EXPECT_FALSE(Started(Files[1]));
    const std::string Pane = Text(Ctl(IDC_MEMO1));
    EXPECT_EQ(Pane, SignedBlock(Files[0])) << Pane;
    ExpectIdle();

    // Again, stopped by the button that reads "Stop": the first file goes
    // through at once, the second is held.
    Click(Ctl(IDC_SIGN_BTN));
    ASSERT_TRUE(WaitUntil([&] { return Started(Files[1]); }));
    ExpectBatchRunning();
    Click(Ctl(IDC_SIGN_BTN));
    LetGo(Files[1]);
    AnswerBox("2 files signed\n\r0 warnings\n\r0 files failed\n\r1 files not signed");
    EXPECT_EQ(ListRows(), RowsOf(Files, {Signed, Signed, Pending}));
    EXPECT_FALSE(Started(Files[2]));
    EXPECT_FALSE(Program->Ended());
}

TEST_F(ShippedBatchTest, FourAtOnceFromTheFileMenuKeepEachBlockWholeThenTheFailedOneIsSignedAgain) {
    const auto Files = ListFiles(
        {"held1.exe", "held2-bad.dll", "held3.ocx", "held4.exe", "held5.scr", "held6.exe"});
    Start();
    // "Sign up to 4 files at once": the third entry of the File menu.
    ASSERT_TRUE(ChooseMenuEntry(Program->Id(), Main, 'f', 2)) << Describe(Program->Id());
    // The menu posts its command as it closes.
    EXPECT_TRUE(WaitUntil([] {
        return Sandbox::RegText(HKEY_CURRENT_USER, Sandbox::ProductKey, "FilesAtOnce") == "4";
    }));

    Click(Ctl(IDC_SIGN_BTN));
    ASSERT_TRUE(WaitUntil([&] {
        return Started(Files[0]) && Started(Files[1]) && Started(Files[2]) && Started(Files[3]);
    }));
    // The fifth waits for a place, whatever the machine's speed: all four are held.
    EXPECT_FALSE(Started(Files[4]));
    ExpectBatchRunning();
    // Finishing out of order: each row is set when its own file ends.
    LetGo(Files[2]);
    ASSERT_TRUE(WaitUntil([&] { return ListRows()[2].Image == Signed; }));
    EXPECT_EQ(ListRows()[0].Image, Pending);
    for (const std::string& File : Files)
        LetGo(File);
    AnswerBox("5 files signed\n\r0 warnings\n\r1 files failed");
    EXPECT_EQ(ListRows(), RowsOf(Files, {Signed, Failed, Signed, Signed, Signed, Signed}));

    // Each file's block is whole, however the files ran side by side.
    const std::string Pane = Text(Ctl(IDC_MEMO1));
    for (const std::size_t Index : {0, 2, 3, 4, 5})
        EXPECT_NE(Pane.find(SignedBlock(Files[Index])), std::string::npos) << Pane;
    const std::string FailedBlock = ">> " + Files[1] +
                                    "\r\nDone Adding Additional Store\r\nSignTool Error: An "
                                    "unexpected internal error has occurred.\r\n\r\n"
                                    "---------------\r\n";
    EXPECT_NE(Pane.find(FailedBlock), std::string::npos) << Pane;
    ExpectIdle();

    // "Sign failed files again" (the File menu's fifth entry) runs the
    // failed row alone, as a batch with a summary of its own.
    for (const std::string& File : Files) {
        fs::remove(File + ".started");
        fs::remove(File + ".go");
    }
    ASSERT_TRUE(ChooseMenuEntry(Program->Id(), Main, 'f', 4)) << Describe(Program->Id());
    ASSERT_TRUE(WaitUntil([&] { return Started(Files[1]); }));
    ExpectBatchRunning();
    LetGo(Files[1]);
    AnswerBox("0 files signed\n\r0 warnings\n\r1 files failed");
    for (const std::size_t Index : {0, 2, 3, 4, 5})
        EXPECT_FALSE(Started(Files[Index])) << Files[Index];
    EXPECT_EQ(ListRows(), RowsOf(Files, {Signed, Failed, Signed, Signed, Signed, Signed}));
    EXPECT_EQ(Text(Ctl(IDC_MEMO1)), FailedBlock);
    ExpectIdle();
}

TEST_F(ShippedBatchTest, ClosingDuringABatchAsksAndYesClosesOnceTheRunningFileIsSigned) {
    const auto Files = ListFiles({"held1.exe", "held2.exe", "held3.exe"});
    Start();
    Click(Ctl(IDC_SIGN_BTN));
    ASSERT_TRUE(WaitUntil([&] { return Started(Files[0]); }));
    const std::string Question = "Files are being signed. Stop signing and quit?\n"
                                 "The files being signed now are finished first.";

    // Alt+F4 and the close box: "No" keeps the batch going.
    PostMessageA(Main, WM_SYSCOMMAND, SC_CLOSE, 0);
    AnswerBox(Question, IDNO);
    EXPECT_FALSE(Program->Ended());
    ExpectBatchRunning();

    // "&Quit": "Yes" stops; the window waits for the file being signed.
    Menu(Main, IDM_QUIT);
    AnswerBox(Question, IDYES);
    EXPECT_FALSE(Program->Ended());
    LetGo(Files[0]);
    ASSERT_TRUE(Program->WaitEnd());
    EXPECT_EQ(Program->ExitCode(), 0u);
    EXPECT_FALSE(Started(Files[1]));
    // The usual close: the whole list saved.
    EXPECT_EQ(Sandbox::ReadAll(Sandbox::DataFolder() / "Quorvel.db"),
              Files[0] + "\r\n" + Files[1] + "\r\n" + Files[2] + "\r\n");
}

// The batch may end while the question is still shown (its box runs the
// message loop): "Yes" then closes at once instead of being lost.
TEST_F(ShippedBatchTest, YesClosesAlsoWhenTheBatchEndedWhileTheQuestionWasShown) {
    const auto Files = ListFiles({"held1.exe"});
    Start();
    Click(Ctl(IDC_SIGN_BTN));
    ASSERT_TRUE(WaitUntil([&] { return Started(Files[0]); }));
    PostMessageA(Main, WM_CLOSE, 0, 0);
    const auto Question = WaitMessageBox(Program->Id());
    ASSERT_TRUE(Question) << Describe(Program->Id());
    EXPECT_NE(Question->Text.find("Stop signing and quit?"), std::string::npos);

    LetGo(Files[0]);
    const HWND Summary = WaitTopWindow(Program->Id(), [&](HWND Window) {
        return IsMessageBox(Window) && Window != Question->Window;
    });
    ASSERT_NE(Summary, nullptr) << Describe(Program->Id());
    EXPECT_EQ(Text(GetDlgItem(Summary, MessageBoxTextId)),
              "1 files signed\n\r0 warnings\n\r0 files failed");
    Click(GetDlgItem(Summary, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Summary); }));

    Press(*Question, IDYES);
    ASSERT_TRUE(Program->WaitEnd()) << Describe(Program->Id());
    EXPECT_EQ(Program->ExitCode(), 0u);
    EXPECT_EQ(Sandbox::ReadAll(Sandbox::DataFolder() / "Quorvel.db"), Files[0] + "\r\n");
}

TEST_F(ShippedBatchTest,
       OneAddDialogAddsSeveralFilesAndADropAddsFilesAndFoldersWithoutFollowingLinks) {
    for (const char* Name : {"a.exe", "b.dll", "c.ocx", "setup.msi", "Dropped\\x.exe",
                             "Dropped\\notes.txt", "Dropped\\sub\\y.dll"})
        Sandbox::WriteAll(Work / Name, "MZ");
    Start();
    const std::string A = (Work / "a.exe").string(), B = (Work / "b.dll").string(),
                      C = (Work / "c.ocx").string();
    // One file, typed as before.
    Click(Ctl(IDC_ADD_BTN));
    ASSERT_TRUE(ChooseFile(Program->Id(), A)) << Describe(Program->Id());
    EXPECT_EQ(ListRows(), (std::vector<TRow>{{A, Pending}}));

    // Two at once: the dialog opens in the folder of the last choice, where
    // the names are chosen together, as a selection of several puts them.
    Click(Ctl(IDC_ADD_BTN));
    ASSERT_TRUE(ChooseFile(Program->Id(), "\"b.dll\" \"c.ocx\"")) << Describe(Program->Id());
    ASSERT_TRUE(WaitUntil([&] { return ListRows().size() == 3; }));
    EXPECT_EQ(ListRows(), (std::vector<TRow>{{A, Pending}, {B, Pending}, {C, Pending}}));

    // A folder adds its signable files, walked in name order; a file is
    // added as dropped, whatever its kind.
    const TRemoteDrop Drop(Program->Handle(),
                           {(Work / "Dropped").string(), (Work / "setup.msi").string()});
    Drop.PostTo(Main);
    ASSERT_TRUE(WaitUntil([&] { return ListRows().size() == 6; }));
    EXPECT_EQ(ListRows(), (std::vector<TRow>{{A, Pending},
                                             {B, Pending},
                                             {C, Pending},
                                             {(Work / "Dropped\\sub\\y.dll").string(), Pending},
                                             {(Work / "Dropped\\x.exe").string(), Pending},
                                             {(Work / "setup.msi").string(), Pending}}));

    // A folder with a link back to itself is walked once: the link is never
    // followed, so the walk cannot loop.
    const fs::path Tree = fs::path(FromEnvironment("QUORVEL_DROP_LINKS")).make_preferred() / "Tree";
    const TRemoteDrop Looped(Program->Handle(), {Tree.string()});
    Looped.PostTo(Main);
    ASSERT_TRUE(WaitUntil([&] { return ListRows().size() == 8; }));
    const std::vector<TRow> Rows = ListRows();
    EXPECT_EQ(std::vector<TRow>(Rows.begin() + 6, Rows.end()),
              (std::vector<TRow>{{(Tree / "b.exe").string(), Pending},
                                 {(Tree / "sub" / "a.dll").string(), Pending}}));
    EXPECT_FALSE(Program->Ended());
}

// A window of the driver's own on a thread of its own: the same round trip
// to it shows what the system (Wine's server, process starts) adds by itself.
class TControlWindow {
public:
    TControlWindow() {
        Thread = std::thread([this] {
            HWND Own = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       nullptr, nullptr);
            Window.store(Own);
            MSG Message;
            while (GetMessageA(&Message, nullptr, 0, 0) > 0)
                DispatchMessageA(&Message);
            DestroyWindow(Own);
        });
        WaitUntil([&] { return Window.load() != nullptr; });
        ThreadId = GetWindowThreadProcessId(Window.load(), nullptr);
    }
    ~TControlWindow() {
        PostThreadMessageA(ThreadId, WM_QUIT, 0, 0);
        Thread.join();
    }
    TControlWindow(const TControlWindow&) = delete;
    TControlWindow& operator=(const TControlWindow&) = delete;
    HWND Handle() const { return Window.load(); }

private:
    std::atomic<HWND> Window{nullptr};
    DWORD ThreadId = 0;
    std::thread Thread;
};

long long RoundTrip(HWND Window) {
    const auto Before = std::chrono::steady_clock::now();
    DWORD_PTR Ignored = 0;
    SendMessageTimeoutA(Window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &Ignored);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 Before)
        .count();
}

// Not a test: the worst delay the window's thread shows a message during a
// batch of 200 files the tool signs in 200 ms each (as with a timestamp
// server that far away), one at a time and four at once,
// timed from outside as round trips of WM_NULL every 10 ms, beside the same
// round trips to a window of the driver's own. Run it on request
// (--gtest_also_run_disabled_tests); docs/performance.md has the figures.
TEST_F(ShippedBatchTest, DISABLED_MeasureTheWindowsDelayDuringABatch) {
    std::vector<std::string> Names;
    for (int Index = 0; Index < 200; ++Index)
        Names.push_back("slow" + std::to_string(Index) + ".exe");
    ListFiles(Names);
    Start();
    const TControlWindow Control;
    long long Idle = 0, IdleControl = 0;
    for (int Probe = 0; Probe < 100; ++Probe) {
        Idle = std::max(Idle, RoundTrip(Main));
        IdleControl = std::max(IdleControl, RoundTrip(Control.Handle()));
        Sleep(10);
    }
    std::printf("idle: worst round trip %lld ms (own window %lld ms)\n", Idle, IdleControl);
    for (const int AtOnce : {1, 4}) {
        if (AtOnce == 4) {
            ASSERT_TRUE(ChooseMenuEntry(Program->Id(), Main, 'f', 2));
        }
        const auto Begin = std::chrono::steady_clock::now();
        Click(Ctl(IDC_SIGN_BTN));
        long long Worst = 0, WorstControl = 0;
        std::vector<long long> All;
        std::optional<TBox> Summary;
        while (!Summary) {
            All.push_back(RoundTrip(Main));
            Worst = std::max(Worst, All.back());
            WorstControl = std::max(WorstControl, RoundTrip(Control.Handle()));
            Sleep(10);
            const std::vector<HWND> Boxes = TopWindows(Program->Id(), IsMessageBox);
            if (!Boxes.empty())
                Summary = TBox{Boxes.front(), Caption(Boxes.front()),
                               Text(GetDlgItem(Boxes.front(), MessageBoxTextId))};
        }
        std::sort(All.begin(), All.end());
        const auto Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin);
        std::printf("%d at once: %.1f s; round trips to Quorvel: worst %lld ms, median %lld ms, "
                    "95th percentile %lld ms over %zu probes; to the driver's own window: worst "
                    "%lld ms; %s\n",
                    AtOnce, Seconds.count(), Worst, All[All.size() / 2], All[All.size() * 95 / 100],
                    All.size(), WorstControl, Summary->Text.c_str());
        // A row that failed is a fault of the run: its pane block says why.
        const std::string Pane = Text(Ctl(IDC_MEMO1));
        for (const TRow& Row : ListRows())
            if (Row.Image == Failed) {
                const std::size_t Block = Pane.find(">> " + Row.Caption + "\r\n");
                ADD_FAILURE() << "failed: " << Pane.substr(Block, Pane.find("-----", Block) - Block)
                              << (fs::exists(Row.Caption + ".ran") ? "(the tool ran)"
                                                                   : "(the tool never ran)");
            }
        Press(*Summary, IDOK);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(Summary->Window); }));
    }
}

} // namespace
