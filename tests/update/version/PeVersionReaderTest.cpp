// Our reader of the version resource: round trips through the writer, PE
// images made in memory and, where the cross compiler was found, real
// executables carrying the program's own resource script.
#include "update/PeVersionReader.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/update/version/PeFixture.h"
#include "update/FileVersion.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The block built from the program's own version data, the reference the other tests compare with.
std::vector<std::uint8_t> OwnBlock() {
    return BuildVersionInfoBlock(OwnVersionInfo());
}

// Keeps absent (nullopt) apart from present but empty (""), which the checks below rely on.
std::optional<std::string> QueryAnsi(const std::vector<std::uint8_t>& Block, const char* Path) {
    const auto Text = QueryVersionString(Block, Path);
    return Text ? std::optional<std::string>(Utf16ToCp1252(*Text)) : std::nullopt;
}

// The values of the program's resource, as the update request relies on them.
void ExpectOwnResource(const std::vector<std::uint8_t>& Block) {
    const auto Info = ParseVersionInfoBlock(Block);
    ASSERT_TRUE(Info);
    ASSERT_TRUE(Info->Fixed);
    EXPECT_EQ(Info->Fixed->Signature, 0xFEEF04BDu);
    EXPECT_EQ(FormatFileVersion(*Info->Fixed), "2.1.1.20");
    EXPECT_EQ(Info->Fixed->ProductVersionMS, 0x00020001u);
    EXPECT_EQ(Info->Fixed->ProductVersionLS, 0x00010014u);
    EXPECT_EQ(Info->Fixed->FileFlagsMask, 0x3Fu);
    EXPECT_EQ(Info->Fixed->FileFlags, 0u);
    // FileOS 0x4 is 32-bit Windows and FileType 0x1 an application.
    EXPECT_EQ(Info->Fixed->FileOS, 0x4u);
    EXPECT_EQ(Info->Fixed->FileType, 0x1u);
    EXPECT_EQ(Info->Fixed->FileSubtype, 0u);
    // 0x04E4040C holds language 0x040C in its low word and code page 0x04E4 (1252) in its high
    // word; the table key writes them as language, then code page: 040C04E4.
    ASSERT_EQ(Info->Translations, std::vector<std::uint32_t>{0x04E4040Cu});
    ASSERT_EQ(Info->Tables.size(), 1u);
    EXPECT_EQ(Info->Tables[0].Key, u"040C04E4");
    const FileVersionInfoRec Rec = VersionStringsOf(Info->Tables[0]);
    EXPECT_EQ(Rec.FileDescription, "");
    EXPECT_EQ(Rec.CompanyName, "Tandrel");
    EXPECT_EQ(Rec.FileVersion, "2.1.1.20");
    EXPECT_EQ(Rec.InternalName, "Quorvel");
    EXPECT_EQ(Rec.LegalCopyright, "");
    EXPECT_EQ(Rec.OriginalFilename, "");
    EXPECT_EQ(Rec.ProductName, "Quorvel");
    EXPECT_EQ(Rec.ProductVersion, "1.0.0.0");
    // These keys exist with empty values, so the query gives "" rather than nullopt.
    EXPECT_EQ(QueryAnsi(Block, "\\StringFileInfo\\040C04E4\\LegalTrademarks"), "");
    EXPECT_EQ(QueryAnsi(Block, "\\StringFileInfo\\040C04E4\\Comments"), "");
}

TEST(PeVersionReaderTest, BuiltBlockParsesBack) {
    const std::vector<std::uint8_t> Block = OwnBlock();
    // The whole block keeps 4-byte alignment.
    EXPECT_EQ(Block.size() % 4, 0u);
    ExpectOwnResource(Block);
    EXPECT_EQ(QueryAnsi(Block, "\\StringFileInfo\\040C04E4\\CompanyName"), "Tandrel");
    // Lookup ignores case. A path must start at the root with a backslash, and a path that names
    // no string value gives nothing.
    EXPECT_EQ(QueryAnsi(Block, "\\stringfileinfo\\040c04e4\\LegalCopyRight"), "");
    EXPECT_EQ(QueryAnsi(Block, "CompanyName"), std::nullopt);
    EXPECT_EQ(QueryAnsi(Block, "\\StringFileInfo\\04090000\\CompanyName"), std::nullopt);
    EXPECT_EQ(QueryAnsi(Block, "\\"), std::nullopt);
    EXPECT_EQ(QueryFirstTranslation(Block), 0x04E4040Cu);
}

