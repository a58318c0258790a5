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

namespace {

using namespace std::chrono_literals;

constexpr auto ServerLatency = 200ms;
constexpr auto TimerPeriod = 10ms;
constexpr double SpeedUpGoal = 3.5;
constexpr long WorstDelayGoalMs = 50;

struct TRunResult {
    double Seconds = 0;
    TBenchClock::duration WorstDelay{};
    int Signed = 0;
    std::string FirstFailure;
};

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
    const auto Start = TBenchClock::now();
    auto Due = Start + TimerPeriod;
    if (!Dlg.Guard([&] { Dlg.sign_btnClick(); }))
        throw std::runtime_error("the batch did not start");
    while (Dlg.BatchRunning()) {
        View.UiThread.RunUntilTime(Due);
        const auto Now = TBenchClock::now();
        if (Now >= Due) {
            // The timer's turn: how late it comes is how long the window's
            // thread was busy with the batch's effects.
            Result.WorstDelay = std::max(Result.WorstDelay, Now - Due);
            Due = Now + TimerPeriod;
        }
    }
    Result.Seconds = std::chrono::duration<double>(TBenchClock::now() - Start).count();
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
        const TRunResult One = RunBatch(View, Services, Folder / "one", Fixture.Exe, Count, 1);
        std::printf("  1 at once: %7.2f s, %d of %d signed, worst UI delay %ld ms\n", One.Seconds,
                    One.Signed, Count, Milliseconds(One.WorstDelay));
        const TRunResult Four = RunBatch(View, Services, Folder / "four", Fixture.Exe, Count, 4);
        std::printf("  4 at once: %7.2f s, %d of %d signed, worst UI delay %ld ms\n", Four.Seconds,
                    Four.Signed, Count, Milliseconds(Four.WorstDelay));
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
