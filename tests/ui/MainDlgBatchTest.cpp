// The "Sign" batch and the double-click: checks, progress, the log pane,
// judging each run and the summary.
#include "signing/SignToolDiscovery.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/ui/MainDlgFixture.h"
#include "ui/SignBatch.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// One bad configuration, and the single message the Sign command must show for it.
struct TCheckCase {
    const char* Name;
    std::set<std::string> Existing;   // files made in a folder of the test's own
    std::string ToolField, CertField; // names in that folder; "bin" is a folder
    // How many list rows are added before Sign is pressed.
    int Rows;
    const char* Message;
};

class BatchChecks : public MainDlgTest, public ::testing::WithParamInterface<TCheckCase> {
protected:
    // Makes a real folder named "bin", so the cases that name it point at a directory rather than
    // a file.
    void SetUp() override { fs::create_directory(Folder / "bin"); }
    // An empty name stays empty, so the field is blank rather than holding the folder's own path.
    std::string InFolder(const std::string& Name) const {
        return Name.empty() ? Name : (Folder / Name).string();
    }
    // Temp must be declared before Folder, because Folder is initialised from it.
    const TTempFolder Temp;
    const fs::path Folder{Temp.Path()};
};

// The checks run through the system's own file test over real paths, so a
// folder named as the tool or the certificate counts as missing.
TEST_P(BatchChecks, StopAtTheFirstFailedCheckAndTouchNothing) {
    const TCheckCase& Case = GetParam();
    Start();
    for (const auto& Name : Case.Existing)
        std::ofstream(Folder / Name) << "x";
    // Switches to checks on the real disk, so the files made above and the "bin" folder are judged
    // as they really are.
    Services.FileTest = [](const std::string& Path) { return IsExistingFile(Path); };
    View.Fields[TMainField::signtool_txt] = InFolder(Case.ToolField);
    View.Fields[TMainField::certifpath_txt] = InFolder(Case.CertField);
    AddRows(Case.Rows);
    // Preseeded so the test can show that a failed check leaves the pane uncleared.
    View.LogAdditions = {"earlier text"};
    // Earlier records are cleared so that only what Sign does remains.
    View.Events.clear();
    View.Taskbar.clear();

    ASSERT_TRUE(SignAll());

    // The message is the only change the window sees: no ClearLog, no progress and no row updates.
    EXPECT_EQ(View.Events, std::vector<std::string>{std::string("Message ") + Case.Message});
    EXPECT_EQ(View.LogAdditions, std::vector<std::string>{"earlier text"});
    EXPECT_TRUE(View.Taskbar.empty());
    EXPECT_TRUE(Services.CommandLines.empty());
}

// The checks run in the order tool, certificate, list; for example, BothMissingToolFirst has no
// files and no rows, yet only the tool is reported.
const TCheckCase CheckCases[] = {
    {"EmptyToolPath", {"cert.pfx"}, "", "cert.pfx", 1, "SignTool not found !"},
    {"FolderAsTool", {"cert.pfx"}, "bin", "cert.pfx", 1, "SignTool not found !"},
    {"BothMissingToolFirst", {}, "tool.exe", "cert.pfx", 0, "SignTool not found !"},
    {"EmptyCertificate", {"tool.exe"}, "tool.exe", "", 1, "Certificate not found !"},
    {"MissingCertificate", {"tool.exe"}, "tool.exe", "gone.pfx", 1, "Certificate not found !"},
    {"FolderAsCertificate", {"tool.exe"}, "tool.exe", "bin", 1, "Certificate not found !"},
    {"EmptyList", {"tool.exe", "cert.pfx"}, "tool.exe", "cert.pfx", 0, "No file to sign !"},
};
// Each case's Name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Checks, BatchChecks, ::testing::ValuesIn(CheckCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// What one row of a batch does to the window, in order: the pane's three
// additions, then the row's status, its scrolling and the list's redraw.
std::vector<std::string> RowSteps(int Index, const std::string& Output, TSignStatus Status) {
    // Rows are expected to be captioned C:\build\file1.exe onward, so index 0 maps to file1.exe.
    const std::string Row = std::to_string(Index);
    return {"Log >> C:\\build\\file" + std::to_string(Index + 1) + ".exe",
            "Log " + Output,
            "Log ---------------",
            "SetRowStatus " + Row + " " + std::to_string(Status),
            "ScrollRowIntoView " + Row,
            "RedrawList"};
}

