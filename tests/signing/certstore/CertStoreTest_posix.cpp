// The tokens' certificates as p11-kit shows them, on a SoftHSM2 token made
// for the test: what is listed, how it is described, and the lookup by
// thumbprint that the check before a batch and the signing tool use.
#include "signing/CertStore.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/TestPki.h"
#include "tests/signing/certstore/SoftHsmToken.h"

#include "tests/fixtures/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// One token is built per suite and shared by every test through the static members. If a tool is
// missing, no token is made, and SetUp fails each test.
class CertStoreOnToken : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Missing = TSoftHsmToken::MissingPrerequisite();
        if (!Missing.empty())
            return;
        // A code-signing certificate, one for timestamps only, and the CA
        // with no key on the token.
        Signer = std::make_unique<TSignerToken>("Quorvel Store Test", "4711", "01");
        Signer->Token.Import(Signer->Pki.TsaKey, Signer->Pki.TsaCert, "0a0b");
        // An empty key: the CA is on the token but must not be listed.
        Signer->Token.Import({}, Signer->Pki.CaCert, "03");
        // Points into Signer, so it is valid only until TearDownTestSuite resets Signer.
        Pki = &Signer->Pki;
    }
    static void TearDownTestSuite() { Signer.reset(); }
    // The store's listing and lookup on a real token are tested nowhere
    // else: scripts/test installs the tools, so a missing one fails.
    void SetUp() override {
        if (!Missing.empty())
            FAIL() << Missing << " (install the packages of scripts/lib/common.sh)";
    }

    // An exact string compare, so the thumbprint must be spelled as the store spells it. The
    // pointer is into List and lives only as long as List.
    static const TStoreCertificate* FindIn(const std::vector<TStoreCertificate>& List,
                                           const std::string& Thumbprint) {
        const auto Found = std::find_if(List.begin(), List.end(), [&](const auto& Certificate) {
            return Certificate.Thumbprint == Thumbprint;
        });
        return Found == List.end() ? nullptr : &*Found;
    }

    static inline std::string Missing;
    static inline std::unique_ptr<TSignerToken> Signer;
    static inline const TTestPki* Pki = nullptr;
};

TEST_F(CertStoreOnToken, ListsCertificatesWithAKeyAndDescribesThem) {
    // Without a time argument, periods are judged against the current clock.
    const std::vector<TStoreCertificate> List = ListStoreCertificates();
    const std::string SignerThumb = OpenSslThumbprint(Pki->Folder + "/signer.crt");
    ASSERT_EQ(SignerThumb.size(), 40u);

    const TStoreCertificate* Signer = FindIn(List, SignerThumb);
    ASSERT_NE(Signer, nullptr);
    EXPECT_EQ(Signer->Subject, "CN=Quorvel Test Signer");
    EXPECT_EQ(Signer->Issuer, "CN=Quorvel Test CA");
    EXPECT_TRUE(Signer->CodeSigning);
    EXPECT_FALSE(Signer->Expired);
    EXPECT_FALSE(Signer->NotYetValid);
    EXPECT_TRUE(Signer->Usable());
    // The URIs name this token and the object, for osslsigncode.
    EXPECT_NE(Signer->CertificateUri.find("token=Quorvel%20Store%20Test"), std::string::npos)
        << Signer->CertificateUri;
    EXPECT_NE(Signer->CertificateUri.find("id=%01"), std::string::npos);
    EXPECT_NE(Signer->CertificateUri.find("type=cert"), std::string::npos);
    EXPECT_NE(Signer->KeyUri.find("type=private"), std::string::npos);

    // "notAfter=Dec 10 12:00:00 2036 GMT" against "2036-12-10".
    const std::string EndDate = RunProgram({"openssl", "x509", "-in", Pki->Folder + "/signer.crt",
                                            "-noout", "-enddate", "-dateopt", "iso_8601"})
                                    .Output;
    // The ISO date starts right after '=', and its first 10 characters give YYYY-MM-DD.
    EXPECT_EQ(EndDate.substr(EndDate.find('=') + 1, 10), Signer->ValidUntil);

    const TStoreCertificate* Tsa = FindIn(List, OpenSslThumbprint(Pki->TsaCert));
    ASSERT_NE(Tsa, nullptr);
    EXPECT_FALSE(Tsa->CodeSigning);
    // Listed, but not usable, since it is not for code signing.
    EXPECT_FALSE(Tsa->Usable());

    EXPECT_EQ(FindIn(List, OpenSslThumbprint(Pki->CaCert)), nullptr) << "no key, not listed";
}

TEST_F(CertStoreOnToken, MarksCertificatesOutsideTheirPeriod) {
    const std::string Thumb = OpenSslThumbprint(Pki->Folder + "/signer.crt");
    const std::time_t Now = std::time(nullptr);
    const std::time_t Days = 24 * 3600;
    struct {
        std::time_t When;
        bool Expired, NotYetValid;
    } const Cases[] = {
        {Now, false, false}, {Now - 3 * Days, false, true}, {Now + 20 * 365 * Days, true, false}};
    for (const auto& Case : Cases) {
        // The validity flags are judged against Case.When, not the clock.
        const std::vector<TStoreCertificate> List = ListStoreCertificates(Case.When);
        const TStoreCertificate* Signer = FindIn(List, Thumb);
        ASSERT_NE(Signer, nullptr);
        EXPECT_EQ(Signer->Expired, Case.Expired) << Case.When;
        EXPECT_EQ(Signer->NotYetValid, Case.NotYetValid) << Case.When;
        EXPECT_EQ(Signer->Usable(), !Case.Expired && !Case.NotYetValid);
    }
}

// A lowercase thumbprint with a space between each byte must still be found, and the result
// carries the store's own spelling.
TEST_F(CertStoreOnToken, FindsByThumbprintInAnySpelling) {
    std::string Thumb = OpenSslThumbprint(Pki->Folder + "/signer.crt");
    std::string Spaced;
    for (std::size_t I = 0; I < Thumb.size(); I += 2)
        Spaced += (I ? " " : "") + Thumb.substr(I, 2);
    for (char& C : Spaced)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));

    TStoreCertificate Found;
    ASSERT_TRUE(FindStoreCertificate(Spaced, Found));
    EXPECT_EQ(Found.Thumbprint, Thumb);
    EXPECT_TRUE(IsStoreCertificatePresent(Thumb));

    std::string Other = Thumb;
    // Always a different first digit, so Other is a well-formed thumbprint of no certificate.
    Other[0] = Other[0] == 'A' ? 'B' : 'A';
    for (const std::string& Absent : {Other, std::string("not a thumbprint"), std::string()})
        EXPECT_FALSE(IsStoreCertificatePresent(Absent)) << Absent;
    // On the token, but without a key, so not present.
    EXPECT_FALSE(IsStoreCertificatePresent(OpenSslThumbprint(Pki->CaCert)));
}

// A token taken away after the choice: the check before a batch fails.
TEST_F(CertStoreOnToken, ATokenTakenAwayIsNoLongerFound) {
    // The same signer key and certificate go into a second token in its own folder; after Remove,
    // the lookup must fail.
    TTempFolder Own;
    TSoftHsmToken Short(Own.Path(), "Quorvel Removed", "1111");
    Short.Import(Pki->Folder + "/signer.key", Pki->Folder + "/signer.crt", "01");
    const std::string Thumb = OpenSslThumbprint(Pki->Folder + "/signer.crt");
    ASSERT_TRUE(IsStoreCertificatePresent(Thumb));
    Short.Remove();
    EXPECT_FALSE(IsStoreCertificatePresent(Thumb));
}

} // namespace
