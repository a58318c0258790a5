// A window that records what the controller asks of it and answers from
// scripts: the dialog, the message boxes and the taskbar.
#pragma once

#include "tests/fixtures/TestLoop.h"
#include "ui/MainView.h"
#include "ui/U_TaskBarProgressUnit.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One row of the fake file list; AddRow always creates it unselected, and only SelectRows ever
// sets Selected, so a test must select rows itself before a double-click.
struct TFakeRow {
    std::string Caption;
    TSignStatus Status = ssPending;
    bool Selected = false;
};

// The arguments of one ShowMessageBox call, kept in Boxes in call order so a test can check the
// text, caption and style of each box.
struct TFakeMessageBox {
    std::string Text, Caption;
    std::uint32_t Style = 0;
};

// Work posted to the user-interface thread (from any thread), run when the
// test says so.
using TFakeDispatcher = TTestLoop;

// Every IMainView call either writes a public field that the test reads back or takes the next
// scripted answer. Calls with a visible effect also append to Events, which gives an ordered
// trace, while field, check and digest writes only change their maps.
class TFakeMainView : public IMainView {
public:
    // What reaches the taskbar: "value C/T", "state F", "released".
    std::vector<std::string> Taskbar;
    // When false, CreateTaskbarPort returns null, so the controller's path without a taskbar can
    // be tested and Taskbar stays empty.
    bool HasTaskbar = true;
    // Every call that changes the window, in order (fields and rows aside);
    // a log-pane addition is "Log " and its text.
    std::vector<std::string> Events;

    std::string Caption;
    // A field never written reads back as an empty string through FieldText.
    std::map<TMainField, std::string> Fields;
    std::map<TMainField, bool> Enabled;
    // Both boxes are preset because Checked uses at(): asking for a box missing from this map
    // throws std::out_of_range.
    std::map<TMainCheck, bool> Checks{{TMainCheck::timestamp_chk, true},
                                      {TMainCheck::password_chk, false}};
    // Preset for the same reason as Checks: DigestIndex uses at().
    std::map<TMainDigestList, int> Digests{{TMainDigestList::timeDigest_cmb, 0},
                                           {TMainDigestList::certDigest_cmb, 0}};
    std::optional<bool> DownloadLinkVisible; // unset: never touched
    std::vector<TFakeRow> Rows;
    // Tests often preseed this to show whether a batch cleared the pane or left the earlier text
    // in place.
    std::vector<std::string> LogAdditions; // Memo1 since its last clearing
    // These hold 100 and 0 until the controller sets them; each later set also logs an event.
    int ProgressMax = 100, ProgressPosition = 0;
    bool CheckForUpdateEnabled = true;

    // Each ExecuteOpenDialog takes the front entry; a queued nullopt also reads as a cancel, so a
    // cancel can be scripted between real answers.
    std::deque<std::optional<std::string>> DialogAnswers; // empty: cancelled
    std::vector<std::string> DialogFilters;
    std::vector<std::string> Messages; // the simple message dialog
    std::vector<TFakeMessageBox> Boxes;
    // Each ShowMessageBox takes the front entry; when the queue is empty the box answers 1.
    std::deque<int> BoxAnswers; // empty: IDOK
    std::vector<std::string> Opened, OpenedEx;
    int AboutShown = 0, CloseRequests = 0;
    // Work posted through Dispatcher() waits here until the test runs it.
    TFakeDispatcher UiThread;

    // at() throws for an index past the last row; selections are only ever added here, never
    // cleared.
    void SelectRows(std::initializer_list<int> Indexes) {
        for (int Index : Indexes)
            Rows.at(static_cast<std::size_t>(Index)).Selected = true;
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> Result;
        for (const auto& Row : Rows)
            Result.push_back(Row.Caption);
        return Result;
    }

