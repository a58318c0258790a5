// The profile-file rules, as one table run through the platform's profile
// layer (the real calls under Wine, our own on Linux) and through our own
// text functions, which must agree with it on both platforms.
#include "settings/ProfileFile.h"
#include "settings/ProfileText.h"
#include "tests/fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// One write of Value under Name in Section; the writes of a case are applied in the order listed.
struct TWrite {
    const char *Section, *Name, *Value;
};

// Before is the file's exact starting bytes, and the string copy starts from it, or from empty
// text when it is nullptr; After is the exact bytes both paths must end with, CRLF line ends
// included.
struct TWriteCase {
    const char* Title;
    const char* Before; // nullptr: no file
    std::vector<TWrite> Writes;
    const char* After;
};

// Names and sections match in any case, and a replaced line keeps the spelling it had
// ("signtool=new"). A new name goes after the last line of its section and before the next header,
// and an unknown section is added at the end of the file. A second write of "a" replaces the "A"
// written before it.
const TWriteCase WriteCases[] = {
    {"new file",
     nullptr,
     {{"Settings", "SignTool", "C:\\a b\\signtool.exe"}},
     "[Settings]\r\nSignTool=C:\\a b\\signtool.exe\r\n"},
    {"replace in place, any case, keeping the name as it stands",
     "[Settings]\r\nA=1\r\nsigntool=old\r\nB=2\r\n",
     {{"Settings", "SignTool", "new"}},
     "[Settings]\r\nA=1\r\nsigntool=new\r\nB=2\r\n"},
    {"append at the end of the section",
     "[Settings]\r\nA=1\r\n[Other]\r\nX=9\r\n",
     {{"settings", "B", "2"}},
     "[Settings]\r\nA=1\r\nB=2\r\n[Other]\r\nX=9\r\n"},
    {"new section at the end of the file",
     "[Settings]\r\nA=1\r\n",
     {{"Settings_DWORD", "N", "-1"}, {"Settings_DWORD", "M", "5"}},
     "[Settings]\r\nA=1\r\n[Settings_DWORD]\r\nN=-1\r\nM=5\r\n"},
    {"empty and special values",
     nullptr,
     {{"Settings", "Password", ""}, {"Settings", "URL", "http://x/?a=b;c"}},
     "[Settings]\r\nPassword=\r\nURL=http://x/?a=b;c\r\n"},
    {"a second write of the same name",
     nullptr,
     {{"Settings", "A", "1"}, {"Settings", "a", "2"}},
     "[Settings]\r\nA=2\r\n"},
};

struct TReadCase {
    const char* Text;
    const char *Section, *Name;
    const char* Value; // nullptr: missing
};

// 3000 characters, longer than a read returns: both reads below expect only the first 2047.
const std::string LongValue(3000, 'v');
const std::string LongFile = "[S]\r\nLong=" + LongValue + "\r\n";

// Padding around the name and value is trimmed, and sections and names match in any case. One pair
// of matching quotes is stripped, keeping the spaces inside them, while a lone quote stays. Only
// the first '=' splits the line, LF-only line ends are read, and spaces inside the brackets are
// ignored.
const TReadCase ReadCases[] = {
    {"[Settings]\r\nA=plain\r\n", "Settings", "A", "plain"},
    {"[Settings]\r\n  A  =  padded  \r\n", "settings", "a", "padded"},
    {"[Settings]\r\nA=\"quoted \"\r\n", "Settings", "A", "quoted "},
    {"[Settings]\r\nA='single'\r\n", "Settings", "A", "single"},
    {"[Settings]\r\nA=\"half\r\n", "Settings", "A", "\"half"},
    {"[Settings]\r\nA=a=b\r\n", "Settings", "A", "a=b"},
    {"[Settings]\nA=lf\n", "Settings", "A", "lf"},
    {"[Other]\r\nA=1\r\n", "Settings", "A", nullptr},
    {"[Settings]\r\nB=1\r\n", "Settings", "A", nullptr},
    {"[ Settings ]\r\nA=spaced\r\n", "Settings", "A", "spaced"},
};

struct TNamesCase {
    const char* Text;
    const char* Section;
    std::vector<std::string> Names;
};

