// The start-up sequence, the close sequence and the destruction step, against
// a recording fake of every collaborator.
#include "core/Addresses.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/ui/MainDlgFixture.h"

#include <algorithm>
#include <filesystem>

namespace {

bool Contains(const std::vector<std::string>& List, const std::string& Item) {
    return std::find(List.begin(), List.end(), Item) != List.end();
}

TEST_F(MainDlgTest, StartUpRunsItsStepsInOrder) {
    ConfigureSigning();
    // The saved list holds a duplicate path, and the rows must match it entry for entry, so
    // start-up neither sorts the list nor drops repeats.
    Services.SavedList = {"C:\\b.exe", "C:\\a.dll", "C:\\b.exe"};
    Services.Settings["Password"] = "secret";
    Services.Settings["CertDigest"] = "1";
    Services.Args = {"a", "b"};
    Start();

    // The fake records each collaborator call as text. The whole sequence is compared, so adding,
    // dropping or reordering a start-up step fails here. The settings are read only after
    // LoadFileList, and the checker is created and asked to Check last.
    EXPECT_EQ(
        Services.Calls,
        (std::vector<std::string>{
            "ImportPortableSettings", "RecordRunningExecutable", "FileVersionText " + Services.Exe,
            "ReadSetting DebugLog", "LogFilePath", "CreateLog " + Services.LogFile,
            "TakeStoreNotices", "WriteEnvironmentFacts", "LoadFileList", "ReadSetting SignTool",
            "ReadSetting Certificate", "ReadSetting CertSource", "ReadSetting Password",
            "ReadSetting TimeStampURL", "ReadSetting CertDigest", "ReadSetting TimeStampDigest",
            "CreateUpdateChecker", "Check"}));
    EXPECT_EQ(View.Caption, "Quorvel v2.1.1.20");
    // The log holds the start line, the executable, the caption text, the portable flag, then of
    // the two arguments only a, and finally the OpenSSL line.
    EXPECT_EQ(Services.LogMessages(),
              (std::vector<std::string>{"Starting", Services.Exe, "Quorvel v2.1.1.20",
                                        "Portable : No", "a", "OpenSSL : test"}));
    EXPECT_EQ(View.Captions(), Services.SavedList);
    for (const auto& Row : View.Rows)
        EXPECT_EQ(Row.Status, ssPending);
    // Each stored setting reaches its field unchanged, and a stored password also ticks
    // password_chk.
    EXPECT_EQ(View.FieldText(TMainField::signtool_txt), "tools/signtool.exe");
    EXPECT_EQ(View.FieldText(TMainField::certifpath_txt), "keys/code.pfx");
    EXPECT_EQ(View.FieldText(TMainField::password_txt), "secret");
    EXPECT_TRUE(View.Checks[TMainCheck::password_chk]);
    // An optional holding false means the link was hidden explicitly, not merely left untouched.
    EXPECT_EQ(View.DownloadLinkVisible, std::optional<bool>(false));
    // No TimeStampURL is stored here, so the field falls back to the first listed server.
    EXPECT_EQ(View.FieldText(TMainField::timestamp_txt), Addresses::TimestampServers[0]);
    // CertDigest 1 gives index 1, while TimeStampDigest has no stored value and gives 0.
    EXPECT_EQ(View.Digests[TMainDigestList::certDigest_cmb], 1);
    EXPECT_EQ(View.Digests[TMainDigestList::timeDigest_cmb], 0);
    EXPECT_TRUE(Dlg->IsAutoCheckPending());
    // The taskbar indicator was made and left showing no progress.
    EXPECT_EQ(View.Taskbar, (std::vector<std::string>{"state 0", "state 2", "state 0"}));
    // Start-up shows nothing and stores nothing it has not found.
    EXPECT_TRUE(View.Boxes.empty());
    EXPECT_TRUE(View.Messages.empty());
}

TEST_F(MainDlgTest, DebugRunLogsDebugModeAndStoreNotices) {
    Services.Settings["DebugLog"] = "1";
    Services.StoreNotices = {"Damaged hive moved aside"};
    Start();

    // A debug run asks for the log with " debug" added to the CreateLog call.
    EXPECT_TRUE(Contains(Services.Calls, "CreateLog " + Services.LogFile + " debug"));
    const auto Messages = Services.LogMessages();
    ASSERT_GE(Messages.size(), 3u);
    // The store notice comes before Starting, because TakeStoreNotices runs before the log's own
    // start lines.
    EXPECT_EQ(Messages[0], "Damaged hive moved aside");
    // A repair lost the user's settings: an Error entry, kept without debug too.
    EXPECT_EQ(Services.CreatedLog->Lines.back().rfind("Error\t", 0), 0u);
    EXPECT_EQ(Messages[1], "Starting");
    EXPECT_EQ(Messages[2], "Debug mode");
}

// Only the exact text 1 turns debug on. Empty, 0, true, a leading space and 11 all leave it off.
// Each case builds its own view, services and dialog, so no setting leaks between cases.
TEST_F(MainDlgTest, DebugLogOnlyForTheExactTextOne) {
    for (const char* Text : {"", "0", "true", " 1", "11"}) {
        TFakeMainView OtherView;
        TFakeServices Other;
        Other.Settings["DebugLog"] = Text;
        TMainDlg OtherDlg(OtherView, Other);
        ASSERT_TRUE(OtherDlg.Guard([&] { OtherDlg.AppEvtActivate(); }));
        EXPECT_FALSE(OtherDlg.LogWriter()->Debug) << Text;
    }
}

// A second activation after a finished start-up adds no call, and the row list stays empty because
// nothing was saved.
TEST_F(MainDlgTest, StartUpRunsOnlyOnce) {
    Start();
    const auto Calls = Services.Calls;
    ASSERT_TRUE(Dlg->Guard([&] { Dlg->AppEvtActivate(); }));
    EXPECT_EQ(Services.Calls, Calls);
    EXPECT_EQ(View.Captions().size(), 0u);
}

// The parameter names the call at which the fake services fail.
class StartUpFailure : public MainDlgTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartUpFailure, StopsAtTheFailingStepAndNeverRunsAgain) {
    Services.FailAt = GetParam();
    Start();

