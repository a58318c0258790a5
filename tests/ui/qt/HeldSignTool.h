// A signing tool for batch tests that signs nothing but behaves as a slow
// one on demand: it notes each file it is started for, then waits while the
// hold file exists, so a test decides when each running file finishes instead
// of guessing how long it takes. It answers like signtool: success for any
// file, an error for a file whose name contains "broken". Every line it
// writes names the file, so a log-pane block mixed with another's shows.
#pragma once

#include "tests/fixtures/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

struct THeldSignTool {
    explicit THeldSignTool(const std::filesystem::path& Folder)
        : Tool(Folder / "signtool"), Hold(Folder / "hold"), Runs(Folder / "runs"),
          Events(Folder / "events"), Started(Folder / "started-") {
        std::filesystem::create_directories(Folder);
        // Each note is one short append, whole even when several run at once.
        WriteFileBytes(Tool, "#!/bin/sh\nDir='" + Folder.string() + "'\n" + R"(for Path; do :; done
Name=$(basename "$Path")
echo "$Name" >> "$Dir/runs"
echo "+$Name" >> "$Dir/events"
: > "$Dir/started-$Name"
while [ -e "$Dir/hold" ]; do sleep 0.02; done
case "$Name" in *broken*)
  echo "SignTool Error: $Path is not a signable file."
  echo "SignTool Error: An error occurred while signing: $Path"
  echo "-$Name" >> "$Dir/events"
  exit 1;;
esac
echo "Signing $Path"
echo "Successfully signed: $Path"
echo "-$Name" >> "$Dir/events"
)");
        std::filesystem::permissions(Tool, std::filesystem::perms::owner_all);
    }

    void HoldFiles() const { WriteFileBytes(Hold, ""); }
    void Release() const { std::filesystem::remove(Hold); }
    // Forgets the files started so far, before the next batch.
    void Forget() const {
        for (const auto& Entry :
             std::filesystem::directory_iterator(std::filesystem::path(Tool).parent_path()))
            if (Entry.path().filename().string().rfind("started-", 0) == 0)
                std::filesystem::remove(Entry.path());
        std::filesystem::remove(Runs);
        std::filesystem::remove(Events);
    }
    // Whether the tool was started for the file of this name.
    bool StartedFor(const std::string& Name) const {
        return std::filesystem::exists(Started + Name);
    }
    // The names of the files it was started for, one a line, in start order.
    std::string RunLog() const {
        return std::filesystem::exists(Runs) ? ReadFileBytes(Runs) : std::string();
    }
    // The most files it was signing at the same time since the last Forget.
    // Exact: a file after the first few starts only once one has finished.
    int MostAtOnce() const {
        std::istringstream In(std::filesystem::exists(Events) ? ReadFileBytes(Events)
                                                              : std::string());
        int Running = 0, Most = 0;
        for (std::string Line; std::getline(In, Line);) {
            Running += Line.rfind('+', 0) == 0 ? 1 : -1;
            Most = std::max(Most, Running);
        }
        return Most;
    }

    std::string Tool, Hold, Runs, Events;

private:
    std::string Started;
};
