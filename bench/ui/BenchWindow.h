// A headless window for the batch benchmarks: what a real one keeps (the
// rows, the pane's text), the tests' loop as its dispatcher, which the
// measuring thread turns as a window's message loop would, and the services
// a batch uses.
#pragma once

#include "core/ValueNames.h"
#include "log/U_Log.h"
#include "signing/CommandRunner.h"
#include "tests/fixtures/TestLoop.h"
#include "ui/MainServices.h"
#include "ui/MainView.h"
#include "ui/U_TaskBarProgressUnit.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using TBenchClock = std::chrono::steady_clock;

// Times each piece of work posted to Loop, as it runs on the window's thread.
class TTimedDispatcher : public IUiDispatcher {
public:
    // Loop is held by reference, so the loop must outlive this dispatcher and every piece of work
    // still queued on it.
    explicit TTimedDispatcher(TTestLoop& Loop) : Loop(Loop) {}
    // Post only queues a wrapper: Work runs later, when the measuring thread pumps Loop, and the
    // wrapper captures this, so the dispatcher must outlive anything still queued.
    void Post(std::function<void()> Work) override {
        Loop.Post([this, Work = std::move(Work)] {
            const auto Start = TBenchClock::now();
            Work();
            // Longest is the maximum over all work run since it was last cleared; a caller resets
            // it to zero before each batch to get that batch's longest step.
            Longest = std::max(Longest, TBenchClock::now() - Start);
        });
    }
    TBenchClock::duration Longest{}; // read and written on the window's thread

private:
    TTestLoop& Loop;
};

// Keeps in memory what a batch changes (rows, log pane, summary, progress times), answers every
// message box with 1, and offers no open dialog, address or taskbar port.
class TBenchView : public IMainView {
public:
    struct TRow {
        std::string Caption;
        TSignStatus Status;
    };
    std::vector<TRow> Rows;
    std::string Pane, Summary;
    std::vector<TBenchClock::time_point> Positions; // when each progress position was set
    std::string Tool, Certificate, Password = "password", TimeStampUrl = "http://timestamp.example";
    bool TimeStamping = true;
    TTestLoop UiThread; // pumped by the thread that measures
    // Declared after UiThread, so member initialisation order gives it an already constructed loop
    // to bind to.
    TTimedDispatcher TimedUiThread{UiThread};

    int ShowMessageBox(const std::string&, const std::string&, std::uint32_t) override { return 1; }
    void SetCaption(const std::string&) override {}
    // Any field other than the three named ones gets Password, so the password field is served by
    // the final return.
    std::string FieldText(TMainField Field) const override {
        if (Field == TMainField::signtool_txt)
            return Tool;
        if (Field == TMainField::certifpath_txt)
            return Certificate;
        if (Field == TMainField::timestamp_txt)
            return TimeStampUrl;
        return Password;
    }
    void SetFieldText(TMainField, const std::string&) override {}
    void SetFieldEnabled(TMainField, bool) override {}
    // Every check box reports TimeStamping, whichever one is asked about.
    bool Checked(TMainCheck) const override { return TimeStamping; }
    void SetChecked(TMainCheck, bool) override {}
    // Every digest list reports index 0.
    int DigestIndex(TMainDigestList) const override { return 0; }
    void SetDigestIndex(TMainDigestList, int) override {}
    void SetDownloadLinkVisible(bool) override {}
    int RowCount() const override { return static_cast<int>(Rows.size()); }
    void AddRow(const std::string& Caption, TSignStatus Status) override {
        Rows.push_back({Caption, Status});
    }
    // Index must lie in 0..RowCount()-1; rows after it move down by one.
    void DeleteRow(int Index) override { Rows.erase(Rows.begin() + Index); }
    void DeleteAllRows() override { Rows.clear(); }
    // Index must lie in 0..RowCount()-1, since operator[] does not check it.
    std::string RowCaption(int Index) const override {
        return Rows[static_cast<std::size_t>(Index)].Caption;
    }
    bool RowSelected(int) const override { return false; }
    void SetRowStatus(int Index, TSignStatus Status) override {
        Rows[static_cast<std::size_t>(Index)].Status = Status;
    }
    void ScrollRowIntoView(int) override {}
    void RedrawList() override {}
    // Each text becomes one line ending in \r\n; ConcurrentBatchBench searches this pane for
    // "SignTool Error" when a file fails.
    void AddLogText(const std::string& Text) override { Pane += Text + "\r\n"; }
    void ClearLog() override { Pane.clear(); }
    void RedrawLog() override {}
    void SetProgressBarMax(int) override {}
    // Only the moment is recorded; the value is ignored.
    void SetProgressBarPosition(int) override { Positions.push_back(TBenchClock::now()); }
    void SetCheckForUpdateEnabled(bool) override {}
    std::optional<std::string> ExecuteOpenDialog(const std::string&) override {
        return std::nullopt;
    }
    // Only the latest summary is kept.
    void ShowMessage(const std::string& Text) override { Summary = Text; }
    void OpenAddress(const std::string&) override {}
    void OpenAddressEx(const std::string&) override {}
    void ShowAbout() override {}
    void CloseWindow() override {}
    // Hands out the timing wrapper rather than the bare loop, so every effect the batch posts is
    // timed.
    IUiDispatcher& Dispatcher() override { return TimedUiThread; }
    std::unique_ptr<ITaskbarPort> CreateTaskbarPort() override { return nullptr; }
};