// Concatenates the parts in order into one expected event list.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> Parts) {
    std::vector<std::string> All;
    for (const auto& Part : Parts)
        All.insert(All.end(), Part.begin(), Part.end());
    return All;
}

// Five rows give a bar maximum of 4. The taskbar steps from 0/4 to 4/4 and returns to 0/4 at the
// end, and a second run starts again at 0/4.
TEST_F(MainDlgTest, FiveFilesDriveBarAndTaskbarAndALaterRunStartsWhereTheLastEnded) {
    ConfigureSigning();
    Start();
    AddRows(5);
    View.Taskbar.clear();

    ASSERT_TRUE(SignAll());
    EXPECT_EQ(View.Taskbar,
              (std::vector<std::string>{"value 10/4", "value 0/4", "value 1/4", "value 2/4",
                                        "value 3/4", "value 4/4", "value 0/4"}));
    EXPECT_EQ(View.ProgressMax, 4);
    EXPECT_EQ(View.ProgressPosition, 0);

    View.Taskbar.clear();
    ASSERT_TRUE(SignAll());
    EXPECT_EQ(View.Taskbar.front(), "value 0/4");
}

// One file gives a maximum of 1 - 1 = 0, so the taskbar only ever shows x/0.
TEST_F(MainDlgTest, OneFileGivesMaximumZero) {
    ConfigureSigning();
    Start();
    AddRows(1);
    View.Taskbar.clear();

    ASSERT_TRUE(SignAll());
    EXPECT_EQ(View.ProgressMax, 0);
    EXPECT_EQ(View.Taskbar, (std::vector<std::string>{"value 10/0", "value 0/0", "value 0/0"}));
}

TEST_F(MainDlgTest, BatchStepsInOrderWithThreePaneAdditionsPerFile) {
    ConfigureSigning();
    Start();
    AddRows(3);
    View.LogAdditions = {"old"};
    View.Events.clear();
    int Next = 0;
    // Next counts the calls, so only the second run prints the error and returns exit code 1.
    Services.Tool = [&](const std::string&, std::string& Output) {
        Output += ++Next == 2 ? "SignTool Error: no\r\n" : "Successfully signed\r\n";
        return Next == 2 ? 1u : 0u;
    };

    ASSERT_TRUE(SignAll());

    // The pane is cleared and redrawn first, the maximum is 2 for three files, and the position
    // advances before every row after the first. The summary comes before the position returns to
    // 0.
    EXPECT_EQ(View.Events, Joined({{"ClearLog", "RedrawLog", "ProgressMax 2", "ProgressPosition 0"},
                                   RowSteps(0, "Successfully signed\r\n", ssSigned),
                                   {"ProgressPosition 1"},
                                   RowSteps(1, "SignTool Error: no\r\n", ssFailed),
                                   {"ProgressPosition 2"},
                                   RowSteps(2, "Successfully signed\r\n", ssSigned),
                                   {"Message 2 files signed\n\r0 warnings\n\r1 files failed",
                                    "ProgressPosition 0"}}));
}

