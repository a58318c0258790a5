/*
 * Holds the platform-neutral part of the socket. Waits run in 50 ms slices, so cancellation is
 * seen within about a slice of being set. Connect resolves the host first, then tries each address
 * in turn: it closes the previous socket, begins a connect and, when the connect is in progress,
 * waits for writability and asks ConnectOutcome. Name resolution runs on a detached thread that
 * shares a TPendingResolution with the caller, so a timed-out or cancelled resolve returns while
 * the helper finishes later.
 */
#include "update/HttpClientSocket.h"

#include "update/HttpClient.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
// How often a wait looks at the cancel flag, as the socket waits do.
constexpr auto Slice = std::chrono::milliseconds(50);

// What the helper and the waiting request share. Each holds it, so whichever
// lets go last frees it: a request that gives up never waits for the helper.
struct TPendingResolution {
    std::mutex Mutex;
    std::condition_variable Finished;
    // Done is the predicate for Finished, so a notify sent before the waiter sleeps is not lost.
    bool Done = false;
    THostResolution Result;
};
} // namespace

TSocketWaitResult THttpSocket::WaitWithin(bool ForWrite, const TSocketWait& Wait, int& Error,
                                          bool& Broken) {
    for (;;) {
        if (Wait.Cancelled && Wait.Cancelled->load())
            return TSocketWaitResult::Cancelled;
        // Left is recomputed each round. With the deadline 120 ms away, the slices are 50, 50,
        // then 20 ms.
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Wait.Deadline -
                                                                                THttpClock::now());
        if (Left.count() <= 0)
            return TSocketWaitResult::TimedOut;
        const TSocketWaitResult R =
            WaitSlice(ForWrite, static_cast<int>(std::min(Left, Slice).count()), Error, Broken);
        // A slice that timed out only means going round again to recheck cancellation and the
        // deadline.
        if (R != TSocketWaitResult::TimedOut)
            return R;
    }
}

int THttpSocket::WaitReady(bool ForWrite, const TSocketWait& Wait) {
    int Error = 0;
    bool Broken = false;
    switch (WaitWithin(ForWrite, Wait, Error, Broken)) {
    case TSocketWaitResult::Ready:
        return 0;
    case TSocketWaitResult::TimedOut:
        return HttpErrTimeout;
    case TSocketWaitResult::Cancelled:
        return HttpErrCancelled;
    case TSocketWaitResult::Failed:
        break;
    }
    // On Failed, WaitSlice has set Error to the platform's error number.
    return Error;
}

int THttpSocket::Connect(const std::string& Host, std::uint16_t Port, const TSocketWait& Wait,
                         const THostResolver& Resolver) {
    if (const int E = NetworkError())
        return E;
    THostResolution Resolved;
    if (const int E =
            ResolveWithin(Resolver ? Resolver : PlatformResolveHost, Host, Port, Wait, Resolved))
        return E;
    // Starts as the platform's no-address error, so an empty address list returns that.
    int LastError = NoAddressError();
    for (const TResolvedAddress& A : Resolved.Addresses) {
        // Releases the socket left by a previous failed address.
        Close();
        int Error = 0;
        const TConnectStart Start = BeginConnect(A, Error);
        if (Start == TConnectStart::Connected)
            return 0;
        if (Start == TConnectStart::Failed) {
            LastError = Error;
            continue;
        }
        bool Broken = false;
        switch (WaitWithin(true, Wait, Error, Broken)) {
        // Cancellation and timeout end every attempt, because all addresses share one deadline.
        case TSocketWaitResult::Cancelled:
            return HttpErrCancelled;
        case TSocketWaitResult::TimedOut:
            return HttpErrTimeout;
        case TSocketWaitResult::Failed:
            LastError = Error;
            continue;
        case TSocketWaitResult::Ready:
            break;
        }
        // Writability alone does not mean connected; ConnectOutcome reads the connect's real
        // result.
        LastError = ConnectOutcome(Broken);
        if (LastError == 0)
            return 0;
    }
    Close();
    return LastError;
}

int ResolveWithin(const THostResolver& Resolver, const std::string& Host, std::uint16_t Port,
                  const TSocketWait& Wait, THostResolution& Out) {
    auto Pending = std::make_shared<TPendingResolution>();
    try {
        // Captures copies and the shared pointer, so the helper refers to nothing on the caller's
        // stack.
        std::thread([Pending, Resolver, Host, Port] {
            THostResolution Result;
            try {
                Result = Resolver(Host, Port);
            } catch (...) {
                // An exception would end the program on a detached thread, so it becomes
                // HttpErrResolve.
                Result = THostResolution{HttpErrResolve, {}};
            }
            std::lock_guard<std::mutex> Lock(Pending->Mutex);
            Pending->Result = std::move(Result);
            Pending->Done = true;
            Pending->Finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return HttpErrResolve; // no thread to be had
    }
    // The helper blocks on this mutex until wait_until releases it while waiting.
    std::unique_lock<std::mutex> Lock(Pending->Mutex);
    for (;;) {
        if (Wait.Cancelled && Wait.Cancelled->load())
            return HttpErrCancelled;
        const auto Now = THttpClock::now();
        if (Now >= Wait.Deadline)
            return HttpErrTimeout;
        // Waits at most one slice, and never past the deadline; it returns true once Done is set.
        if (Pending->Finished.wait_until(Lock, std::min(Wait.Deadline, Now + Slice),
                                         [&] { return Pending->Done; }))
            break;
    }
    Out = std::move(Pending->Result);
    // Out.Error is 0 when the resolver found addresses.
    return Out.Error;
}
