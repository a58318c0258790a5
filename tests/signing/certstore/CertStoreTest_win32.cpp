// The current user's "MY" store under Wine: a certificate imported with its
// key by the test is listed, described and found by thumbprint; one without
// a key is not listed; one deleted from the store is found no more.
#include "signing/CertStore.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/helpers/ChildProc.h"
#include "tests/signing/certstore/WineMyStore.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

std::string ReadBuildFile(const std::string& Name) {
    return ReadFileBytes(PathForTestPlatform(std::string(QUORVEL_STORE_PKI) + "/" + Name));
}

using namespace WineMyStore;

const TStoreCertificate* FindIn(const std::vector<TStoreCertificate>& List,
                                const std::string& Thumbprint) {
    for (const TStoreCertificate& Certificate : List)
        if (Certificate.Thumbprint == Thumbprint)
            return &Certificate;
    return nullptr;
}

TEST(CertStoreMy, ListsAndFindsACertificateImportedWithItsKeyUntilItIsDeleted) {
    const std::string Thumb = ReadBuildFile("signer.sha1");
    const std::string Pfx = ReadBuildFile("signer.pfx");
    ASSERT_EQ(Thumb.size(), 40u);
    ASSERT_FALSE(Pfx.empty());

    DeleteFromMy(Thumb);
    ASSERT_TRUE(ImportIntoMy(Pfx, L"Wine-Pass1")) << "import failed: " << GetLastError();

    const std::vector<TStoreCertificate> List = ListStoreCertificates();
    const TStoreCertificate* Signer = FindIn(List, Thumb);
    ASSERT_NE(Signer, nullptr);
    EXPECT_NE(Signer->Subject.find("CN=Quorvel Wine Signer"), std::string::npos) << Signer->Subject;
    EXPECT_NE(Signer->Subject.find("O=Quorvel Tests"), std::string::npos);
    EXPECT_EQ(Signer->Issuer, Signer->Subject) << "self-signed";
    EXPECT_EQ(Signer->ValidUntil.size(), 10u);
    EXPECT_TRUE(Signer->CodeSigning);
    EXPECT_TRUE(Signer->Usable());

    std::string Lower = Thumb;
    for (char& C : Lower)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    EXPECT_TRUE(IsStoreCertificatePresent(Lower));

    EXPECT_EQ(DeleteFromMy(Thumb), 1);
    EXPECT_EQ(FindIn(ListStoreCertificates(), Thumb), nullptr);
    EXPECT_FALSE(IsStoreCertificatePresent(Thumb));
}

// What the picker leaves out or marks: a certificate asked about before its
// period or after it (it stays listed), and one made for another use than
// signing code.
TEST(CertStoreMy, MarksCertificatesOutsideTheirPeriodOrForAnotherUse) {
    const std::string Signer = ReadBuildFile("signer.sha1");
    const std::string Server = ReadBuildFile("server.sha1");
    for (const std::string& Thumb : {Signer, Server})
        DeleteFromMy(Thumb);
    ASSERT_TRUE(ImportIntoMy(ReadBuildFile("signer.pfx"), L"Wine-Pass1"));
    ASSERT_TRUE(ImportIntoMy(ReadBuildFile("server.pfx"), L"Wine-Pass1"));

    const std::time_t Now = std::time(nullptr), Day = 24 * 3600;
    struct TCase {
        std::time_t When;
        bool Expired, NotYetValid;
    };
    for (const TCase& Case : {TCase{Now, false, false}, TCase{Now - 2 * Day, false, true},
                              TCase{Now + 1100 * Day, true, false}}) {
        const std::vector<TStoreCertificate> List = ListStoreCertificates(Case.When);
        const TStoreCertificate* Listed = FindIn(List, Signer);
        ASSERT_NE(Listed, nullptr) << Case.When;
        EXPECT_EQ(Listed->Expired, Case.Expired) << Case.When;
        EXPECT_EQ(Listed->NotYetValid, Case.NotYetValid) << Case.When;
        EXPECT_EQ(Listed->Usable(), !Case.Expired && !Case.NotYetValid) << Case.When;
    }
    const std::vector<TStoreCertificate> List = ListStoreCertificates();
    const TStoreCertificate* ForServers = FindIn(List, Server);
    ASSERT_NE(ForServers, nullptr);
    EXPECT_FALSE(ForServers->CodeSigning);
    EXPECT_FALSE(ForServers->Usable());
    // Its last day, after 2038, as the 32-bit program's time could not hold it.
    ASSERT_EQ(ForServers->ValidUntil.size(), 10u);
    EXPECT_GT(std::stoi(ForServers->ValidUntil.substr(0, 4)), 2038) << ForServers->ValidUntil;

    for (const std::string& Thumb : {Signer, Server})
        DeleteFromMy(Thumb);
}

TEST(CertStoreMy, LeavesOutACertificateWithoutItsKey) {
    const std::string Der = ReadBuildFile("signer.der");
    const std::string Thumb = ReadBuildFile("signer.sha1");
    DeleteFromMy(Thumb);
    ASSERT_TRUE(AddEncodedToMy(Der));
    EXPECT_EQ(FindIn(ListStoreCertificates(), Thumb), nullptr);
    EXPECT_FALSE(IsStoreCertificatePresent(Thumb));
    DeleteFromMy(Thumb);
}

} // namespace
