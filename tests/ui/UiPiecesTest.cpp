// The taskbar progress indicator, the message boxes, the text storage and
// the About window's logic.
#include "core/Addresses.h"
#include "tests/fixtures/TestLoop.h"
#include "tests/ui/FakeMainView.h"
#include "ui/U_MsgDlg.h"
#include "ui/U_TaskBarProgressUnit.h"
#include "ui/U_about.h"
#include "ui/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using TRecord = std::vector<std::string>;

// Wraps the fake view's recording taskbar, so every port call from a bar is appended to Record as
// text.
std::unique_ptr<ITaskbarPort> RecordingPort(TRecord& Record) {
    return std::make_unique<TFakeMainView::TRecordingTaskbar>(Record);
}

// Construction sends no progress, normal, then no progress again (per the state table below). It
// leaves Max 100, Position 10 and the bar hidden.
TEST(TaskProgressBar, ConstructionLeavesNoProgressWithTheStoredTenAndHundred) {
    TRecord Record;
    {
        TTaskProgressBar Bar(RecordingPort(Record));
        EXPECT_EQ(Record, (TRecord{"state 0", "state 2", "state 0"}));
        EXPECT_EQ(Bar.Max, 100);
        EXPECT_EQ(Bar.Position, 10);
        EXPECT_EQ(Bar.State, tpsNoProgress);
        EXPECT_FALSE(Bar.Visible);
        Record.clear();
        // SetMax sends the stored position over the new maximum even when the position is larger,
        // as value 10/7 shows.
        Bar.SetMax(7);
        EXPECT_EQ(Record, TRecord{"value 10/7"});
        Record.clear();
    }
    // Leaving the scope destroys the bar, which sends state 0 before releasing its port.
    EXPECT_EQ(Record, (TRecord{"state 0", "released"}));
}

TEST(TaskProgressBar, StatesSendTheirFlagsFromTheTable) {
    TRecord Record;
    TTaskProgressBar Bar(RecordingPort(Record));
    const std::pair<TTaskProgressState, const char*> Cases[] = {
        {tpsNoProgress, "state 0"}, {tpsIndeterminate, "state 1"}, {tpsNormal, "state 2"},
        {tpsError, "state 4"},      {tpsPaused, "state 8"},
    };
    for (const auto& [State, Sent] : Cases) {
        Record.clear();
        Bar.SetState(State);
        EXPECT_EQ(Record, TRecord{Sent});
        EXPECT_EQ(Bar.State, State);
    }
}

// The second SetVisible(true) sends nothing because the state is already normal. Hiding sends
// state 0 and clears Visible.
TEST(TaskProgressBar, VisibleSendsNormalOnlyWhenNotAlreadyNormal) {
    TRecord Record;
    TTaskProgressBar Bar(RecordingPort(Record));
    Record.clear();
    Bar.SetVisible(true);
    Bar.SetVisible(true);
    Bar.SetVisible(false);
    EXPECT_EQ(Record, (TRecord{"state 2", "state 0"}));
    EXPECT_FALSE(Bar.Visible);
}

// With a null port only Max is stored: Position stays 0 and State stays tpsNormal despite the
// calls.
TEST(TaskProgressBar, WithoutATaskbarEveryCallIsInert) {
    TTaskProgressBar Bar(nullptr);
    Bar.SetMax(4);
    Bar.SetPosition(3);
    Bar.SetState(tpsError);
    Bar.SetVisible(true);
    EXPECT_EQ(Bar.Max, 4);
    EXPECT_EQ(Bar.Position, 0);
    EXPECT_EQ(Bar.State, tpsNormal);
}

