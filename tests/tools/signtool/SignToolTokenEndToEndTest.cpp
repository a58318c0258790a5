// The stand-in signing real Windows images with a key on a SoftHSM2 token
// made by the test, driven as Quorvel drives it (the composed /sha1 line,
// the PIN in the environment), checked with osslsigncode's verify against
// the test CA; and each way it can fail leaves the file as it was.
#include "signing/CertStore.h"
#include "signing/CommandRunner.h"
#include "signing/SigningSettings.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/RunProgram.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestPki.h"
#include "tests/fixtures/TimestampServer.h"
#include "tests/signing/certstore/SoftHsmToken.h"

#include "core/AnsiText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The PIN of the suite's token; the PIN test also looks for it byte for byte in the file the tool
// reads.
constexpr const char* Pin = "4711-pin";

struct TQuorvelRun {
    std::uint32_t ExitCode = 0;
    std::string Output;
};

// Options is taken by value, so SigningEnvironment's variables are appended after any the caller
// gave (such as PATH in the PIN test) without touching the caller's copy.
TQuorvelRun SignLikeQuorvel(const TSigningSettings& Settings, const std::string& Path,
                            TRunOptions Options = {}) {
    for (auto& Variable : SigningEnvironment(Settings))
        Options.Environment.push_back(std::move(Variable));
    TQuorvelRun Run;
    Run.ExitCode = RunAndCaptureWith(BuildSignCommandLine(Settings, Path), Run.Output, Options);
    return Run;
}

class SignToolOnToken : public ::testing::Test {
protected:
    // Runs once per suite and records a missing prerequisite instead of throwing, so that SetUp
    // can fail each test with the reason.
    static void SetUpTestSuite() {
        Missing = TSoftHsmToken::MissingPrerequisite();
        const TFixtureFiles Files = FixtureFiles();
        if (Missing.empty() && !Files.PeMissing.empty())
            Missing = "No test images: " + Files.PeMissing;
        if (!Missing.empty())
            return;
        // One token serves every test in the suite, with the label, PIN and object id "5a01" fixed
        // here.
        Signer = std::make_unique<TSignerToken>("Quorvel Signing Token", Pin, "5a01");
        // Points into Signer and stays valid only until TearDownTestSuite resets it.
        Pki = &Signer->Pki;
        Thumbprint = Signer->Thumbprint;
    }
    // Destroying the token restores SOFTHSM2_CONF to its value from before the suite.
    static void TearDownTestSuite() { Signer.reset(); }
    // These runs are the proof that signing works for real: scripts/test
    // installs every tool they need, so a missing one fails rather than
    // passing unnoticed as a skip.
    void SetUp() override {
        if (!Missing.empty())
            FAIL() << Missing << " (install the packages of scripts/lib/common.sh)";
    }

    // Copies an image under the test's own Work folder, creating subfolders as needed (the failure
    // cases use one subfolder per case), and makes the copy executable.
    std::string Place(const std::string& Name, const std::string& Image) {
        const std::string Path = Work / Name;
        std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
        WriteFileBytes(Path, ReadFileBytes(Image));
        ::chmod(Path.c_str(), 0750);
        return Path;
    }

    // Timestamping is off unless a case turns it on; the certificate is the suite signer's, chosen
    // by thumbprint, and the PIN goes in Password.
    static TSigningSettings Choice() {
        TSigningSettings C;
        C.SignTool = FixtureFiles().SignTool;
        C.TimeStamping = false;
        C.CertSource = TCertSource::Store;
        C.CertThumbprint = Thumbprint;
        C.Password = Pin;
        return C;
    }

    // The test CA is passed both as the chain's root and as the timestamp's root.
    TProgramRun Verify(const std::string& Path) const {
        return RunProgram({"osslsigncode", "verify", "-CAfile", Pki->CaCert, "-TSA-CAfile",
                           Pki->CaCert, "-in", Path});
    }