    // The failing step is the last recorded call, so nothing after it ran. The error shows once,
    // in a box captioned with the program name, and no update check is left pending.
    EXPECT_EQ(Services.Calls.back(), GetParam());
    ASSERT_EQ(View.Boxes.size(), 1u);
    EXPECT_EQ(View.Boxes[0].Caption, "Quorvel");
    EXPECT_EQ(View.Boxes[0].Text, "Access is denied.");
    EXPECT_FALSE(Dlg->IsAutoCheckPending());

    // Even with the failure cleared, a later activation runs nothing, because a failed start-up
    // still counts as done.
    Services.FailAt.clear();
    const auto Calls = Services.Calls;
    ASSERT_TRUE(Dlg->Guard([&] { Dlg->AppEvtActivate(); }));
    EXPECT_EQ(Services.Calls, Calls);
}

// The steps are spread over the sequence: an early service call, the list load, a setting read and
// the checker creation.
INSTANTIATE_TEST_SUITE_P(Steps, StartUpFailure,
                         ::testing::Values("RecordRunningExecutable", "LoadFileList",
                                           "ReadSetting Certificate", "CreateUpdateChecker"));

struct TRestoreCase {
    const char* Stored;
    int Index;
};

// Each text goes into both digest settings and is expected on both lists. Trailing text (1x), a
// doubled sign (+-1) and 99999999999 all give 0. A leading plus is accepted, and 5 and -1 both
// give -1.
TEST_F(MainDlgTest, DigestIndexesAreWholeNumbersWithZeroForAnythingElse) {
    const TRestoreCase Cases[] = {{"0", 0},  {"1", 1},  {"", 0},    {"abc", 0},
                                  {"1x", 0}, {"5", -1}, {"-1", -1}, {"99999999999", 0},
                                  {"+1", 1}, {"+-1", 0}};
    for (const auto& Case : Cases) {
        TFakeMainView OtherView;
        TFakeServices Other;
        Other.Settings["CertDigest"] = Case.Stored;
        Other.Settings["TimeStampDigest"] = Case.Stored;
        TMainDlg OtherDlg(OtherView, Other);
        ASSERT_TRUE(OtherDlg.Guard([&] { OtherDlg.AppEvtActivate(); }));
        EXPECT_EQ(OtherView.Digests[TMainDigestList::certDigest_cmb], Case.Index) << Case.Stored;
        EXPECT_EQ(OtherView.Digests[TMainDigestList::timeDigest_cmb], Case.Index) << Case.Stored;
    }
}