// Each case gets a fresh owner with one queued answer of 2, which ShowMsgBox must return
// unchanged. The recorded style and caption come from the button and kind tables.
TEST(ShowMsgBox, StyleAndCaptionTables) {
    struct TCase {
        int Buttons, Kind;
        std::uint32_t Style;
        const char* Caption;
    };
    const TCase Cases[] = {
        {mbsOk, mkMessage, 0x00, "Message"},
        {mbsYesNoCancel, mkWarning, 0x33, "Warning"},
        {mbsYesNo, mkError, 0x14, "Error"},
        {mbsOkCancel, mkQuestion, 0x21, "Question"},
        {mbsOk, mkInformation, 0x40, "Information"},
        {9, mkWarning, 0x30, "Warning"}, // unknown buttons: OK alone
        {mbsYesNo, 5, 0x04, ""},         // unknown kind: no caption, no icon
        {-1, -1, 0x00, ""},
    };
    for (const auto& Case : Cases) {
        TFakeMainView Owner;
        Owner.BoxAnswers = {2};
        EXPECT_EQ(ShowMsgBox(Owner, "text", Case.Buttons, Case.Kind), 2);
        ASSERT_EQ(Owner.Boxes.size(), 1u);
        EXPECT_EQ(Owner.Boxes[0].Style, Case.Style) << Case.Buttons << "/" << Case.Kind;
        EXPECT_EQ(Owner.Boxes[0].Caption, Case.Caption);
        EXPECT_EQ(Owner.Boxes[0].Text, "text");
    }
}

// AskYesNo returns the queued platform codes as they are, each time under the Question caption.
TEST(AskYesNo, ReturnsThePlatformsAnswer) {
    TFakeMainView Owner;
    Owner.BoxAnswers = {IDYES_Answer, IDNO_Answer};
    EXPECT_EQ(AskYesNo(Owner, "Go?"), 6);
    EXPECT_EQ(AskYesNo(Owner, "Go?"), 7);
    EXPECT_EQ(Owner.Boxes[0].Style, 0x24u);
    EXPECT_EQ(Owner.Boxes[0].Caption, "Question");
}

// GetText finds the key among the defaults regardless of case and returns the item at the same
// index. It returns the key as given when nothing matches, when Items is too short, or when the
// item is exactly unused; UNUSED in capitals is returned as is.
TEST(TextStorage, GetText) {
    TTextStorage Designed({"About", "Version :", "Application Name :"});
    Designed.Items = {"Info", "unused", "Programme :"};
    TTextStorage Shorter({"About", "Version :"});
    Shorter.Items = {"Info"};
    TTextStorage InCode;
    InCode.Items = {"About"};
    TTextStorage CaseCounts({"About"});
    CaseCounts.Items = {"UNUSED"};

    const std::tuple<const TTextStorage*, const char*, const char*> Cases[] = {
        {&Designed, "About", "Info"},
        {&Designed, "about", "Info"},
        {&Designed, "APPLICATION NAME :", "Programme :"},
        {&Designed, "Version :", "Version :"}, // "unused"
        {&Designed, "version :", "version :"}, // the key as given
        {&Designed, "Nothing", "Nothing"},
        {&Shorter, "Version :", "Version :"},
        {&InCode, "About", "About"},
        {&CaseCounts, "About", "UNUSED"},
    };
    for (const auto& [Storage, Key, Text] : Cases)
        EXPECT_EQ(Storage->GetText(Key), Text) << Key;
}

// Loaded copies the current Items into Defaults. Afterwards b matches default B at index 1 and
// yields the new item y.
TEST(TextStorage, LoadedMakesTheCurrentTextsTheKeys) {
    TTextStorage Storage;
    Storage.Items = {"A", "B"};
    EXPECT_EQ(Storage.GetText("b"), "b");
    Storage.Loaded();
    Storage.Items = {"x", "y"};
    EXPECT_EQ(Storage.GetText("b"), "y");
    EXPECT_EQ(Storage.Defaults, (std::vector<std::string>{"A", "B"}));
}

// Records each text and address the About dialog sets, counts ShowModal calls and answers each
// with Answer.
class TFakeAboutView : public IAboutView {
public:
    std::string Caption, AppName, Version;
    std::vector<std::string> Opened;
    bool Answer = true;
    int Shown = 0;
    void SetCaption(const std::string& Text) override { Caption = Text; }
    void SetAppNameText(const std::string& Text) override { AppName = Text; }
    void SetVersionText(const std::string& Text) override { Version = Text; }
    bool ShowModal() override {
        ++Shown;
        return Answer;
    }
    void OpenAddress(const std::string& Address) override { Opened.push_back(Address); }
};

