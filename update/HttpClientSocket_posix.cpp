/*
 * Provides the POSIX side of THttpSocket. It makes a non-blocking descriptor with socket and
 * fcntl, waits for readiness with poll, and reads a connect's result from SO_ERROR. Resolution
 * copies each getaddrinfo result into owned bytes. Handle holds the descriptor, or -1 when there
 * is none. Errors are errno values or HttpErrResolve.
 */
#include "update/HttpClientSocket.h"

#include "update/HttpClient.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {
struct TAddrInfoDeleter {
    void operator()(addrinfo* Info) const { freeaddrinfo(Info); }
};

// What a send or recv answered.
TTransferResult Finish(ssize_t N, std::size_t& Moved, int& Error) {
    if (N >= 0) {
        // A 0 from recv means the peer closed; it is reported as Moved with 0 bytes.
        Moved = static_cast<std::size_t>(N);
        return TTransferResult::Moved;
    }
    // EINTR is treated as would-block, so the caller waits and tries again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return TTransferResult::WouldBlock;
    Error = errno;
    return TTransferResult::Failed;
}
} // namespace

THttpSocket::THttpSocket() : Handle(-1) {
    // OpenSSL writes with plain send(): a peer that hangs up must give EPIPE,
    // not end the program. The socket lives on the request's own thread, so
    // blocking the signal there touches nothing else.
    sigset_t Pipe;
    sigemptyset(&Pipe);
    sigaddset(&Pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &Pipe, nullptr);
}

THttpSocket::~THttpSocket() {
    Close();
}

void THttpSocket::Close() {
    if (Handle >= 0) {
        close(static_cast<int>(Handle));
        Handle = -1;
    }
}

int THttpSocket::Descriptor() const {
    return static_cast<int>(Handle);
}

THostResolution PlatformResolveHost(const std::string& Host, std::uint16_t Port) {
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo* Raw = nullptr;
    const std::string Service = std::to_string(Port);
    const int Gai = getaddrinfo(Host.c_str(), Service.c_str(), &Hints, &Raw);
    if (Gai != 0)
        return {Gai == EAI_SYSTEM && errno != 0 ? errno : HttpErrResolve, {}};
    std::unique_ptr<addrinfo, TAddrInfoDeleter> List(Raw);
    THostResolution Out;
    for (const addrinfo* A = List.get(); A; A = A->ai_next) {
        // The ai_addr bytes are copied (ai_addrlen of them), so the addresses outlive
        // freeaddrinfo.
        const auto* Bytes = reinterpret_cast<const unsigned char*>(A->ai_addr);
        Out.Addresses.push_back(
            {A->ai_family, A->ai_socktype, A->ai_protocol, {Bytes, Bytes + A->ai_addrlen}});
    }
    return Out;
}

int THttpSocket::NetworkError() const {
    return 0;
}

int THttpSocket::NoAddressError() {
    return HttpErrResolve;
}

TConnectStart THttpSocket::BeginConnect(const TResolvedAddress& A, int& Error) {
    // SOCK_CLOEXEC keeps the descriptor from passing into any program started with exec.
    const int Fd = socket(A.Family, A.SocketType | SOCK_CLOEXEC, A.Protocol);
    if (Fd < 0) {
        Error = errno;
        return TConnectStart::Failed;
    }
    // Handle is set before connect, so Close releases the descriptor on every later path.
    Handle = Fd;
    // Non-blocking, so connect answers EINPROGRESS instead of blocking past the deadline.
    fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK);
    if (connect(Fd, reinterpret_cast<const sockaddr*>(A.Address.data()),
                static_cast<socklen_t>(A.Address.size())) == 0)
        return TConnectStart::Connected;
    if (errno == EINPROGRESS)
        return TConnectStart::InProgress;
    Error = errno;
    return TConnectStart::Failed;
}

int THttpSocket::ConnectOutcome(bool) {
    int SoError = 0;
    socklen_t Len = sizeof SoError;
    // Once the socket is writable, SO_ERROR holds the connect's result: 0 on success.
    getsockopt(static_cast<int>(Handle), SOL_SOCKET, SO_ERROR, &SoError, &Len);
    return SoError;
}

TSocketWaitResult THttpSocket::WaitSlice(bool ForWrite, int Milliseconds, int& Error, bool&) {
    pollfd P{static_cast<int>(Handle), static_cast<short>(ForWrite ? POLLOUT : POLLIN), 0};
    const int R = poll(&P, 1, Milliseconds);
    if (R > 0)
        return TSocketWaitResult::Ready;
    // A poll interrupted by a signal counts as a passed slice, and WaitWithin recomputes the time
    // left.
    if (R == 0 || errno == EINTR)
        return TSocketWaitResult::TimedOut;
    Error = errno;
    return TSocketWaitResult::Failed;
}

TTransferResult THttpSocket::Send(const char* Data, std::size_t Size, std::size_t& Moved,
                                  int& Error) {
    // MSG_NOSIGNAL keeps this call's own sends from raising SIGPIPE.
    const ssize_t N = send(static_cast<int>(Handle), Data, Size, MSG_NOSIGNAL);
    return Finish(N, Moved, Error);
}

TTransferResult THttpSocket::Receive(char* Data, std::size_t Size, std::size_t& Moved, int& Error) {
    const ssize_t N = recv(static_cast<int>(Handle), Data, Size, 0);
    return Finish(N, Moved, Error);
}
