// Work that runs off the user-interface thread, with its ending handed back to
// the user-interface thread through the window's dispatcher.
//
// Threads are started only as the work needs them and then kept for the
// pool's life: a batch of hundreds of files starts as many threads as files
// run at once. Starting a thread costs the starting thread dozens of memory
// mappings, and under Wine each of those may wait while a process start
// elsewhere in the program copies its memory map; on the window's thread that
// showed as the window answering late.
#pragma once

#include "core/UiDispatcher.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool {
public:
    explicit TWorkerPool(IUiDispatcher& Dispatcher);
    // Waits for the work still running (a signing tool is never cut short);
    // work not yet begun is dropped, and so is what the work posts afterwards.
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    // Runs Work on a thread of the pool, then Done on the user-interface
    // thread. Work begins at once: a thread is started when none is free.
    // Work must not throw. Called on the user-interface thread.
    void Start(std::function<void()> Work, std::function<void()> Done);
    // Queues Step for the user-interface thread; dropped once the pool is
    // gone. Thread-safe.
    void Post(std::function<void()> Step);
    // Pieces started whose Done has not run yet.
    int Running() const { return Pending; }
    // Threads started so far, for tests.
    std::size_t ThreadCount() const { return Threads.size(); }

private:
    struct TJob {
        std::function<void()> Work;
        std::function<void()> Done;
    };
    void Serve();

    IUiDispatcher& Dispatcher;
    // Read and written on the user-interface thread only.
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
    int Pending = 0;
    std::vector<std::thread> Threads;

    std::mutex Mutex;
    std::condition_variable Wake;
    // Guarded by Mutex.
    std::deque<TJob> Jobs;
    std::size_t Idle = 0; // threads waiting for a job
    bool Closing = false;
};
