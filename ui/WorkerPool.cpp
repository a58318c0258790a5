#include "ui/WorkerPool.h"

TWorkerPool::TWorkerPool(IUiDispatcher& Dispatcher) : Dispatcher(Dispatcher) {}

TWorkerPool::~TWorkerPool() {
    *Alive = false;
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        Closing = true;
    }
    Wake.notify_all();
    for (std::thread& Thread : Threads)
        Thread.join();
}

void TWorkerPool::Start(std::function<void()> Work, std::function<void()> Done) {
    // Only this thread queues jobs. A thread counts as free from its start
    // until it takes a job, and again from the end of its work, before that
    // ending is handed on: so a thread is started only when every free one
    // already has a queued job waiting for it.
    bool NeedThread = false;
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        NeedThread = Jobs.size() + 1 > Idle;
        if (NeedThread)
            ++Idle;
    }
    if (NeedThread) {
        try {
            Threads.emplace_back([this] { Serve(); });
        } catch (...) {
            // Nothing is queued: the caller learns that the work never began.
            std::lock_guard<std::mutex> Lock(Mutex);
            --Idle;
            throw;
        }
    }
    {
        std::lock_guard<std::mutex> Lock(Mutex);
        Jobs.push_back({std::move(Work), [this, Done = std::move(Done)] {
                            --Pending;
                            Done();
                        }});
    }
    ++Pending;
    Wake.notify_one();
}

void TWorkerPool::Serve() {
    std::unique_lock<std::mutex> Lock(Mutex);
    for (;;) {
        Wake.wait(Lock, [this] { return Closing || !Jobs.empty(); });
        if (Closing)
            return;
        TJob Job = std::move(Jobs.front());
        Jobs.pop_front();
        --Idle;
        Lock.unlock();
        Job.Work();
        Lock.lock();
        ++Idle;
        Lock.unlock();
        Post(std::move(Job.Done));
        Lock.lock();
    }
}

void TWorkerPool::Post(std::function<void()> Step) {
    Dispatcher.Post([Alive = Alive, Step = std::move(Step)] {
        if (*Alive)
            Step();
    });
}