    // The box and its event are recorded before the answer is chosen, so an unscripted box still
    // shows up in Boxes and Events.
    int ShowMessageBox(const std::string& Text, const std::string& BoxCaption,
                       std::uint32_t Style) override {
        Boxes.push_back({Text, BoxCaption, Style});
        Events.push_back("MessageBox " + Text);
        if (BoxAnswers.empty())
            return 1;
        const int Answer = BoxAnswers.front();
        BoxAnswers.pop_front();
        return Answer;
    }
    void SetCaption(const std::string& Text) override { Caption = Text; }
    std::string FieldText(TMainField Field) const override {
        const auto Found = Fields.find(Field);
        return Found == Fields.end() ? std::string() : Found->second;
    }
    void SetFieldText(TMainField Field, const std::string& Text) override { Fields[Field] = Text; }
    void SetFieldEnabled(TMainField Field, bool Value) override { Enabled[Field] = Value; }
    bool Checked(TMainCheck Box) const override { return Checks.at(Box); }
    void SetChecked(TMainCheck Box, bool Value) override { Checks[Box] = Value; }
    int DigestIndex(TMainDigestList List) const override { return Digests.at(List); }
    // Only 0 and 1 are kept; any other index, such as 2 or -5, is stored as -1, so a later
    // DigestIndex reports -1.
    void SetDigestIndex(TMainDigestList List, int Index) override {
        Digests[List] = Index >= 0 && Index < 2 ? Index : -1;
    }
    void SetDownloadLinkVisible(bool Visible) override { DownloadLinkVisible = Visible; }
    int RowCount() const override { return static_cast<int>(Rows.size()); }
    void AddRow(const std::string& RowCaption, TSignStatus Status) override {
        Rows.push_back({RowCaption, Status, false});
    }
    // The caller must pass an existing index; the rows after it move down by one.
    void DeleteRow(int Index) override { Rows.erase(Rows.begin() + Index); }
    void DeleteAllRows() override { Rows.clear(); }
    std::string RowCaption(int Index) const override {
        return Rows.at(static_cast<std::size_t>(Index)).Caption;
    }
    bool RowSelected(int Index) const override {
        return Rows.at(static_cast<std::size_t>(Index)).Selected;
    }
    // The status goes into Events as its number, so setting row 1 to a status whose value is 1
    // records "SetRowStatus 1 1".
    void SetRowStatus(int Index, TSignStatus Status) override {
        Rows.at(static_cast<std::size_t>(Index)).Status = Status;
        Events.push_back("SetRowStatus " + std::to_string(Index) + " " + std::to_string(Status));
    }
    TSignStatus RowStatus(int Index) const override {
        return Rows.at(static_cast<std::size_t>(Index)).Status;
    }
    void ScrollRowIntoView(int Index) override {
        Events.push_back("ScrollRowIntoView " + std::to_string(Index));
    }
    void RedrawList() override { Events.push_back("RedrawList"); }
    // Each call adds one entry to both lists; a batch row makes three of these calls.
    void AddLogText(const std::string& Text) override {
        LogAdditions.push_back(Text);
        Events.push_back("Log " + Text);
    }
    // Only the pane's copy is emptied; Events keeps "ClearLog", so tests can see where in the
    // sequence the clearing happened.
    void ClearLog() override {
        LogAdditions.clear();
        Events.push_back("ClearLog");
    }
    void RedrawLog() override { Events.push_back("RedrawLog"); }
    void SetProgressBarMax(int Max) override {
        ProgressMax = Max;
        Events.push_back("ProgressMax " + std::to_string(Max));
    }
    void SetProgressBarPosition(int Position) override {
        ProgressPosition = Position;
        Events.push_back("ProgressPosition " + std::to_string(Position));
    }
    void SetCheckForUpdateEnabled(bool Value) override { CheckForUpdateEnabled = Value; }
    // The filter is recorded even when the dialog is cancelled because the queue is empty.
    std::optional<std::string> ExecuteOpenDialog(const std::string& Filter) override {
        DialogFilters.push_back(Filter);
        if (DialogAnswers.empty())
            return std::nullopt;
        auto Answer = DialogAnswers.front();
        DialogAnswers.pop_front();
        return Answer;
    }
    // The certificate picker: what it offered, and the answer it gives.
    std::vector<std::vector<TStoreCertificate>> PickerOffers;
    // The same answer comes back on every call; unlike the dialog queues, it is never consumed.
    std::optional<std::string> PickerAnswer;
    std::optional<std::string>
    ChooseStoreCertificate(const std::vector<TStoreCertificate>& Certificates) override {
        PickerOffers.push_back(Certificates);
        return PickerAnswer;
    }
    // The several-file dialog: the next answer here, else the one-file
    // dialog's answer as one file or none.
    std::deque<std::vector<std::string>> MultiDialogAnswers;
    // The filter is recorded here only when a scripted answer is used; otherwise the call goes to
    // IMainView's own ExecuteOpenDialogFiles.
    std::vector<std::string> ExecuteOpenDialogFiles(const std::string& Filter) override {
        if (MultiDialogAnswers.empty())
            return IMainView::ExecuteOpenDialogFiles(Filter);
        DialogFilters.push_back(Filter);
        auto Answer = MultiDialogAnswers.front();
        MultiDialogAnswers.pop_front();
        return Answer;
    }
    // Every SetBatchRunning, in order, and the ticked "files at once".
    std::vector<bool> BatchRunningCalls;
    // Only the last count passed to SetFilesAtOnce is kept.
    int FilesAtOnceTicked = 0;
    void SetBatchRunning(bool Running) override { BatchRunningCalls.push_back(Running); }
    void SetFilesAtOnce(int Count) override { FilesAtOnceTicked = Count; }
    void ShowMessage(const std::string& Text) override {
        Messages.push_back(Text);
        Events.push_back("Message " + Text);
    }
    void OpenAddress(const std::string& Address) override { Opened.push_back(Address); }
    void OpenAddressEx(const std::string& Address) override { OpenedEx.push_back(Address); }
    void ShowAbout() override { ++AboutShown; }
    void CloseWindow() override { ++CloseRequests; }
    IUiDispatcher& Dispatcher() override { return UiThread; }
    // Each port writes into this view's Taskbar and adds "released" when it is destroyed, which
    // shows when the controller dropped it.
    std::unique_ptr<ITaskbarPort> CreateTaskbarPort() override {
        if (!HasTaskbar)
            return nullptr;
        return std::make_unique<TRecordingTaskbar>(Taskbar);
    }

    // Records what the taskbar receives into the view's list.
    class TRecordingTaskbar : public ITaskbarPort {
    public:
        // Record refers to the view's vector, so the port must not outlive the view that created
        // it.
        explicit TRecordingTaskbar(std::vector<std::string>& Record) : Record(Record) {}
        ~TRecordingTaskbar() override { Record.push_back("released"); }
        // Copying is blocked; a copy would write a second "released" when it was destroyed.
        TRecordingTaskbar(const TRecordingTaskbar&) = delete;
        TRecordingTaskbar& operator=(const TRecordingTaskbar&) = delete;
        // For example, (1, 4) records "value 1/4".
        void SetProgressValue(std::int64_t Completed, std::int64_t Total) override {
            Record.push_back("value " + std::to_string(Completed) + "/" + std::to_string(Total));
        }
        // The flags are written as a decimal number.
        void SetProgressState(std::uint32_t Flags) override {
            Record.push_back("state " + std::to_string(Flags));
        }

    private:
        std::vector<std::string>& Record;
    };
};
