/*
 * Provides the Winsock side of THttpSocket. Each socket holds its own WSAStartup reference,
 * released in its destructor, and each resolution takes another for the helper thread. Handle
 * stores a SOCKET as intptr_t, or INVALID_SOCKET when there is none. Readiness comes from select
 * with the except set watched too, since a refused non-blocking connect shows there. WaitSlice
 * reports that as Broken, and ConnectOutcome turns it into WSAECONNREFUSED when SO_ERROR is 0.
 * Errors are Winsock codes.
 */
#include "update/HttpClientSocket.h"

#include "update/HttpClient.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <memory>

namespace {
struct TAddrInfoDeleter {
    void operator()(addrinfo* Info) const { freeaddrinfo(Info); }
};

SOCKET AsSocket(std::intptr_t Handle) {
    return static_cast<SOCKET>(Handle);
}

// What a send or recv answered.
TTransferResult Finish(int N, std::size_t& Moved, int& Error) {
    if (N != SOCKET_ERROR) {
        Moved = static_cast<std::size_t>(N);
        return TTransferResult::Moved;
    }
    const int E = WSAGetLastError();
    // Winsock has no interrupted-call case here; only WSAEWOULDBLOCK means try again.
    if (E == WSAEWOULDBLOCK)
        return TTransferResult::WouldBlock;
    Error = E;
    return TTransferResult::Failed;
}
} // namespace

THttpSocket::THttpSocket() : Handle(static_cast<std::intptr_t>(INVALID_SOCKET)) {
    WSADATA Data;
    // A failed startup does not throw; Connect reports it through NetworkError.
    NetworkStarted = WSAStartup(MAKEWORD(2, 2), &Data) == 0;
}

THttpSocket::~THttpSocket() {
    Close();
    // WSACleanup runs only after a startup that succeeded, keeping Winsock's count balanced.
    if (NetworkStarted)
        WSACleanup();
}

void THttpSocket::Close() {
    if (AsSocket(Handle) != INVALID_SOCKET) {
        closesocket(AsSocket(Handle));
        Handle = static_cast<std::intptr_t>(INVALID_SOCKET);
    }
}

int THttpSocket::Descriptor() const {
    // OpenSSL takes a SOCKET as int; Windows keeps socket values below 2^31.
    return static_cast<int>(Handle);
}

THostResolution PlatformResolveHost(const std::string& Host, std::uint16_t Port) {
    // A helper thread may outlive the socket that asked, so it holds Winsock
    // for itself.
    WSADATA Data;
    if (WSAStartup(MAKEWORD(2, 2), &Data) != 0)
        return {WSANOTINITIALISED, {}};
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    Hints.ai_protocol = IPPROTO_TCP;
    addrinfo* Raw = nullptr;
    const std::string Service = std::to_string(Port);
    THostResolution Out;
    if (const int Gai = getaddrinfo(Host.c_str(), Service.c_str(), &Hints, &Raw)) {
        // On Windows, getaddrinfo returns a Winsock error code, which is passed on as the error.
        Out.Error = Gai;
    } else {
        std::unique_ptr<addrinfo, TAddrInfoDeleter> List(Raw);
        for (const addrinfo* A = List.get(); A; A = A->ai_next) {
            const auto* Bytes = reinterpret_cast<const unsigned char*>(A->ai_addr);
            Out.Addresses.push_back(
                {A->ai_family, A->ai_socktype, A->ai_protocol, {Bytes, Bytes + A->ai_addrlen}});
        }
    }
    // List is freed at the end of its block, before this cleanup; the cleanup runs on both paths.
    WSACleanup();
    return Out;
}

int THttpSocket::NetworkError() const {
    return NetworkStarted ? 0 : WSANOTINITIALISED;
}

int THttpSocket::NoAddressError() {
    return WSAHOST_NOT_FOUND;
}

TConnectStart THttpSocket::BeginConnect(const TResolvedAddress& A, int& Error) {
    const SOCKET S = socket(A.Family, A.SocketType, A.Protocol);
    if (S == INVALID_SOCKET) {
        Error = WSAGetLastError();
        return TConnectStart::Failed;
    }
    Handle = static_cast<std::intptr_t>(S);
    u_long NonBlocking = 1;
    ioctlsocket(S, FIONBIO, &NonBlocking);
    if (connect(S, reinterpret_cast<const sockaddr*>(A.Address.data()),
                static_cast<int>(A.Address.size())) == 0)
        return TConnectStart::Connected;
    Error = WSAGetLastError();
    // For a non-blocking socket, WSAEWOULDBLOCK means the connect is under way.
    return Error == WSAEWOULDBLOCK ? TConnectStart::InProgress : TConnectStart::Failed;
}

// A refusal may show only in the except set, with no error kept on the socket.
int THttpSocket::ConnectOutcome(bool Broken) {
    int SoError = 0;
    int Len = sizeof SoError;
    getsockopt(AsSocket(Handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&SoError), &Len);
    if (SoError != 0)
        return SoError;
    // When the socket keeps no error but the except set fired, the connect counts as refused.
    return Broken ? WSAECONNREFUSED : 0;
}

// A refused connection shows in the except set.
TSocketWaitResult THttpSocket::WaitSlice(bool ForWrite, int Milliseconds, int& Error,
                                         bool& Broken) {
    const SOCKET S = AsSocket(Handle);
    fd_set Ready;
    fd_set Except;
    FD_ZERO(&Ready);
    FD_ZERO(&Except);
    FD_SET(S, &Ready);
    FD_SET(S, &Except);
    // Milliseconds split into seconds and microseconds: 120 gives 0 s and 120000 µs.
    timeval Tv{static_cast<long>(Milliseconds / 1000),
               static_cast<long>((Milliseconds % 1000) * 1000)};
    // Winsock ignores select's first argument. The write set is used for a connect or send, the
    // read set otherwise.
    const int R = select(0, ForWrite ? nullptr : &Ready, ForWrite ? &Ready : nullptr, &Except, &Tv);
    if (R == SOCKET_ERROR) {
        Error = WSAGetLastError();
        return TSocketWaitResult::Failed;
    }
    if (R == 0)
        return TSocketWaitResult::TimedOut;
    // The result is Ready even when only the except set fired; Broken lets ConnectOutcome tell the
    // cases apart.
    Broken = FD_ISSET(S, &Except) != 0;
    return TSocketWaitResult::Ready;
}

TTransferResult THttpSocket::Send(const char* Data, std::size_t Size, std::size_t& Moved,
                                  int& Error) {
    const int N =
        send(AsSocket(Handle), Data, static_cast<int>(std::min<std::size_t>(Size, 1 << 20)), 0);
    return Finish(N, Moved, Error);
}

TTransferResult THttpSocket::Receive(char* Data, std::size_t Size, std::size_t& Moved, int& Error) {
    const int N =
        recv(AsSocket(Handle), Data, static_cast<int>(std::min<std::size_t>(Size, 1 << 20)), 0);
    return Finish(N, Moved, Error);
}