// ShowAbout refreshes all three texts before showing, takes the version from the callback given
// the executable path, and returns the modal answer.
TEST(AboutDlg, RefreshesItsTextsBeforeShowing) {
    TFakeAboutView View;
    std::string AskedFor;
    TAboutDlg About(View, "C:\\Apps\\Quorvel.exe", [&](const std::string& Path) {
        AskedFor = Path;
        return std::string("2.1.1.20");
    });
    View.Answer = false;
    EXPECT_FALSE(About.ShowAbout());
    EXPECT_EQ(View.Shown, 1);
    EXPECT_EQ(View.Caption, "About Quorvel");
    EXPECT_EQ(View.AppName, "Application Name : Quorvel");
    EXPECT_EQ(View.Version, "Version : 2.1.1.20");
    EXPECT_EQ(AskedFor, "C:\\Apps\\Quorvel.exe");

    // A third item of unused leaves the version label at its default text.
    About.TS_about.Items = {"A propos", "Nom :", "unused"};
    About.RefreshInfo();
    EXPECT_EQ(View.Caption, "A propos Quorvel");
    EXPECT_EQ(View.AppName, "Nom : Quorvel");
    EXPECT_EQ(View.Version, "Version : 2.1.1.20");
}

// The mail link starts with mailto:, and the forum is the maker web site with /forum appended.
TEST(AboutDlg, LinksOpenTheMakersAddresses) {
    TFakeAboutView View;
    TAboutDlg About(View, "x", [](const std::string&) { return std::string(); });
    About.email_btnClick();
    About.web_btnClick();
    About.forum_btnClick();
    ASSERT_EQ(View.Opened.size(), 3u);
    EXPECT_EQ(View.Opened[0].rfind("mailto:", 0), 0u);
    EXPECT_EQ(View.Opened[1], Addresses::MakerWebSite);
    EXPECT_EQ(View.Opened[2], std::string(Addresses::MakerWebSite) + "/forum");
}

// A long run of work, at most two pieces at a time, starts two threads and
// keeps them, rather than one a piece; every ending comes back on the loop's
// thread with the piece no longer counted as running.
TEST(WorkerPool, KeepsItsThreadsForTheNextPieces) {
    TTestLoop Loop;
    TWorkerPool Pool(Loop);
    const std::thread::id LoopThread = std::this_thread::get_id();
    std::atomic<int> Ran{0};
    // The first two overlap for certain: each waits (a minute at most) until
    // both have begun.
    std::mutex Mutex;
    std::condition_variable Arrival;
    int Arrived = 0;
    int Started = 0, Ended = 0;
    // StartOne counts every start. Only the first two are marked overlapping, and they wait on
    // Arrival until Arrived reaches two.
    std::function<void()> StartOne = [&] {
        const bool Overlapping = ++Started <= 2;
        Pool.Start(
            [&, Overlapping] {
                if (Overlapping) {
                    std::unique_lock<std::mutex> Lock(Mutex);
                    ++Arrived;
                    Arrival.notify_all();
                    // The one-minute limit ends the wait if the pool never runs the two together.
                    // The predicate guards against spurious wakeups.
                    Arrival.wait_for(Lock, std::chrono::minutes(1), [&] { return Arrived >= 2; });
                }
                ++Ran;
            },
            [&] {
                EXPECT_EQ(std::this_thread::get_id(), LoopThread);
                ++Ended;
                if (Started < 20)
                    StartOne();
            });
    };
    StartOne();
    StartOne();
    // Both starts return before any ending, since endings arrive only through the loop.
    EXPECT_EQ(Pool.Running(), 2);
    // RunUntil drives the loop until all twenty endings have run.
    ASSERT_TRUE(Loop.RunUntil([&] { return Ended == 20; }));
    EXPECT_EQ(Pool.Running(), 0);
    EXPECT_EQ(Ran, 20);
    // Two threads served all twenty pieces.
    EXPECT_EQ(Pool.ThreadCount(), 2u);
}

} // namespace
