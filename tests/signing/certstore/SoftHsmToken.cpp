/*
 * Builds a throwaway SoftHSM2 token for tests by running softhsm2-util, openssl and pkcs11-tool as
 * child programs. The constructor writes a config under Folder, points SOFTHSM2_CONF at it for
 * this process and its children, and initialises the token; the destructor puts the variable back.
 * Import then places keys and certificates on the token, and Remove empties its folder.
 * TSignerToken chains a temporary folder, the test PKI, a token and the signer's thumbprint, then
 * imports the signer there.
 */
#include "tests/signing/certstore/SoftHsmToken.h"

#include "tests/fixtures/RunProgram.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/signtool/InPlaceSigner.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// Turns a non-zero exit into an exception that names the program and its first argument, so every
// Argv passed here needs at least two entries.
void Run(const std::vector<std::string>& Argv) {
    const TProgramRun Result = RunProgram(Argv);
    if (Result.ExitStatus != 0)
        throw std::runtime_error(Argv[0] + " " + Argv[1] + " failed: " + Result.Output);
}

} // namespace

// Label and Pin are moved into the members, so the body must use this->Label and this->Pin; the
// bare names are the moved-from parameters.
TSoftHsmToken::TSoftHsmToken(const std::string& Folder, std::string Label, std::string Pin)
    : Label(std::move(Label)), Pin(std::move(Pin)), Folder(Folder), TokenFolder(Folder + "/tokens"),
      Config(Folder + "/softhsm2.conf") {
    // The old value is copied into a string, because the setenv below may invalidate the pointer
    // getenv returned.
    if (const char* Old = std::getenv("SOFTHSM2_CONF")) {
        HadConfig = true;
        SavedConfig = Old;
    }
    // The config names this folder as the token directory, so it must exist before softhsm2-util
    // runs.
    std::filesystem::create_directories(TokenFolder);
    WriteFileBytes(Config, "directories.tokendir = " + TokenFolder +
                               "\nobjectstore.backend = file\nlog.level = ERROR\n");
    ::setenv("SOFTHSM2_CONF", Config.c_str(), 1);
    // SOFTHSM2_CONF is already set here, so the child finds this config; the SO PIN is derived
    // from the user PIN, for example "2468" gives "so-2468".
    Run({"softhsm2-util", "--init-token", "--free", "--label", this->Label, "--so-pin",
         "so-" + this->Pin, "--pin", this->Pin});
}

// The variable is restored to its saved value if it existed, and unset otherwise.
TSoftHsmToken::~TSoftHsmToken() {
    if (HadConfig)
        ::setenv("SOFTHSM2_CONF", SavedConfig.c_str(), 1);
    else
        ::unsetenv("SOFTHSM2_CONF");
}

// The intermediate files are named after IdHex, for example "5a01" gives import-5a01.p8 and
// import-5a01.der, so two imports with the same id overwrite each other's files.
void TSoftHsmToken::Import(const std::string& KeyPem, const std::string& CertPem,
                           const std::string& IdHex) {
    if (!KeyPem.empty()) {
        // softhsm2-util takes PKCS #8 only; openssl converts either form.
        const std::string Pkcs8 = Folder + "/import-" + IdHex + ".p8";
        Run({"openssl", "pkcs8", "-topk8", "-nocrypt", "-in", KeyPem, "-out", Pkcs8});
        Run({"softhsm2-util", "--import", Pkcs8, "--token", Label, "--label", "key-" + IdHex,
             "--id", IdHex, "--pin", Pin});
    }
    const std::string Der = Folder + "/import-" + IdHex + ".der";
    Run({"openssl", "x509", "-in", CertPem, "-outform", "DER", "-out", Der});
    // Through p11-kit's proxy, as every other program reaches the token.
    Run({"pkcs11-tool", "--module", FindP11KitProxy({}), "--token-label", Label, "--login", "--pin",
         Pin, "--write-object", Der, "--type", "cert", "--id", IdHex, "--label", "cert-" + IdHex});
}

// Only the entries inside TokenFolder go; the folder and the config remain, so SOFTHSM2_CONF still
// names a valid but empty token directory.
void TSoftHsmToken::Remove() {
    for (const auto& Entry : std::filesystem::directory_iterator(TokenFolder))
        std::filesystem::remove_all(Entry.path());
}

// Exit status 127 counts as the tool being absent; any other status, even a failing --help, counts
// as installed.
std::string TSoftHsmToken::MissingPrerequisite() {
    for (const char* Tool : {"softhsm2-util", "pkcs11-tool", "openssl", "osslsigncode"})
        if (RunProgram({Tool, "--help"}).ExitStatus == 127)
            return std::string(Tool) + " is not installed";
    if (FindP11KitProxy({}).empty())
        return "p11-kit's proxy module is not installed (Debian package p11-kit-modules)";
    return {};
}

// Hex digits are kept from the text after the first '=', so colons and the trailing line break
// drop out, for example "=01:AB:…" gives "01AB…".
std::string OpenSslThumbprint(const std::string& CertPem) {
    const TProgramRun Result =
        RunProgram({"openssl", "x509", "-in", CertPem, "-noout", "-fingerprint", "-sha1"});
    std::string Hex;
    const std::size_t Equals = Result.Output.find('=');
    for (std::size_t I = Equals == std::string::npos ? 0 : Equals + 1; I < Result.Output.size();
         ++I)
        if (std::isxdigit(static_cast<unsigned char>(Result.Output[I])))
            Hex += Result.Output[I];
    return Hex;
}

// The members are built in declaration order (Folder, Pki, Token, keys, Thumbprint), so
// Folder.Path() and Pki.Folder are ready before they are used.
TSignerToken::TSignerToken(const std::string& Label, const std::string& Pin,
                           const std::string& IdHex)
    : Pki(Folder.Path(), "Test-Pass#1"), Token(Folder.Path(), Label, Pin),
      SignerKey(Pki.Folder + "/signer.key"), SignerCert(Pki.Folder + "/signer.crt"),
      Thumbprint(OpenSslThumbprint(SignerCert)) {
    Token.Import(SignerKey, SignerCert, IdHex);
}
