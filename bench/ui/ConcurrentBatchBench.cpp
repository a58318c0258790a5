// Several files at once against a distant timestamp server: a batch through
// the real controller, runner and signing-tool stand-in, timestamped by the
// tests' local RFC 3161 server held back 200 ms per request, once one file at
// a time and once 4 at once. Meanwhile a 10 ms timer runs on the window's
// thread (the thread that pumps the dispatcher); its worst lateness is what a
// user would feel as a window that does not answer.
//
//   bench_concurrent_batch [files]    (200 by default)
#include "bench/ui/BenchWindow.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestPki.h"
#include "tests/fixtures/TimestampServer.h"
#include "ui/U_MainDlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {

using namespace std::chrono_literals;

constexpr auto ServerLatency = 200ms;
constexpr auto TimerPeriod = 10ms;
constexpr double SpeedUpGoal = 3.5;
constexpr long WorstDelayGoalMs = 50;

struct TRunResult {
    double Seconds = 0;
    double ProcessorSeconds = 0; // this program's and its children's
    TBenchClock::duration WorstDelay{}, LongestStep{};
    int Signed = 0;
    std::string FirstFailure;
};

double ProcessorSeconds() {
    double Total = 0;
    for (const int Who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage Usage{};
        getrusage(Who, &Usage);
        Total += static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                 static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
    }
    return Total;
}

// The window's 10 ms timer, between the posted work, until Done: the worst
// lateness of its turns. A turn comes late when the window's thread was busy
// with the batch's effects, or was not given a processor at all.
template <typename TDone>
TBenchClock::duration RunTimer(TBenchView& View, TDone Done, TBenchClock::time_point Start) {
    TBenchClock::duration Worst{};
    auto Due = Start + TimerPeriod;
    while (!Done()) {
        View.UiThread.RunUntilTime(Due);
        const auto Now = TBenchClock::now();
        if (Now >= Due) {
            Worst = std::max(Worst, Now - Due);
            Due = Now + TimerPeriod;
        }
    }
    return Worst;
}

// One batch over Count fresh copies of Image, AtOnce files at a time.
TRunResult RunBatch(TBenchView& View, TBenchServices& Services, const std::string& Folder,
                    const std::string& Image, int Count, int AtOnce) {
    std::filesystem::create_directories(Folder);
    const std::string Bytes = ReadFileBytes(Image);
    View.DeleteAllRows();
    for (int Index = 0; Index < Count; ++Index) {
        const std::string Path = Folder + "/file" + std::to_string(Index) + ".exe";
        WriteFileBytes(Path, Bytes);
        View.AddRow(Path, ssPending);
    }
    Services.FilesAtOnce = std::to_string(AtOnce);
    TMainDlg Dlg(View, Services);

    TRunResult Result;
    View.TimedUiThread.Longest = {};
    const double ProcessorBefore = ProcessorSeconds();
    const auto Start = TBenchClock::now();
    if (!Dlg.Guard([&] { Dlg.sign_btnClick(); }))
        throw std::runtime_error("the batch did not start");
    Result.LongestStep = TBenchClock::now() - Start;
    Result.WorstDelay = RunTimer(
        View, [&] { return !Dlg.BatchRunning(); }, Start);
    Result.Seconds = std::chrono::duration<double>(TBenchClock::now() - Start).count();
    Result.ProcessorSeconds = ProcessorSeconds() - ProcessorBefore;
    Result.LongestStep = std::max(Result.LongestStep, View.TimedUiThread.Longest);
    for (const auto& Row : View.Rows)
        Result.Signed += Row.Status == ssSigned ? 1 : 0;
    if (Result.Signed != Count) {
        const std::size_t Failed = View.Pane.find("SignTool Error");
        Result.FirstFailure = View.Pane.substr(Failed == std::string::npos ? 0 : Failed, 400);
    }
    return Result;
}

long Milliseconds(TBenchClock::duration Span) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Span).count());
}

} // namespace

int main(int argc, char** argv) {
    const int Count = argc > 1 ? std::atoi(argv[1]) : 200;
    if (Count < 1) {
        std::fprintf(stderr, "usage: %s [files]\n", argv[0]);
        return 2;
    }
    const TFixtureFiles Fixture = FixtureFiles();
    if (!Fixture.PeMissing.empty()) {
        std::fprintf(stderr, "no test image: %s\n", Fixture.PeMissing.c_str());
        return 1;
    }
    try {
        TTempFolder Folder;
        const TTestPki Pki(Folder.Path(), "Bench-Pass#1");
        TTimestampServer Server(Pki, ServerLatency);

        TBenchView View;
        View.Tool = Fixture.SignTool;
        View.Certificate = Pki.SignerPfx;
        View.Password = Pki.Password;
        View.TimeStampUrl = Server.Url();
        TBenchServices Services;

        std::printf("batch of %d files through TMainDlg, the runner and the signing-tool "
                    "stand-in; timestamp server %lld ms away\n",
                    Count, static_cast<long long>(ServerLatency.count()));
        // The baseline: the same timer with no batch, which shows what this
        // machine's load alone costs the window's thread.
        const auto Idle = TBenchClock::now();
        const auto IdleDelay = RunTimer(
            View, [&] { return TBenchClock::now() - Idle >= std::chrono::seconds(5); }, Idle);
        std::printf("  timer alone for 5 s: worst delay %ld ms\n", Milliseconds(IdleDelay));
        const TRunResult One = RunBatch(View, Services, Folder / "one", Fixture.Exe, Count, 1);
        const TRunResult Four = RunBatch(View, Services, Folder / "four", Fixture.Exe, Count, 4);
        for (const auto& [AtOnce, Run] : {std::pair{1, &One}, std::pair{4, &Four}})
            std::printf("  %d at once: %7.2f s (processor %.1f ms a file), %d of %d signed, "
                        "worst UI delay %ld ms, longest step on the window's thread %.2f ms\n",
                        AtOnce, Run->Seconds, Run->ProcessorSeconds * 1000 / Count, Run->Signed,
                        Count, Milliseconds(Run->WorstDelay),
                        std::chrono::duration<double, std::milli>(Run->LongestStep).count());
        for (const TRunResult* Run : {&One, &Four})
            if (!Run->FirstFailure.empty())
                std::printf("  a file failed:\n%s\n", Run->FirstFailure.c_str());

        const double SpeedUp = One.Seconds / Four.Seconds;
        const long Worst = Milliseconds(std::max(One.WorstDelay, Four.WorstDelay));
        std::printf("speed-up with 4 at once: %.2f\n", SpeedUp);
        std::printf("worst UI delay: %ld ms\n", Worst);
        std::printf("  speed-up goal >= %.2f: %s; UI delay goal <= %ld ms: %s\n", SpeedUpGoal,
                    SpeedUp >= SpeedUpGoal ? "met" : "NOT met", WorstDelayGoalMs,
                    Worst <= WorstDelayGoalMs ? "met" : "NOT met");
        return One.Signed == Count && Four.Signed == Count ? 0 : 1;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "%s\n", Error.what());
        return 1;
    }
}
