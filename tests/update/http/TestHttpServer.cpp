/*
 * Serves loopback HTTP on one background thread, one connection at a time. Serve accepts a client,
 * wraps it through the factory and reads the request head. It records the head under Mutex, calls
 * the handler, and the stream closes the connection as it goes out of scope. The destructor sets
 * Stopping, wakes WaitStop and joins the thread before closing the listener. Plain streams poll in
 * 20 ms slices and give up once Stopping is set.
 */
#include "tests/update/http/TestHttpServer.h"

#include "tests/update/http/TestSocket.h"

#include <stdexcept>

namespace {
// Non-blocking, with every wait cut into slices: Wine does not always wake a
// blocking send when the peer resets the connection, which would hold the
// server's thread (and the test) for good.
class TPlainStream : public TTestStream {
public:
    TPlainStream(TTestSocket S, const std::atomic<bool>& Stop) : S(S), Stop(Stop) {
        MakeNonBlocking(S);
    }
    ~TPlainStream() override {
        EndSending(S);
        CloseTestSocket(S);
    }
    TPlainStream(const TPlainStream&) = delete;
    TPlainStream& operator=(const TPlainStream&) = delete;
    // Reads one byte per call, so nothing past the blank line is taken. It stops when the peer
    // closes, on an error other than would-block, or when the server stops, and returns whatever
    // arrived.
    std::string ReadHead() override {
        std::string Head;
        while (Head.find("\r\n\r\n") == std::string::npos) {
            char C;
            const int N = ReceiveSome(S, &C, 1);
            if (N == 1)
                Head += C;
            else if (N == 0 || !LastCallWouldBlock() || !WaitFor(false))
                break;
        }
        return Head;
    }
    // Sends may be partial, so Done advances by each result; true only once every byte went out.
    bool Write(const std::string& Data) override {
        std::size_t Done = 0;
        while (Done < Data.size()) {
            const int N = SendSome(S, Data.data() + Done, Data.size() - Done);
            if (N > 0)
                Done += static_cast<std::size_t>(N);
            else if (N == 0 || !LastCallWouldBlock() || !WaitFor(true))
                return false;
        }
        return true;
    }

private:
    // False once the server stops.
    bool WaitFor(bool ForWrite) {
        while (!WaitSocketReady(S, ForWrite, 20))
            if (Stop.load())
                return false;
        return true;
    }

    TTestSocket S;
    const std::atomic<bool>& Stop;
};
} // namespace

std::unique_ptr<TTestStream> PlainStream(TTestSocket Socket, const std::atomic<bool>& Stop) {
    return std::make_unique<TPlainStream>(Socket, Stop);
}

// ListenOnLoopback fills ListenPort, which is declared before Listener and so is already
// initialised; the thread starts only after every member exists.
TTestHttpServer::TTestHttpServer(THandler Handler, TStreamFactory Factory)
    : Handler(std::move(Handler)), Factory(std::move(Factory)),
      Listener(ListenOnLoopback(ListenPort)) {
    Thread = std::thread([this] { Serve(); });
}

TTestHttpServer::~TTestHttpServer() {
    {
        // Set under Mutex so a WaitStop caller cannot check the predicate, miss the notify and
        // then sleep out its whole timeout.
        std::lock_guard<std::mutex> Lock(Mutex);
        Stopping = true;
    }
    StopSignal.notify_all();
    Thread.join();
    CloseTestSocket(Listener);
}

std::string TTestHttpServer::Base(const char* Scheme) const {
    return std::string(Scheme) + "://127.0.0.1:" + std::to_string(ListenPort);
}

std::vector<std::string> TTestHttpServer::Heads() {
    std::lock_guard<std::mutex> Lock(Mutex);
    return SeenHeads;
}

bool TTestHttpServer::WaitStop(std::chrono::milliseconds For) {
    std::unique_lock<std::mutex> Lock(Mutex);
    return StopSignal.wait_for(Lock, For, [this] { return Stopping.load(); });
}

void TTestHttpServer::Serve() {
    while (!Stopping) {
        if (!WaitSocketReady(Listener, false, 20))
            continue;
        const TTestSocket Client = AcceptClient(Listener);
        if (Client == NoTestSocket)
            continue;
        std::unique_ptr<TTestStream> Stream = Factory(Client, Stopping);
        const std::string Head = Stream->ReadHead();
        // An empty head (peer closed, failed handshake) is neither recorded nor handled.
        if (Head.empty())
            continue;
        {
            std::lock_guard<std::mutex> Lock(Mutex);
            SeenHeads.push_back(Head);
        }
        Handler(*Stream, Head);
    }
}

std::uint16_t UnusedPort() {
    std::uint16_t Port = 0;
    // Port goes in as 0 and comes back as the one the listener got; closing at once leaves nothing
    // there.
    CloseTestSocket(ListenOnLoopback(Port));
    return Port;
}

std::string Reply(int Status, const std::string& Reason, const std::string& Body,
                  const std::string& ExtraHeaders) {
    // Each extra header must end with its own CRLF; Reply(404, "Not Found", "x") gives "HTTP/1.1
    // 404 Not Found\r\nContent-Length: 1\r\n\r\nx".
    return "HTTP/1.1 " + std::to_string(Status) + " " + Reason +
           "\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n" + ExtraHeaders + "\r\n" +
           Body;
}
