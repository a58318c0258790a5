// The batch tests' signing tool, run on the batch's worker threads.
#pragma once

#include "core/QuorvelErrors.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

// A signing tool that holds every run until the test releases it, so that
// files truly overlap; a run of a path in Throwing raises an OS error at once.
class TGatedTool {
public:
    std::set<std::string> Throwing;

    std::uint32_t operator()(const std::string& CommandLine, std::string& Output) {
        const std::string Path = CommandLine.substr(CommandLine.rfind(' ') + 1);
        std::unique_lock<std::mutex> Lock(Mutex);
        ++Started;
        Changed.notify_all();
        if (Throwing.count(Path))
            throw EOSError(232, "The pipe is being closed.");
        Changed.wait(Lock, [&] { return Released; });
        Output += "Successfully signed " + Path + "\r\n";
        return 0;
    }
    // Waits until Count runs have started; false after a minute.
    bool WaitStarted(int Count) {
        std::unique_lock<std::mutex> Lock(Mutex);
        return Changed.wait_for(Lock, std::chrono::minutes(1), [&] { return Started >= Count; });
    }
    int StartedCount() {
        std::lock_guard<std::mutex> Lock(Mutex);
        return Started;
    }
    void ReleaseAll() {
        std::lock_guard<std::mutex> Lock(Mutex);
        Released = true;
        Changed.notify_all();
    }

private:
    std::mutex Mutex;
    std::condition_variable Changed;
    int Started = 0;
    bool Released = false;
};