TEST(PeVersionReaderTest, TablesKeepTheirStoredOrderAndKeysAreByName) {
    TVersionInfo Info;
    // Keys match by name regardless of case, and values come back unchanged ("1, 2" stays). With
    // no fixed part or translations set, the block has neither.
    Info.Tables.push_back({u"040904B0", {{u"companyname", u"First"}, {u"FileVersion", u"1, 2"}}});
    Info.Tables.push_back({u"040C04E4", {{u"CompanyName", u"Second"}}});
    const auto Parsed = ParseVersionInfoBlock(BuildVersionInfoBlock(Info));
    ASSERT_TRUE(Parsed);
    EXPECT_FALSE(Parsed->Fixed);
    EXPECT_TRUE(Parsed->Translations.empty());
    ASSERT_EQ(Parsed->Tables.size(), 2u);
    const FileVersionInfoRec First = VersionStringsOf(Parsed->Tables[0]);
    EXPECT_EQ(First.CompanyName, "First");
    EXPECT_EQ(First.FileVersion, "1, 2");
    EXPECT_EQ(VersionStringsOf(Parsed->Tables[1]).CompanyName, "Second");
}

TEST(PeVersionReaderTest, QueryPathsFollowTheFirstTranslation) {
    // One path per field, in a fixed order; 0x00000409 gives the key 04090000 with code page 0,
    // and without a translation the paths are the bare names.
    const std::vector<std::string> Paths = VersionQueryPaths(0x04E4040Cu);
    ASSERT_EQ(Paths.size(), 8u);
    EXPECT_EQ(Paths[0], "\\StringFileInfo\\040C04E4\\FileDescription");
    EXPECT_EQ(Paths[4], "\\StringFileInfo\\040C04E4\\LegalCopyRight");
    EXPECT_EQ(Paths[5], "\\StringFileInfo\\040C04E4\\OriginalFileName");
    EXPECT_EQ(VersionQueryPaths(0x00000409u)[1], "\\StringFileInfo\\04090000\\CompanyName");
    EXPECT_EQ(VersionQueryPaths(std::nullopt)[7], "ProductVersion");
}

TEST(PeVersionReaderTest, FindsTheResourceInPeImages) {
    const std::vector<std::uint8_t> Block = OwnBlock();
    for (bool Plus : {false, true}) {
        const std::vector<std::uint8_t> Image = BuildPeImage(Plus, Block);
        const TMemoryByteSource Source(Image);
        // Both PE kinds must yield the exact block bytes, and an image without the resource yields
        // none.
        EXPECT_EQ(ReadPeKind(Source), Plus ? TPeKind::Pe32Plus : TPeKind::Pe32);
        EXPECT_EQ(ReadPeVersionResource(Source), Block);
        const std::vector<std::uint8_t> Bare = BuildPeImage(Plus, std::nullopt);
        EXPECT_EQ(ReadPeVersionResource(TMemoryByteSource(Bare)), std::nullopt);
    }
    const std::vector<std::uint8_t> Text = {'M', 'Z', 'n', 'o', 't', ' ', 'P', 'E'};
    // Eight bytes beginning with MZ are not a PE image; an empty source yields no block.
    EXPECT_EQ(ReadPeKind(TMemoryByteSource(Text)), TPeKind::NotPe);
    EXPECT_EQ(ReadPeVersionResource(TMemoryByteSource({})), std::nullopt);
}

// Of several languages the reader takes neutral, then US English, then any
// English, then the first, as the system does without a user language.
TEST(PeVersionReaderTest, ChoosesAmongLanguagesAsTheSystemDoes) {
    const auto BlockFor = [](std::uint16_t Language) {
        TVersionInfo Info;
        // Translations holds only Language (code page 0), so QueryFirstTranslation of the chosen
        // block returns that language and shows which resource was taken.
        Info.Translations = {Language};
        return BuildVersionInfoBlock(Info);
    };
    // Traced: 0x0409 beats 0x0809 even when listed later; with no US English, 0x0809 wins as any
    // English (primary language 0x09); with no English, the first, 0x0401, wins; 0x0000 beats
    // 0x0409 as neutral.
    const std::vector<std::pair<std::vector<std::uint16_t>, std::uint16_t>> Cases = {
        {{0x0401, 0x0409}, 0x0409}, {{0x0401, 0x0809, 0x0409}, 0x0409}, {{0x0401, 0x0809}, 0x0809},
        {{0x0401, 0x040C}, 0x0401}, {{0x0409, 0x0000}, 0x0000},         {{0x040C}, 0x040C}};
    for (const auto& [Languages, Expected] : Cases) {
        std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> Blocks;
        for (std::uint16_t Language : Languages)
            Blocks.emplace_back(Language, BlockFor(Language));
        const std::vector<std::uint8_t> Image = BuildPeImageLanguages(false, Blocks);
        const auto Block = ReadPeVersionResource(TMemoryByteSource(Image));
        ASSERT_TRUE(Block);
        EXPECT_EQ(QueryFirstTranslation(*Block), Expected) << Languages.size();
    }
}