TEST_F(MainDlgTest, TheToolGetsTheCommandLineOfTheWindowsCurrentSettings) {
    ConfigureSigning();
    // These settings are read at Start; the timestamp box is unticked afterwards, so the command
    // line must follow the window's state at the time of Sign.
    Services.Settings["Password"] = "pass word";
    Services.Settings["TimeStampURL"] = "http://ts.example";
    Services.Settings["CertDigest"] = "1";
    Start();
    View.Checks[TMainCheck::timestamp_chk] = false;
    AddRows(1);

    ASSERT_TRUE(SignAll());

    TSigningSettings Expected;
    Expected.SignTool = "tools/signtool.exe";
    Expected.Certificate = "keys/code.pfx";
    Expected.Password = "pass word";
    Expected.TimeStamping = false;
    Expected.TimeStampURL = "http://ts.example";
    Expected.CertDigest = 1;
    // Nothing sets a time-stamp digest, so it stays at the view's preset index 0.
    Expected.TimeStampDigest = 0;
    ASSERT_EQ(Services.CommandLines.size(), 1u);
    EXPECT_EQ(Services.CommandLines[0], BuildSignCommandLine(Expected, "C:\\build\\file1.exe"));
}

struct TRun {
    std::string Output;
    std::uint32_t ExitCode;
    TSignStatus Status;
    bool Warning;
};

// Each row's tool run, and what the batch makes of it.
const TRun Runs[] = {
    {"Done Adding Additional Store\r\nSuccessfully signed: C:\\a.exe\r\n", 0, ssSigned, false},
    {"SUCCESS", 0, ssSigned, false},
    {"Warning: no timestamp\r\nSuccessfully signed: C:\\a.exe\r\n", 0, ssSigned, true},
    // The letters decide, not the word...
    {"unsuccessful", 0, ssSigned, false},
    // ...except when the tool reports its failure code.
    {"SignTool Error: the signing was unsuccessful.\r\n", 1, ssFailed, false},
    {"SignTool Error: File not found: C:\\success\\app.exe\r\n", 1, ssFailed, false},
    {"SignTool Error: C:\\success\\app.exe\r\nWarning: x\r\n", 1, ssFailed, true},
    {"Number of warnings: 1\r\n", 0, ssFailed, true},
    {"", 0xFFFFFFFFu, ssFailed, false}, // the tool could not be started
    {"Successfully signed", 2, ssSigned, false},
};

// Each run is judged on fresh counters, so exactly one of Signed and Failed becomes 1.
TEST(JudgeSignRun, LettersDecideUnlessTheToolReportsFailure) {
    for (const TRun& Run : Runs) {
        SCOPED_TRACE(Run.Output + " / exit " + std::to_string(Run.ExitCode));
        TBatchCounters Counters;
        EXPECT_EQ(Counters.Count(Run.Output, Run.ExitCode), Run.Status);
        EXPECT_EQ(Counters.Warnings, Run.Warning ? 1 : 0);
        EXPECT_EQ(Counters.Signed + Counters.Failed, 1);
    }
}

// Runs gives 5 signed rows (0-3 and 9), 5 failed rows (4-8) and 3 warnings (rows 2, 6 and 7),
// which is the summary expected below.
TEST_F(MainDlgTest, BatchMarksEachRowAndSumsUp) {
    ConfigureSigning();
    Start();
    const int Count = static_cast<int>(std::size(Runs));
    AddRows(Count);
    int Next = 0;
    Services.Tool = [&](const std::string&, std::string& Output) {
        Output += Runs[Next].Output;
        return Runs[Next++].ExitCode;
    };

    ASSERT_TRUE(SignAll());

    std::vector<TSignStatus> Expected;
    for (const TRun& Run : Runs)
        Expected.push_back(Run.Status);
    EXPECT_EQ(Statuses(), Expected);
    EXPECT_EQ(View.Messages,
              std::vector<std::string>{"5 files signed\n\r3 warnings\n\r5 files failed"});
}

// The counters are set directly here, so SummaryText is checked only as formatting, with "\n\r"
// between its three parts.
TEST(BatchSummary, ByteForByte) {
    TBatchCounters Counters;
    Counters.Count("Successfully signed", 0);
    EXPECT_EQ(Counters.SummaryText(), "1 files signed\n\r0 warnings\n\r0 files failed");
    Counters.Signed = 12;
    Counters.Warnings = 0;
    Counters.Failed = 305;
    EXPECT_EQ(Counters.SummaryText(), "12 files signed\n\r0 warnings\n\r305 files failed");
}

