// Parsing version texts, and resolving the version of an executable that
// carries the program's resource (what every update check does once).
#include "tests/fixtures/TempFolder.h"
#include "tests/update/version/PeFixture.h"
#include "update/U_LortexFct.h"
#include "update/U_Version.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Elapsed seconds on the steady clock since Start, as a double.
double SecondsSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace

int main() {
    const std::vector<std::string> Texts = {
        "2.1.1.20",     "2.1",     "10.0.19045.3803", " 1.2.3.4",
        "$A.0x1F.7.-3", "beta1.0", "2.1.1.21\r\n",    ""};
    constexpr int ParseRounds = 2000000;
    // Every parsed Build and every resolved length is added here, and the exit status depends on
    // the total.
    std::int64_t Sink = 0;
    auto Start = std::chrono::steady_clock::now();
    TLortexVersion Version;
    for (int I = 0; I < ParseRounds; ++I) {
        // Cycles through the eight texts by I % 8; for example, I = 9 parses "2.1".
        Version.SetText(Texts[static_cast<std::size_t>(I) % Texts.size()]);
        Sink += Version.Build;
    }
    // Calls per second; for example, 2,000,000 parses in 1.6 s give 1.25e6 /s, a ratio of 1.25 to
    // the target.
    const double Rate = ParseRounds / SecondsSince(Start);
    constexpr double TargetRate = 1e6;
    std::printf("%-44s %12.0f /s  target >= %9.0f /s  ratio %5.2f\n", "SetText parse rate", Rate,
                TargetRate, Rate / TargetRate);

    const TTempFolder Folder;
    const std::string Exe = Folder / "Quorvel.exe";
    // The image is written once; all 2000 rounds resolve this same file.
    WriteFileBytes(Exe, BuildPeImage(true, BuildVersionInfoBlock(OwnVersionInfo())));
    constexpr int ResolveRounds = 2000;
    Start = std::chrono::steady_clock::now();
    for (int I = 0; I < ResolveRounds; ++I)
        Sink += static_cast<std::int64_t>(ResolveVersionText(Exe).size());
    // Average microseconds per call; for example, 0.4 s over 2000 rounds gives 200 us.
    const double Micros = SecondsSince(Start) * 1e6 / ResolveRounds;
    constexpr double TargetMicros = 500;
    std::printf("%-44s %12.1f us  target <= %9.1f us  ratio %5.2f\n",
                "ResolveVersionText on a PE executable", Micros, TargetMicros,
                Micros / TargetMicros);
    // Returns 1 only when Sink happens to equal 42, which ties the exit status to the measured
    // loops.
    return Sink == 42 ? 1 : 0;
}