TEST(PeVersionReaderTest, ConvertsToWindows1252) {
    EXPECT_EQ(Utf16ToCp1252(u"Tandrel"), "Tandrel");
    // Latin-1 characters keep their byte (É is 0xC9), while € and ™ map to 0x80 and 0x99.
    EXPECT_EQ(Utf16ToCp1252(u"\u00C9t\u00E9 \u20AC \u2122"), "\xC9t\xE9 \x80 \x99");
    // Code points 0x81 and 0x9D, unassigned in Windows-1252, pass through as those bytes.
    EXPECT_EQ(Utf16ToCp1252(u"\u0081\u009D"), "\x81\x9D");
    // A non-Latin character, a surrogate pair and a lone surrogate each give one '?'.
    EXPECT_EQ(Utf16ToCp1252(u"\u4E2D|\U0001F600|\xD800"), "?|?|?");
}

// Header fields set to what hostile files carry; each must read as "no
// version" without a fault (the sanitizer build watches the reads).
struct CorruptCase {
    const char* What;
    std::size_t Offset; // into the image made by BuildPeImage(true, block)
    std::uint32_t Value;
    int Width;
};

class CorruptPeTest : public testing::TestWithParam<CorruptCase> {};

// Offsets follow BuildPeImage(true, …): 0x46 is the section count and 0x54 the optional header
// size; 0x158 and 0x15C are the section's raw size and pointer. 0x20E is the root entry count;
// 0x214, 0x22C and 0x244 are the type, name and language entry targets; 0x248 and 0x24C are the
// data entry's RVA and size.
TEST_P(CorruptPeTest, AnswersNoVersionCleanly) {
    std::vector<std::uint8_t> Image = BuildPeImage(true, OwnBlock());
    const CorruptCase& C = GetParam();
    // Writes Value little-endian over Width bytes at Offset; e.g. "root node length five" puts 5
    // into the block's length word at 0x258.
    for (int I = 0; I < C.Width; ++I)
        Image[C.Offset + static_cast<std::size_t>(I)] =
            static_cast<std::uint8_t>(C.Value >> (8 * I));
    const auto Block = ReadPeVersionResource(TMemoryByteSource(Image));
    const auto Info = Block ? ParseVersionInfoBlock(*Block) : std::nullopt;
    const bool FullVersion = Info && Info->Fixed && FormatFileVersion(*Info->Fixed) == "2.1.1.20";
    EXPECT_FALSE(FullVersion) << C.What;
}

// Offsets: PE header 0x40, optional header 0x58, data directory 2 at 0xD8,
// section header 0x148, resource section 0x200 (directories 0x200..0x247,
// data entry 0x248, block 0x258).
INSTANTIATE_TEST_SUITE_P(
    Fields, CorruptPeTest,
    testing::Values(CorruptCase{"PE offset far away", 0x3C, 0xFFFFFFF0u, 4},
                    CorruptCase{"PE signature", 0x40, 0x4550u ^ 1u, 4},
                    CorruptCase{"unknown optional magic", 0x58, 0x30B, 2},
                    CorruptCase{"optional header too small", 0x54, 8, 2},
                    CorruptCase{"no data directories", 0xC4, 2, 4},
                    CorruptCase{"resource rva outside sections", 0xD8, 0x90000000u, 4},
                    CorruptCase{"no sections", 0x46, 0, 2},
                    CorruptCase{"section raw data past the end", 0x15C, 0x7FFFFFFFu, 4},
                    CorruptCase{"section without raw data", 0x158, 0, 4},
                    CorruptCase{"root entry count huge", 0x20E, 0xFFFF, 2},
                    CorruptCase{"type entry points at itself", 0x214, 0x80000000u, 4},
                    CorruptCase{"name entry is data", 0x22C, 0x30, 4},
                    CorruptCase{"language entry is a directory", 0x244, 0x80000030u, 4},
                    CorruptCase{"data rva outside", 0x248, 0xFFFFFF00u, 4},
                    CorruptCase{"data size huge", 0x24C, 0xFFFFFFFFu, 4},
                    CorruptCase{"root node length zero", 0x258, 0, 2},
                    CorruptCase{"root node length five", 0x258, 5, 2}));

TEST(PeVersionReaderTest, TruncatedImagesGiveNoVersionOrTheWholeBlock) {
    const std::vector<std::uint8_t> Block = OwnBlock();
    const std::vector<std::uint8_t> Image = BuildPeImage(false, Block);
    // Every prefix from empty to whole is tried; any block the reader returns must equal the full
    // one, never a partial block.
    for (std::size_t Length = 0; Length <= Image.size(); ++Length) {
        const std::span<const std::uint8_t> Prefix(Image.data(), Length);
        const auto Read = ReadPeVersionResource(TMemoryByteSource(Prefix));
        if (Read) {
            ASSERT_EQ(*Read, Block) << Length;
        }
    }
}

