/*
 * Lets any thread hand work to the user-interface thread. Post queues the work under a mutex, then
 * posts one private message to a message-only window. Each such message drains the whole queue, so
 * a later message may find it already empty and do nothing. What the work throws goes to OnError.
 */
#include "ui/win32/WindowDispatcher.h"

#include "core/QuorvelErrors.h"

namespace {

// WM_APP + 1 lies in the application's private range, so no system message shares it.
constexpr UINT WM_RUN_POSTED = WM_APP + 1;
constexpr const char* ClassName = "QuorvelDispatcher";

} // namespace

TWindowDispatcher::TWindowDispatcher(std::function<void(std::exception_ptr)> OnError)
    : OnError(std::move(OnError)) {
    const HINSTANCE Instance = GetModuleHandleA(nullptr);
    RegisterWindowClass(Instance, ClassName);
    Window.reset(
        CreateWindowExA(0, ClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance, nullptr));
    if (!Window)
        RaiseLastOSError();
    TWindowProcedure<TWindowDispatcher>::Attach(*this);
}

TWindowDispatcher::~TWindowDispatcher() {
    // Work still queued is dropped: its targets are going away with us.
    TWindowProcedure<TWindowDispatcher>::Detach(*this);
}

void TWindowDispatcher::Post(std::function<void()> Work) {
    {
        std::lock_guard<std::mutex> Guard(QueueLock);
        // The work is queued before the message is posted, so the message never arrives ahead of
        // its work.
        Queue.push_back(std::move(Work));
    }
    PostMessageA(Window.get(), WM_RUN_POSTED, 0, 0);
}

void TWindowDispatcher::RunPending() {
    for (;;) {
        // Each item is taken under the lock but run outside it, so the work may itself Post
        // without deadlocking.
        std::function<void()> Work;
        {
            std::lock_guard<std::mutex> Guard(QueueLock);
            if (Queue.empty())
                return;
            Work = std::move(Queue.front());
            Queue.pop_front();
        }
        try {
            Work();
        } catch (...) {
            if (OnError)
                OnError(std::current_exception());
        }
    }
}

LRESULT TWindowDispatcher::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_RUN_POSTED) {
        RunPending();
        return 0;
    }
    return DefWindowProcA(Window.get(), Message, WParam, LParam);
}

void TWindowDispatcher::ReportError(std::exception_ptr Error) {
    if (OnError)
        OnError(Error);
}