    static inline std::string Missing, Thumbprint;
    static inline std::unique_ptr<TSignerToken> Signer;
    static inline const TTestPki* Pki = nullptr;
    TTempFolder Work;
};

// The .exe is signed with a timestamp and the .dll without one.
TEST_F(SignToolOnToken, SignsImagesByThumbprintAndTheyVerify) {
    TTimestampServer Server(*Pki);
    struct {
        std::string Image;
        bool TimeStamp;
    } const Cases[] = {{FixtureFiles().Exe, true}, {FixtureFiles().Dll, false}};
    for (const auto& Case : Cases) {
        const std::string Path =
            Place(std::filesystem::path(Case.Image).filename().string(), Case.Image);
        TSigningSettings C = Choice();
        C.TimeStamping = Case.TimeStamp;
        C.TimeStampURL = Server.Url();

        const TQuorvelRun Run = SignLikeQuorvel(C, Path);
        EXPECT_EQ(Run.ExitCode, 0u) << Run.Output;
        // The whole output is compared, so any extra line the tool prints fails the test.
        EXPECT_EQ(Run.Output,
                  "Done Adding Additional Store\r\nSuccessfully signed: " + Path + "\r\n");

        const TProgramRun Check = Verify(Path);
        EXPECT_EQ(Check.ExitStatus, 0) << Check.Output;
        EXPECT_THAT(Check.Output, HasSubstr("Message digest algorithm  : SHA256"));
        EXPECT_THAT(Check.Output, HasSubstr("Subject: /CN=Quorvel Test Signer"));
        if (Case.TimeStamp) {
            EXPECT_THAT(Check.Output, HasSubstr("Timestamp Server Signature verification: ok"));
        }
    }
    // Only the timestamped case reaches the server, so exactly one answer is expected.
    EXPECT_EQ(Server.Answered(), 1);
}

struct TFailureCase {
    const char* Name;
    const char* Expected;
    std::function<void(TSigningSettings&)> Arrange;
};

// Removed is declared outside the lambda so that the token lives through the signing and until the
// end of the test.
TEST_F(SignToolOnToken, FailuresLeaveTheFileAsItWas) {
    // A token of its own, taken away between the choice and the signing.
    TTempFolder RemovedFolder;
    std::unique_ptr<TSoftHsmToken> Removed;
    std::string OtherThumb = Thumbprint;
    // Index 5 is set to '1' if it held '0' and to '0' otherwise, so the result always differs from
    // the real thumbprint, for example a '7' becomes '0'.
    OtherThumb[5] = OtherThumb[5] == '0' ? '1' : '0';
    // "token removed" is the last case, so its change to SOFTHSM2_CONF affects no earlier case;
    // Removed's destructor at the end of the test restores the suite token's config.
    const TFailureCase Cases[] = {
        {"wrong PIN", "SignTool Error: The token's PIN is not correct.\r\n",
         [](TSigningSettings& C) { C.Password = "0000"; }},
        {"no PIN", "SignTool Error: No PIN was given for the token",
         [](TSigningSettings& C) { C.Password.clear(); }},
        {"unknown thumbprint", "SignTool Error: No certificate with the SHA-1 thumbprint ",
         [&OtherThumb](TSigningSettings& C) { C.CertThumbprint = OtherThumb; }},
        {"token removed", "Is the token plugged in?",
         [&](TSigningSettings& C) {
             // The token is made and the certificate chosen from it...
             Removed =
                 std::make_unique<TSoftHsmToken>(RemovedFolder.Path(), "Quorvel Removed", "2468");
             // The TSA key and certificate become a second identity, under object id "77".
             Removed->Import(Pki->TsaKey, Pki->TsaCert, "77");
             C.CertThumbprint = OpenSslThumbprint(Pki->TsaCert);
             C.Password = "2468";
             // This shows that the certificate was found before removal, so the failure below
             // comes from the removal and not from a wrong choice.
             EXPECT_TRUE(IsStoreCertificatePresent(C.CertThumbprint));
             // ...then pulled out, before the signing.
             Removed->Remove();
         }},
    };
    for (const TFailureCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The case name is part of the folder name, so each case compares its own folder's
        // listing.
        const std::string Path =
            Place(std::string("Success ") + Case.Name + "/app.exe", FixtureFiles().Exe);
        const std::string Folder = std::filesystem::path(Path).parent_path();
        TSigningSettings C = Choice();
        Case.Arrange(C);
        // The bytes and the folder listing are taken before the run, to show later that the file
        // is unchanged and that no file was added.
        const std::string Bytes = ReadFileBytes(Path);
        const std::vector<std::string> Before = FolderEntries(Folder);

        const TQuorvelRun Run = SignLikeQuorvel(C, Path);
        EXPECT_NE(Run.ExitCode, 0u);
        EXPECT_THAT(Run.Output, HasSubstr(Case.Expected));
        // Each case must end in exactly one reported error.
        EXPECT_THAT(Run.Output, testing::EndsWith("Number of errors: 1\r\n"));
        EXPECT_FALSE(ContainsTextAZ("success", Run.Output)) << Run.Output;
        EXPECT_EQ(ReadFileBytes(Path), Bytes);
        EXPECT_EQ(FolderEntries(Folder), Before);
    }
}