TEST_F(MainDlgTest, StoredServerIsShownAsStoredAndNothingIsWrittenAtStartUp) {
    Services.Settings["TimeStampURL"] = "http://my.tsa.example/x";
    Start();
    EXPECT_EQ(View.FieldText(TMainField::timestamp_txt), "http://my.tsa.example/x");
    EXPECT_FALSE(View.Checks[TMainCheck::password_chk]);
    // No recorded call may both begin with Write and contain Setting, so showing a stored value
    // never writes it back.
    for (const auto& Call : Services.Calls)
        EXPECT_EQ(Call.find("Write") == 0 && Call.find("Setting") != std::string::npos, false)
            << Call;
}

// Calls are cleared after start-up, so only the close steps are compared: save, clean, then the
// installed check.
TEST_F(MainDlgTest, CloseWhenInstalledSavesTheListAndCleansTheVirtualStore) {
    Services.Settings["DebugLog"] = "1";
    Start();
    AddRows(2);
    View.SetRowStatus(0, ssSigned);
    Services.Calls.clear();
    Services.VirtualStoreAnswer = "C:\\Users\\u\\AppData\\Local\\VirtualStore\\Apps\\Quorvel\\";

    EXPECT_TRUE(Dlg->FormClose());

    EXPECT_EQ(Services.Calls, (std::vector<std::string>{"SaveFileList", "CleanProgramVirtualStore",
                                                        "IsInstalled"}));
    EXPECT_EQ(Services.SavedList, View.Captions());
    // In debug mode the path returned by the cleaning step is the last thing logged.
    EXPECT_EQ(Services.LogMessages().back(),
              "Cleaning VirtualStore : " + Services.VirtualStoreAnswer);
}

// When not installed, FinishPortableUse runs after the installed check as the final close step.
TEST_F(MainDlgTest, CloseInPortableUseFinishesItLast) {
    Start();
    Services.Calls.clear();
    Services.Installed = false;

    EXPECT_TRUE(Dlg->FormClose());
    EXPECT_EQ(Services.Calls, (std::vector<std::string>{"SaveFileList", "CleanProgramVirtualStore",
                                                        "IsInstalled", "FinishPortableUse"}));
    // Without debug logging the Verbose line is dropped.
    EXPECT_FALSE(Contains(Services.LogMessages(), "Cleaning VirtualStore : "));
}

// A failing save stops the close at once. FormClose returns false, later steps never run and one
// error box appears. Once the failure is cleared, the next close succeeds.
TEST_F(MainDlgTest, AFailedCloseStepKeepsTheWindowOpen) {
    Start();
    Services.FailAt = "SaveFileList";
    Services.Installed = false;
    Services.Calls.clear();

    EXPECT_FALSE(Dlg->FormClose());
    EXPECT_EQ(Services.Calls, std::vector<std::string>{"SaveFileList"});
    ASSERT_EQ(View.Boxes.size(), 1u);
    EXPECT_EQ(View.Boxes[0].Caption, "Quorvel");
    EXPECT_EQ(View.Boxes[0].Text, "Access is denied.");

    Services.FailAt.clear();
    EXPECT_TRUE(Dlg->FormClose());
}

