// The desktop's opener as the program starts it: found on PATH or not.
#include "core/Shell.h"

#include "tests/fixtures/RunProgram.h"
#include "tests/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Sets PATH to Folder for its lifetime, then restores the old value or unsets PATH if there was
// none.
class PathOnly {
public:
    explicit PathOnly(const std::string& Folder) {
        if (const char* Old = std::getenv("PATH"))
            Saved = Old;
        ::setenv("PATH", Folder.c_str(), 1);
    }
    ~PathOnly() {
        if (Saved)
            ::setenv("PATH", Saved->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    PathOnly(const PathOnly&) = delete;
    PathOnly& operator=(const PathOnly&) = delete;

private:
    std::optional<std::string> Saved;
};

TEST(ShellOpenEx, ReportsWhetherTheOpenerStarted) {
    const TTempFolder Temp;
    fs::create_directories(Temp / "empty");
    {
        const PathOnly Path(Temp / "empty");
        // With only an empty folder on PATH, no opener can be found, so ShellOpenEx reports false.
        EXPECT_FALSE(ShellOpenEx(Temp / "Quorvel.log"));
    }

    // An opener that notes what it was asked to open.
    const std::string Opened = Temp / "opened";
    WriteRecordingOpener(Temp / "bin", Opened);
    {
        // The recording opener's folder comes first, so it is found ahead of any opener in
        // /usr/bin or /bin.
        const PathOnly Path(Temp / "bin:/usr/bin:/bin");
        EXPECT_TRUE(ShellOpenEx(Temp / "Quorvel.log"));
    }
    // A true return does not mean the opener has written its file yet, so it is polled every 20 ms
    // for up to 60 seconds.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(Opened) && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(Opened));
    EXPECT_EQ(ReadFileBytes(Opened), Temp / "Quorvel.log");
}
} // namespace