// The PIN reaches osslsigncode through a pipe only: it is on no command line
// of the chain while it runs (/proc/<pid>/cmdline is readable by every
// user), and not in osslsigncode's environment either.
TEST_F(SignToolOnToken, ThePinIsOnNoCommandLine) {
    const std::string Exe = Place("app.exe", FixtureFiles().Exe);
    const std::string Bin = Work / "bin";
    std::filesystem::create_directories(Bin);
    // The script saves its parent's command line, its own command line and its environment, copies
    // the file named after -readpass into "pin", then exits 1.
    const std::string Fake = Bin + "/osslsigncode";
    WriteFileBytes(Fake, "#!/bin/sh\n"
                         "tr '\\0' '\\n' < /proc/$PPID/cmdline > '" +
                             Work / "parent-cmdline" +
                             "'\n"
                             "tr '\\0' '\\n' < /proc/$$/cmdline > '" +
                             Work / "cmdline" +
                             "'\n"
                             "env > '" +
                             Work / "environment" +
                             "'\n"
                             "while [ \"$1\" != -readpass ]; do shift; done\n"
                             "cat \"$2\" > '" +
                             Work / "pin" +
                             "'\n"
                             "exit 1\n");
    ::chmod(Fake.c_str(), 0700);
    const char* Path = std::getenv("PATH");
    TRunOptions Options;
    // Bin comes first on PATH, so the script is found before any installed osslsigncode; without a
    // PATH the search falls back to "/usr/bin:/bin".
    Options.Environment = {{"PATH", Bin + ":" + (Path ? Path : "/usr/bin:/bin")}};

    // The script always exits 1, so the run is expected to fail.
    const TQuorvelRun Run = SignLikeQuorvel(Choice(), Exe, Options);
    EXPECT_NE(Run.ExitCode, 0u);
    // The file handed over through -readpass held exactly the PIN, which shows that it arrived by
    // that route.
    EXPECT_EQ(ReadFileBytes(Work / "pin"), Pin);
    const std::string Arguments = ReadFileBytes(Work / "cmdline");
    EXPECT_THAT(Arguments, HasSubstr("\n-pkcs11module\n"));
    EXPECT_THAT(Arguments, HasSubstr("type=private"));
    EXPECT_THAT(Arguments, HasSubstr("\n-readpass\n"));
    // The PIN must appear in none of the three recorded files.
    for (const char* File : {"cmdline", "parent-cmdline", "environment"})
        EXPECT_THAT(ReadFileBytes(Work / File), Not(HasSubstr(Pin))) << File;
    // /sha1 on the parent's command line shows that the script was started directly by the program
    // that received the composed line.
    EXPECT_THAT(ReadFileBytes(Work / "parent-cmdline"), HasSubstr("\n/sha1\n"));
}

} // namespace