// Names come in file order; comment lines, blank lines and padding are dropped. Empty text or an
// absent section gives an empty list.
const TNamesCase NamesCases[] = {
    {"[Settings]\r\nB=1\r\nA=2\r\n[X]\r\nC=3\r\n", "Settings", {"B", "A"}},
    {"[Settings]\r\n;comment\r\nB=1\r\n\r\n  C = 3\r\n", "SETTINGS", {"B", "C"}},
    {"[X]\r\nC=3\r\n", "Settings", {}},
    {"", "Settings", {}},
};

// settings.ini in a private folder; Set(nullptr) leaves no file there.
struct TempFile {
    // Removing first means a nullptr case finds no file left from the case before it.
    void Set(const char* Text) {
        std::filesystem::remove(Path);
        if (Text)
            WriteFileBytes(Path, Text);
    }
    void Set(const std::string& Text) { Set(Text.c_str()); }
    std::string Get() const { return ReadFileBytes(Path); }
    TTempFolder Folder;
    // Built from Folder, so Folder must stay declared before Path.
    std::string Path = Folder / "settings.ini";
};
} // namespace

// Each case runs the same writes through the file layer and through the string functions, then
// checks both against the same After bytes.
TEST(ProfileWrite, PlatformLayerAndOwnTextAgree) {
    TempFile File;
    for (const auto& C : WriteCases) {
        File.Set(C.Before);
        std::string Own = C.Before ? C.Before : "";
        for (const auto& W : C.Writes) {
            ProfileWriteString(File.Path, W.Section, W.Name, W.Value);
            Own = ProfileTextWrite(Own, W.Section, W.Name, W.Value);
        }
        EXPECT_EQ(File.Get(), C.After) << C.Title;
        EXPECT_EQ(Own, C.After) << C.Title;
    }
}

TEST(ProfileRead, PlatformLayerAndOwnTextAgree) {
    TempFile File;
    for (const auto& C : ReadCases) {
        File.Set(C.Text);
        std::string Own;
        const bool Found = ProfileTextRead(C.Text, C.Section, C.Name, Own);
        const std::string Expected = C.Value ? C.Value : "<none>";
        EXPECT_EQ(ProfileReadString(File.Path, C.Section, C.Name, "<none>"), Expected) << C.Text;
        EXPECT_EQ(Found ? Own : "<none>", Expected) << C.Text;
    }
    File.Set(LongFile);
    EXPECT_EQ(ProfileReadString(File.Path, "S", "Long", ""), LongValue.substr(0, 2047));
    std::string Own;
    ProfileTextRead(LongFile, "S", "Long", Own);
    EXPECT_EQ(Own, LongValue.substr(0, 2047));
    // A file that does not exist yields the default.
    EXPECT_EQ(ProfileReadString(File.Folder / "missing.ini", "S", "A", "dflt"), "dflt");
}

TEST(ProfileRead, SectionNamesInFileOrder) {
    TempFile File;
    for (const auto& C : NamesCases) {
        File.Set(C.Text);
        EXPECT_EQ(ProfileSectionNames(File.Path, C.Section), C.Names) << C.Text;
        EXPECT_EQ(ProfileTextSectionNames(C.Text, C.Section), C.Names) << C.Text;
    }
}

// Decimal, "$" hex and "0x"/"0X" hex are read as 32-bit values, so "$FFFFFFFF" becomes -1. Decimal
// text past INT32_MAX, text with trailing letters, a bare "0x" and empty text all give the default
// of 0.
TEST(ProfileRead, IntegersOfTheDwordSection) {
    struct Case {
        const char* Text;
        std::int32_t Value;
    };
    const Case Cases[] = {{"42", 42},
                          {"-1", -1},
                          {"$10", 16},
                          {"0x1F", 31},
                          {"0X1f", 31},
                          {"$FFFFFFFF", -1},
                          {"2147483647", 2147483647},
                          {"2147483648", 0},
                          {"-2147483648", INT32_MIN},
                          {"0x", 0},
                          {"abc", 0},
                          {"12abc", 0},
                          {"", 0}};
    TempFile File;
    for (const auto& C : Cases) {
        // Parses the text directly, then reads the same text from a one-entry file in section D.
        EXPECT_EQ(ProfileIntegerOf(C.Text, 0), C.Value) << C.Text;
        File.Set(std::string("[D]\r\nN=") + C.Text + "\r\n");
        EXPECT_EQ(ProfileReadInteger(File.Path, "D", "N", 0), C.Value) << C.Text;
    }
}
