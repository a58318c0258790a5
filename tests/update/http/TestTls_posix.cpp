/*
 * Makes a throwaway CA and two signed leaf certificates with the openssl command line, once per
 * process, in a temporary folder kept by a function-local static. It also offers a factory that
 * wraps each accepted socket in a server-side TLS session. The handshake runs in the stream's
 * constructor; if it fails, ReadHead returns empty and Write false, so the server skips the
 * connection.
 */
#include "tests/fixtures/TempFolder.h"
#include "tests/update/http/TestTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {
void Run(const std::string& Command) {
    // Output is discarded; any nonzero exit status throws with the command text.
    if (std::system((Command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("failed: " + Command);
}

TTestPki MakePki(const std::string& Folder) {
    TTestPki P;
    P.Folder = Folder;
    const std::string F = P.Folder + "/";
    P.CaFile = F + "ca.pem";
    P.ServerCert = F + "server.pem";
    P.ServerKey = F + "server.key";
    P.OtherHostCert = F + "other.pem";
    P.OtherHostKey = F + "other.key";
    Run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=QuorvelTestCA -keyout " + F +
        "ca.key -out " + P.CaFile);
    // Each leaf gets an unencrypted key, a request, a subjectAltName file and the CA's signature,
    // valid two days.
    auto Leaf = [&](const std::string& Name, const std::string& San) {
        Run("openssl req -newkey rsa:2048 -nodes -subj /CN=" + Name + " -keyout " + F + Name +
            ".key -out " + F + Name + ".csr");
        std::ofstream(F + Name + ".ext") << "subjectAltName=" << San << "\n";
        Run("openssl x509 -req -days 2 -in " + F + Name + ".csr -CA " + P.CaFile + " -CAkey " + F +
            "ca.key -CAcreateserial -extfile " + F + Name + ".ext -out " + F + Name + ".pem");
    };
    Leaf("server", "IP:127.0.0.1");
    Leaf("other", "DNS:other.example");
    return P;
}

struct TPkiHolder {
    const TTempFolder Temp;
    // Declared after Temp, so the folder exists before MakePki runs.
    const TTestPki Pki = MakePki(Temp.Path());
};

struct TCtxDeleter {
    void operator()(SSL_CTX* C) const { SSL_CTX_free(C); }
};
struct TSslDeleter {
    void operator()(SSL* S) const { SSL_free(S); }
};

class TTlsStream : public TTestStream {
public:
    TTlsStream(int Fd, std::shared_ptr<SSL_CTX> Ctx)
        : Fd(Fd), Ctx(std::move(Ctx)), Ssl(SSL_new(this->Ctx.get())) {
        SSL_set_fd(Ssl.get(), Fd);
        Ready = SSL_accept(Ssl.get()) == 1;
    }
    ~TTlsStream() override {
        // Shutdown is sent only after a completed handshake, and the SSL is freed before its
        // socket is closed.
        if (Ready)
            SSL_shutdown(Ssl.get());
        Ssl.reset();
        close(Fd);
    }
    TTlsStream(const TTlsStream&) = delete;
    TTlsStream& operator=(const TTlsStream&) = delete;
    std::string ReadHead() override {
        std::string Head;
        char C;
        while (Ready && Head.find("\r\n\r\n") == std::string::npos &&
               SSL_read(Ssl.get(), &C, 1) == 1)
            Head += C;
        return Head;
    }
    bool Write(const std::string& Data) override {
        // A single SSL_write; true only if it wrote all of Data at once.
        return Ready && SSL_write(Ssl.get(), Data.data(), static_cast<int>(Data.size())) ==
                            static_cast<int>(Data.size());
    }

private:
    int Fd;
    std::shared_ptr<SSL_CTX> Ctx;
    std::unique_ptr<SSL, TSslDeleter> Ssl;
    bool Ready = false;
};
} // namespace

const TTestPki& TestPki() {
    static TPkiHolder Holder;
    return Holder.Pki;
}

TStreamFactory TlsStream(const std::string& CertFile, const std::string& KeyFile) {
    std::shared_ptr<SSL_CTX> Ctx(SSL_CTX_new(TLS_server_method()), TCtxDeleter{});
    if (SSL_CTX_use_certificate_file(Ctx.get(), CertFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(Ctx.get(), KeyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("test server certificate not usable");
    // The lambda shares Ctx, so the context lives while any factory copy or stream does; the stop
    // flag is not used.
    return [Ctx](TTestSocket Socket, const std::atomic<bool>&) -> std::unique_ptr<TTestStream> {
        return std::make_unique<TTlsStream>(static_cast<int>(Socket), Ctx);
    };
}
