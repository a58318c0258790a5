// What TMainDlg adds to a batch: 1000 files signed through the controller
// with a plain window and a trivial tool, against a bare loop that runs the
// same tool 1000 times through the same runner. Also whether the time per
// file grows along the list.
#include "bench/ui/BenchWindow.h"
#include "signing/SigningSettings.h"
#include "ui/U_MainDlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Files = 1000;
constexpr int Rounds = 3;
constexpr double Target = 1.20;
constexpr double GrowthTarget = 1.20;

using TClock = TBenchClock;

std::string FileName(int Index) {
    return "/builds/out/file" + std::to_string(Index) + ".exe";
}

double Seconds(TClock::duration Span) {
    return std::chrono::duration<double>(Span).count();
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    TBenchView View;
    View.Tool = argc > 1 ? argv[1] : QUORVEL_BENCH_TOOL;
    View.Certificate = "/keys/code.pfx";
    for (int Index = 0; Index < Files; ++Index)
        View.AddRow(FileName(Index), ssPending);
    TBenchServices Services;
    TMainDlg Dlg(View, Services);

    TSigningSettings Settings;
    Settings.SignTool = View.Tool;
    Settings.Certificate = View.Certificate;
    Settings.Password = "password";
    Settings.TimeStampURL = "http://timestamp.example";

    // Per-file times, so that a busy moment of a shared machine moves a few
    // samples rather than a whole total; medians compare the two ways.
    std::vector<double> Bare, Batch, FirstTenth, LastTenth;
    for (int Round = 0; Round < Rounds; ++Round) {
        // The same tool, the same command lines, the same runner, no window.
        for (int Index = 0; Index < Files; ++Index) {
            const auto Start = TClock::now();
            std::string Output;
            RunAndCapture(BuildSignCommandLine(Settings, FileName(Index)), Output);
            Bare.push_back(Seconds(TClock::now() - Start));
        }

        View.Positions.clear();
        if (!Dlg.Guard([&] { Dlg.sign_btnClick(); }))
            return 1;
        // The batch runs off this thread and hands every effect back to it.
        if (!View.UiThread.RunUntil([&] { return !Dlg.BatchRunning(); }, std::chrono::minutes(30)))
            return 1;
        if (View.Rows.back().Status != ssSigned) {
            std::fprintf(stderr, "the trivial tool did not sign\n");
            return 1;
        }
        // Positions: one before each file, then the final position 0.
        for (int Index = 0; Index < Files; ++Index) {
            const double File = Seconds(View.Positions[Index + 1] - View.Positions[Index]);
            Batch.push_back(File);
            if (Index < Files / 10)
                FirstTenth.push_back(File);
            else if (Index >= Files - Files / 10)
                LastTenth.push_back(File);
        }
    }

    const double BareFile = Median(Bare), BatchFile = Median(Batch);
    const double Ratio = BatchFile / BareFile, Growth = Median(LastTenth) / Median(FirstTenth);
    std::printf("batch of %d files through TMainDlg, medians over %d rounds\n", Files, Rounds);
    std::printf("  bare loop, per file:        %8.1f us\n", BareFile * 1e6);
    std::printf("  TMainDlg batch, per file:   %8.1f us\n", BatchFile * 1e6);
    std::printf("  ratio %.3f (target <= %.2f): %s\n", Ratio, Target,
                Ratio <= Target ? "met" : "NOT met");
    std::printf("  last tenth / first tenth of the list %.3f (target <= %.2f): %s\n", Growth,
                GrowthTarget, Growth <= GrowthTarget ? "met" : "NOT met");
    return 0;
}