TEST(PeVersionReaderTest, TruncatedBlocksParseWithinTheirBounds) {
    const std::vector<std::uint8_t> Block = OwnBlock();
    for (std::size_t Length = 0; Length <= Block.size(); ++Length) {
        // A heap copy of exactly Length bytes, so that any overread is caught.
        std::vector<std::uint8_t> Prefix(Block.begin(),
                                         Block.begin() + static_cast<std::ptrdiff_t>(Length));
        const auto Info = ParseVersionInfoBlock(Prefix);
        // 38 bytes are three 16-bit header words (length, value length, type) plus a 32-byte key;
        // shorter prefixes must fail to parse.
        EXPECT_EQ(Info.has_value(), Length >= 6 + 32) << Length; // header and key
        // Results are not checked; these calls only have to stay inside Prefix.
        QueryVersionString(Prefix, "\\StringFileInfo\\040C04E4\\ProductVersion");
        QueryFirstTranslation(Prefix);
    }
}

TEST(PeVersionReaderTest, DeepAndWideBlocksStayBounded) {
    // A chain of nested nodes far deeper than any real resource.
    std::vector<std::uint8_t> Deep;
    for (int Level = 0; Level < 1000; ++Level) {
        // Each 8-byte node has value length 0, type 1 and an empty key, and its length covers all
        // deeper nodes: 8000 at level 0, 8 at level 999.
        const std::uint16_t Remaining = static_cast<std::uint16_t>((1000 - Level) * 8);
        Deep.insert(Deep.end(), {static_cast<std::uint8_t>(Remaining & 0xFF),
                                 static_cast<std::uint8_t>(Remaining >> 8), 0, 0, 1, 0, 0, 0});
    }
    EXPECT_TRUE(ParseVersionInfoBlock(Deep));
    EXPECT_EQ(QueryVersionString(Deep, "\\a\\b\\c"), std::nullopt);
    // 65535 bytes of minimal sibling nodes.
    std::vector<std::uint8_t> Wide(0xFFFF, 0);
    // The root's length 0xFFFF spans the buffer; from offset 8, every 8 bytes holds a child of
    // length 8, 8190 in all.
    Wide[0] = 0xFF;
    Wide[1] = 0xFF;
    for (std::size_t At = 8; At + 8 <= Wide.size(); At += 8)
        Wide[At] = 8;
    EXPECT_TRUE(ParseVersionInfoBlock(Wide));
}

#ifdef QUORVEL_MINGW_FIXTURES
// Executables built by the cross compiler from the generated resource script,
// so the script is checked against the values above on every platform.
TEST(PeVersionReaderTest, RealExecutablesCarryTheOwnResource) {
    // QUORVEL_MINGW_FIXTURES expands to the list of executable paths.
    const char* Paths[] = {QUORVEL_MINGW_FIXTURES};
    for (const char* Path : Paths) {
        SCOPED_TRACE(Path);
        const auto Source = OpenFileByteSource(Path);
        ASSERT_TRUE(Source);
        const auto Block = ReadPeVersionResource(*Source);
        ASSERT_TRUE(Block);
        ExpectOwnResource(*Block);
        EXPECT_EQ(GetFileVersionText(Path), "2.1.1.20");
        // An x86_64 build must read as PE32+, any other as PE32.
        EXPECT_EQ(ReadPeKind(*Source), std::string(Path).find("x86_64") != std::string::npos
                                           ? TPeKind::Pe32Plus
                                           : TPeKind::Pe32);
    }
}

// Every cut of a real executable reads as no version or the whole resource.
TEST(PeVersionReaderTest, TruncatedRealExecutablesReadCleanly) {
    const char* Paths[] = {QUORVEL_MINGW_FIXTURES};
    for (const char* Path : Paths) {
        const std::string Bytes = ReadFileBytes(Path);
        const std::vector<std::uint8_t> Image(Bytes.begin(), Bytes.end());
        const auto Whole = ReadPeVersionResource(TMemoryByteSource(Image));
        ASSERT_TRUE(Whole) << Path;
        // Cuts run up to one byte short of the whole file, each copied into a vector of exactly
        // that length.
        for (std::size_t Length = 0; Length < Image.size(); ++Length) {
            std::vector<std::uint8_t> Cut(Image.begin(),
                                          Image.begin() + static_cast<std::ptrdiff_t>(Length));
            const auto Read = ReadPeVersionResource(TMemoryByteSource(Cut));
            if (Read) {
                ASSERT_EQ(*Read, *Whole) << Path << " cut at " << Length;
            }
        }
    }
}
#endif

} // namespace
