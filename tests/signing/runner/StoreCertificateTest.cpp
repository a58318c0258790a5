// Signing with a certificate from the store or a token: the command line by
// thumbprint, the thumbprint's accepted spellings, the stored source and the
// PIN's way into the tool's environment.
#include "signing/SignOneFile.h"
#include "signing/SigningSettings.h"

#include <gtest/gtest.h>

namespace {

// Forty upper-case hex digits, the normalised form that the other cases expect back.
constexpr const char* Thumb = "0123456789ABCDEF0123456789ABCDEF01234567";

// Fills the fields a .pfx run would use as well (Certificate, Password), so the tests can show
// that these leftovers never reach a store command line.
TSigningSettings StoreChoice() {
    TSigningSettings S;
    S.SignTool = "C:\\Kits\\signtool.exe";
    S.Certificate = "C:\\Certs\\left over.pfx"; // kept from an earlier .pfx choice
    S.Password = "pin-9Q";
    S.TimeStampURL = "http://ts.example/rfc3161";
    S.CertSource = TCertSource::Store;
    S.CertThumbprint = Thumb;
    return S;
}

// The cases show that digest setting 1 drops both /fd and /td, and that turning timestamping off
// drops /tr and /td, each leaving its empty slot as an extra space.
TEST(StoreCommandLine, NamesTheThumbprintAndNeitherFileNorPassword) {
    struct {
        int CertDigest, TimeStampDigest;
        bool TimeStamping;
        const char* Thumbprint;
        const char* Expected;
    } const Cases[] = {
        {0, 0, true, Thumb,
         "C:\\Kits\\signtool.exe sign /fd SHA256 /sha1 0123456789ABCDEF0123456789ABCDEF01234567 "
         "/tr http://ts.example/rfc3161 /td SHA256 \"C:\\Out\\app.exe\""},
        {1, 1, true, Thumb,
         "C:\\Kits\\signtool.exe sign  /sha1 0123456789ABCDEF0123456789ABCDEF01234567 "
         "/tr http://ts.example/rfc3161 \"C:\\Out\\app.exe\""},
        {0, 0, false, Thumb,
         "C:\\Kits\\signtool.exe sign /fd SHA256 /sha1 0123456789ABCDEF0123456789ABCDEF01234567  "
         "\"C:\\Out\\app.exe\""},
        // As the certificate dialog shows and copies it.
        {0, 0, false,
         "\xE2\x80\x8E"
         "01 23 45 67 89 ab cd ef 01 23 45 67 89 ab cd ef 01 23 45 67",
         "C:\\Kits\\signtool.exe sign /fd SHA256 /sha1 0123456789ABCDEF0123456789ABCDEF01234567  "
         "\"C:\\Out\\app.exe\""},
    };
    // Each case starts from StoreChoice, so only the four fields set below differ from one case to
    // the next.
    for (const auto& Case : Cases) {
        TSigningSettings S = StoreChoice();
        S.CertDigest = Case.CertDigest;
        S.TimeStampDigest = Case.TimeStampDigest;
        S.TimeStamping = Case.TimeStamping;
        S.CertThumbprint = Case.Thumbprint;
        const std::string Line = BuildSignCommandLine(S, "C:\\Out\\app.exe");
        EXPECT_EQ(Line, Case.Expected);
        // The Password field holds the PIN for a store certificate, so its absence is checked for
        // every case.
        EXPECT_EQ(Line.find("pin-9Q"), std::string::npos) << "the PIN never goes on the line";
    }
}

// Spaces, colons, a tab, lower case and the escaped bytes in these cases are dropped or
// upper-cased. Any other character, a wrong count of digits or trailing text gives an empty
// result; the embedded NUL case is built with an explicit length so that the NUL stays in the
// string.
TEST(NormalizeThumbprint, GivesFortyUpperCaseDigitsOrNothing) {
    struct {
        std::string Text, Expected;
    } const Cases[] = {
        {Thumb, Thumb},
        {"0123456789abcdef0123456789abcdef01234567", Thumb},
        {" 01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:01:23:45:67\t", Thumb},
        {"01\xA0"
         "23456789ABCDEF0123456789ABCDEF01234567",
         Thumb},
        {"01\xC2\xA0"
         "23456789ABCDEF0123456789ABCDEF01234567",
         Thumb},
        {"", ""},
        {"0123456789ABCDEF0123456789ABCDEF0123456", ""},   // 39 digits
        {"0123456789ABCDEF0123456789ABCDEF012345678", ""}, // 41 digits
        {"0123456789ABCDEF0123456789ABCDEF0123456G", ""},
        {"0123456789ABCDEF0123456789ABCDEF01234567 /f x.pfx", ""},
        {"?0123456789ABCDEF0123456789ABCDEF01234567", ""},
        {std::string("0123456789ABCDEF0123456789ABCDEF0123456\0"
                     "7",
                     41),
         ""},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(NormalizeThumbprint(Case.Text), Case.Expected) << Case.Text;
}

// Only the exact text "1" maps to Store; a leading space, a leading zero or a word all fall back
// to PfxFile.
TEST(CertSourceSetting, OnlyOneMeansTheStore) {
    EXPECT_EQ(CertSourceFromSetting("1"), TCertSource::Store);
    for (const char* Stored : {"", "0", "2", " 1", "store", "01"})
        EXPECT_EQ(CertSourceFromSetting(Stored), TCertSource::PfxFile) << Stored;
    // CertSourceSettingText must produce text that CertSourceFromSetting reads back as the same
    // source.
    for (const TCertSource Source : {TCertSource::PfxFile, TCertSource::Store})
        EXPECT_EQ(CertSourceFromSetting(CertSourceSettingText(Source)), Source);
}

// Only a store certificate's run carries the PIN and lets the tool's windows
// (the token's PIN prompt) show; a .pfx file's run is as it always was.
TEST(SigningEnvironment, CarriesThePinAndShowsTheToolsWindowsOnlyForAStoreCertificate) {
    using TVars = std::vector<std::pair<std::string, std::string>>;
    // The PIN travels as QUORVEL_TOKEN_PIN, taken from Password.
    EXPECT_EQ(SigningEnvironment(StoreChoice()), (TVars{{"QUORVEL_TOKEN_PIN", "pin-9Q"}}));
    EXPECT_TRUE(SigningRunOptions(StoreChoice()).ShowToolWindows);
    TSigningSettings NoPin = StoreChoice();
    NoPin.Password.clear();
    // An empty Password still sets the variable, to an empty value.
    EXPECT_EQ(SigningEnvironment(NoPin), (TVars{{"QUORVEL_TOKEN_PIN", ""}}));
    TSigningSettings Pfx = StoreChoice();
    Pfx.CertSource = TCertSource::PfxFile;
    // A .pfx run adds no variables and keeps the tool's windows hidden.
    EXPECT_EQ(SigningEnvironment(Pfx), TVars{});
    const TRunOptions PfxRun = SigningRunOptions(Pfx);
    EXPECT_TRUE(PfxRun.Environment.empty());
    EXPECT_FALSE(PfxRun.ShowToolWindows);
}

// Records every line written to the log pane, so a test can compare the whole log.
class TPane : public ILogPane {
public:
    void Add(const std::string& Text) override { Lines.push_back(Text); }
    std::vector<std::string> Lines;
};

// Every bad thumbprint must be refused before the runner is called.
TEST(SignOneFile, RefusesAThumbprintThatIsNotFortyHexDigits) {
    for (const char* Bad : {"", "0123", "0123456789ABCDEF0123456789ABCDEF0123456 /a",
                            "success0123456789ABCDEF0123456789ABCDEF01"}) {
        TSigningSettings S = StoreChoice();
        S.CertThumbprint = Bad;
        TPane Pane;
        std::string Output;
        bool Ran = false;
        // Returns 0, which would read as success, so the exit code of 1 and Ran staying false show
        // that the refusal happens before anything runs.
        const TCommandRunner Run = [&](const std::string&, std::string&) {
            Ran = true;
            return 0u;
        };
        EXPECT_EQ(SignOneFile(Pane, Run, S, "/w/a.exe", Output), 1u);
        EXPECT_FALSE(Ran) << Bad;
        EXPECT_EQ(Output, "Not signed: the certificate's thumbprint is not 40 hexadecimal digits.");
        // The log holds the file header, the refusal message and the separator line, in that
        // order.
        EXPECT_EQ(Pane.Lines, (std::vector<std::string>{">> /w/a.exe", Output, "---------------"}));
    }
}

// The file path named for a store certificate is not checked as a path: a
// quote in an unused .pfx field must not stop signing by thumbprint.
TEST(SignOneFile, IgnoresTheUnusedCertificateFieldForAStoreCertificate) {
    // A quote inside the unused .pfx path, which a path check would reject.
    TSigningSettings S = StoreChoice();
    S.Certificate = "C:\\odd\"name\\";
    TPane Pane;
    std::string Output, Ran;
    const TCommandRunner Run = [&](const std::string& Line, std::string&) {
        Ran = Line;
        return 0u;
    };
    EXPECT_EQ(SignOneFile(Pane, Run, S, "C:\\Out\\app.exe", Output), 0u);
    // The runner must receive exactly the line that BuildSignCommandLine composes, with nothing
    // from the Certificate field.
    EXPECT_EQ(Ran, BuildSignCommandLine(S, "C:\\Out\\app.exe"));
}

} // namespace