// FileListCarrier holds the loaded list after start-up and is empty after any close attempt,
// failed or not. Each close saves the captions as they stand at that moment, so two closes give
// two different saves.
TEST_F(MainDlgTest, TheFileListStoreCarriesTheListFromStartUpToTheClose) {
    Services.SavedList = {"C:\\b.exe", "C:\\a.dll"};
    Start();
    ASSERT_TRUE(Dlg->FileListCarrier());
    EXPECT_EQ(*Dlg->FileListCarrier(), Services.SavedList);

    AddRows(1);
    const std::vector<std::string> Shown = View.Captions();
    // A later close step fails: the list was saved, the window stays open and
    // the next close must save the list as it then stands.
    Services.FailAt = "CleanProgramVirtualStore";
    EXPECT_FALSE(Dlg->FormClose());
    EXPECT_FALSE(Dlg->FileListCarrier());
    Services.FailAt.clear();
    View.DeleteRow(0);
    EXPECT_TRUE(Dlg->FormClose());
    EXPECT_FALSE(Dlg->FileListCarrier());
    ASSERT_EQ(Services.Saves.size(), 2u);
    EXPECT_EQ(Services.Saves[0], Shown);
    EXPECT_EQ(Services.Saves[1], View.Captions());
}

// WriteEnvironmentFacts comes before LoadFileList, so failing it leaves the list unloaded. The
// close then skips the save, which keeps the stored list, and begins with the cleaning step.
TEST_F(MainDlgTest, CloseAfterAStartUpThatNeverLoadedTheListKeepsTheSavedList) {
    Services.SavedList = {"C:\\kept.exe"};
    Services.FailAt = "WriteEnvironmentFacts";
    Start();
    Services.FailAt.clear();
    Services.Calls.clear();

    EXPECT_TRUE(Dlg->FormClose());
    EXPECT_TRUE(Services.Saves.empty());
    EXPECT_EQ(Services.Calls.front(), "CleanProgramVirtualStore");
}

// A dialog that was never activated still closes and is destroyed without showing any message box.
TEST_F(MainDlgTest, CloseWithoutAnyStartUpStillCloses) {
    Dlg = std::make_unique<TMainDlg>(View, Services);
    EXPECT_TRUE(Dlg->FormClose());
    Dlg->FormDestroy();
    EXPECT_TRUE(View.Boxes.empty());
}

// A full round of sign, close and destroy, then a fresh dialog over the same services. It must
// show the same captions in the same order, each back to pending whatever status it had reached.
TEST_F(MainDlgTest, RestartBringsTheRowsBackPendingInOrder) {
    ConfigureSigning();
    Start();
    AddRows(3);
    View.AddRow("C:\\build\\file1.exe", ssPending);
    ASSERT_TRUE(SignAll());
    ASSERT_TRUE(Dlg->FormClose());
    Dlg->FormDestroy();
    Dlg.reset();
    const auto Before = View.Captions();

    TFakeMainView Second;
    TMainDlg Next(Second, Services);
    ASSERT_TRUE(Next.Guard([&] { Next.AppEvtActivate(); }));
    EXPECT_EQ(Second.Captions(), Before);
    for (const auto& Row : Second.Rows)
        EXPECT_EQ(Row.Status, ssPending);
}

// The checker's release hook takes a snapshot at that moment. The taskbar has already recorded
// released and the log file does not yet exist, which proves the order taskbar, checker, log.
TEST_F(MainDlgTest, DestroyReleasesTaskbarThenCheckerThenLogWhichIsSaved) {
    const TTempFolder Folder;
    Services.LogFile = Folder / "Quorvel.log";
    Start();
    bool TaskbarReleasedFirst = false, LogNotYetSaved = false;
    View.Taskbar.clear();
    Services.CreatedChecker->OnRelease = [&] {
        TaskbarReleasedFirst = !View.Taskbar.empty() && View.Taskbar.back() == "released";
        LogNotYetSaved = !std::filesystem::exists(Services.LogFile);
    };
    Services.Calls.clear();

    Dlg->FormDestroy();

    EXPECT_TRUE(TaskbarReleasedFirst);
    EXPECT_TRUE(LogNotYetSaved);
    // The taskbar is reset to state 0 before it is released.
    EXPECT_EQ(View.Taskbar, (std::vector<std::string>{"state 0", "released"}));
    EXPECT_EQ(Services.Calls, std::vector<std::string>{"UpdateChecker released"});
    EXPECT_TRUE(std::filesystem::exists(Services.LogFile));
    // The log writer is dropped once it is saved, so a second FormDestroy has nothing left to
    // release.
    EXPECT_EQ(Dlg->LogWriter(), nullptr);
    Dlg->FormDestroy(); // a second time is harmless
}

} // namespace
