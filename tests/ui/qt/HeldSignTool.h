// A signing tool for batch tests that signs nothing but behaves as a slow
// one on demand: it notes each file it is started for, then waits while the
// hold file exists, so a test decides when each running file finishes instead
// of guessing how long it takes. It answers like signtool: success for any
// file, an error for a file whose name contains "broken". Every line it
// writes names the file, so a log-pane block mixed with another's shows.
#pragma once

#include "tests/fixtures/TempFolder.h"

#include <filesystem>
#include <string>

struct THeldSignTool {
    explicit THeldSignTool(const std::filesystem::path& Folder)
        : Tool(Folder / "signtool"), Hold(Folder / "hold"), Runs(Folder / "runs"),
          Started(Folder / "started-") {
        std::filesystem::create_directories(Folder);
        WriteFileBytes(Tool,
                       "#!/bin/sh\n"
                       "for Path; do :; done\n"
                       "Name=$(basename \"$Path\")\n"
                       "echo \"$Name\" >> '" +
                           Runs +
                           "'\n"
                           ": > '" +
                           Started +
                           "'\"$Name\"\n"
                           "while [ -e '" +
                           Hold +
                           "' ]; do sleep 0.02; done\n"
                           "case \"$Name\" in *broken*)\n"
                           "  echo \"SignTool Error: $Path is not a signable file.\"\n"
                           "  echo \"SignTool Error: An error occurred while signing: $Path\"\n"
                           "  exit 1;;\n"
                           "esac\n"
                           "echo \"Signing $Path\"\n"
                           "echo \"Successfully signed: $Path\"\n");
        std::filesystem::permissions(Tool, std::filesystem::perms::owner_all);
    }

    void HoldFiles() const { WriteFileBytes(Hold, ""); }
    // Forgets the files started so far, before the next batch.
    void Forget() const {
        for (const auto& Entry :
             std::filesystem::directory_iterator(std::filesystem::path(Tool).parent_path()))
            if (Entry.path().filename().string().rfind("started-", 0) == 0)
                std::filesystem::remove(Entry.path());
        std::filesystem::remove(Runs);
    }
    void Release() const { std::filesystem::remove(Hold); }
    // Whether the tool was started for the file of this name.
    bool StartedFor(const std::string& Name) const {
        return std::filesystem::exists(Started + Name);
    }
    // The names of the files it was started for, one a line, in start order.
    std::string RunLog() const {
        return std::filesystem::exists(Runs) ? ReadFileBytes(Runs) : std::string();
    }

    std::string Tool, Hold, Runs;

private:
    std::string Started;
};