TEST_F(MainDlgTest, ARunnerErrorEndsTheBatchAtThatEntry) {
    ConfigureSigning();
    Start();
    AddRows(4);
    ASSERT_TRUE(SignAll()); // all signed once
    View.Messages.clear();
    int Calls = 0;
    // Runs 1 and 2 fail normally; run 3, on file3, throws.
    Services.Tool = [&](const std::string&, std::string& Output) -> std::uint32_t {
        if (++Calls == 3)
            throw EOSError(232, "The pipe is being closed.");
        Output += "SignTool Error: nope";
        return 1;
    };

    // The error ends the batch later, on the window's thread, as an error box.
    ASSERT_TRUE(SignAll());

    // Rows 2 and 3 keep the status from the first batch, because the error stops the batch before
    // they are marked again.
    EXPECT_EQ(Statuses(), (std::vector<TSignStatus>{ssFailed, ssFailed, ssSigned, ssSigned}));
    EXPECT_TRUE(View.Messages.empty());
    EXPECT_EQ(View.ProgressPosition, 2);
    // The header for file3 is written before its run, so it is the last addition made.
    EXPECT_EQ(View.LogAdditions.back(), ">> C:\\build\\file3.exe");
    ASSERT_EQ(View.Boxes.size(), 1u);
    EXPECT_EQ(View.Boxes[0].Text, "The pipe is being closed.");
    EXPECT_EQ(View.Boxes[0].Caption, "Quorvel");
    EXPECT_EQ(View.Boxes[0].Style, MB_ICONERROR_Flag);
}

TEST_F(MainDlgTest, DoubleClickSignsTheFirstSelectedRowAlone) {
    Start(); // nothing configured: the double-click makes no checks
    AddRows(4);
    View.SelectRows({1, 3});
    View.LogAdditions = {"kept"};
    View.Events.clear();
    View.Taskbar.clear();
    Services.Tool = [](const std::string&, std::string& Output) {
        Output += "Warning: x\r\nSuccessfully signed\r\n";
        return 0u;
    };

    // Rows 1 and 3 are selected, but only row 1 (file2) is signed; there is no ClearLog, no
    // progress, no scroll and no taskbar.
    ASSERT_TRUE(Dlg->Guard([&] { Dlg->lstDblClick(); }));

    EXPECT_EQ(View.Events,
              (std::vector<std::string>{"Log >> C:\\build\\file2.exe",
                                        "Log Warning: x\r\nSuccessfully signed\r\n",
                                        "Log ---------------", "SetRowStatus 1 1",
                                        "Message 1 files signed\n\r1 warnings\n\r0 files failed"}));
    EXPECT_EQ(View.LogAdditions.front(), "kept");
    EXPECT_TRUE(View.Taskbar.empty());
}

// With no row selected the double-click changes nothing and runs no tool.
TEST_F(MainDlgTest, DoubleClickWithoutSelectionDoesNothing) {
    Start();
    AddRows(3);
    View.Events.clear();

    ASSERT_TRUE(Dlg->Guard([&] { Dlg->lstDblClick(); }));
    EXPECT_TRUE(View.Events.empty());
    EXPECT_TRUE(Services.CommandLines.empty());
}

TEST_F(MainDlgTest, DoubleClickWithAMissingToolCountsOneFailedFile) {
    Start();
    AddRows(1);
    View.SelectRows({0});
    // The tool returns this exit code and writes no output.
    Services.Tool = [](const std::string&, std::string&) { return 0xFFFFFFFFu; };

    ASSERT_TRUE(Dlg->Guard([&] { Dlg->lstDblClick(); }));
    EXPECT_EQ(Statuses(), std::vector<TSignStatus>{ssFailed});
    EXPECT_EQ(View.Messages,
              std::vector<std::string>{"0 files signed\n\r0 warnings\n\r1 files failed"});
    // Entry 0 is the file's header; entry 1 is the tool's output, which is empty here.
    EXPECT_EQ(View.LogAdditions[1], "");
}

} // namespace