// Only what a batch touches: the stored number of files at once, the
// runner and the file test.
class TBenchServices : public IMainServices {
public:
    // Returned for the FilesAtOnce setting. ConcurrentBatchBench sets it to "1" or "4" before
    // building each TMainDlg.
    std::string FilesAtOnce = "1";

    std::string ExePath() override { return {}; }
    std::vector<std::string> Arguments() override { return {}; }
    std::string FileVersionText(const std::string&) override { return {}; }
    // Every other name reads as an empty string.
    std::string ReadSetting(const std::string& Name) override {
        return Name == ValueNames::FilesAtOnce ? FilesAtOnce : std::string();
    }
    bool WriteSetting(const std::string&, const std::string&) override { return true; }
    bool WriteIntSetting(const std::string&, std::int32_t) override { return true; }
    std::vector<std::string> TakeStoreNotices() override { return {}; }
    void ImportPortableSettings() override {}
    void RecordRunningExecutable() override {}
    std::string LogFilePath() override { return {}; }
    std::vector<std::string> LoadFileList() override { return {}; }
    void SaveFileList(const std::vector<std::string>&) override {}
    std::string CleanProgramVirtualStore() override { return {}; }
    bool IsInstalled() override { return true; }
    void FinishPortableUse() override {}
    std::unique_ptr<TKLog> CreateLog(const std::string&, bool) override { return nullptr; }
    void WriteEnvironmentFacts(TKLog&, const std::optional<std::string>&) override {}
    std::unique_ptr<IMainUpdateChecker> CreateUpdateChecker(TKLog&, IUiDispatcher&,
                                                            IUpdateCheckOwner&) override {
        return nullptr;
    }
    // The same RunAndCapture that BatchBench's bare loop calls directly, so both sides of its
    // comparison use one runner.
    TCommandRunner CommandRunner() override { return &RunAndCapture; }
    std::uint32_t RunCommandWith(const std::string& CommandLine, std::string& Output,
                                 const TRunOptions& Options) override {
        return RunAndCaptureWith(CommandLine, Output, Options);
    }
    std::vector<TStoreCertificate> StoreCertificates() override { return {}; }
    bool StoreCertificatePresent(const std::string&) override { return false; }
    // Every path counts as present, so BatchBench's made-up paths pass the file test without
    // existing.
    bool FileExists(const std::string&) override { return true; }
    std::string SignToolSdkFolder() override { return {}; }
    std::vector<std::string> ListFolder(const std::string&) override { return {}; }
};
