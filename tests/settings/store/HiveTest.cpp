// The Linux hive files behind the registry accessor: their text format,
// damaged files, and two running copies writing at once.
#include "core/ChildProcess_posix.h"
#include "core/QuorvelErrors.h"
#include "settings/HiveFiles.h"
#include "settings/MachineHive.h"
#include "settings/RegHive.h"
#include "settings/Registry.h"
#include "settings/U_OstrinUtils.h"
#include "settings/U_QuorvelFct.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/settings/store/Sandbox.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(HiveText, WritesTheRegeditFormatAndReadsItBack) {
    THive Hive("HKEY_CURRENT_USER");
    auto& Key = Hive.Create("SOFTWARE\\Tandrel\\Quorvel");
    Key.SetValue({"SignTool", RegSz, "C:\\SDK\\\"x\".exe", 0});
    Key.SetValue({"Count", RegDword, {}, 42});
    Key.SetValue({"All", RegDword, {}, 0xFFFFFFFF});
    Key.SetValue({"Path", RegExpandSz, "%A%", 0});
    Key.SetValue({"Lines", RegSz, "a\r\nb", 0});
    // Each parent key gets its own bracketed section even when it holds no values, and each
    // section ends with a blank line. In REG_SZ text, backslash and quote are escaped, and a dword
    // is written as eight lowercase hex digits. Expandable text, and text with a line break, are
    // written as hex(2) or hex(1) UTF-16LE bytes plus a two-byte terminator. For example, "%A%"
    // becomes 25,00 41,00 25,00 and then 00,00.
    const std::string Expected = "Windows Registry Editor Version 5.00\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\SOFTWARE]\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\SOFTWARE\\Tandrel]\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\SOFTWARE\\Tandrel\\Quorvel]\r\n"
                                 "\"SignTool\"=\"C:\\\\SDK\\\\\\\"x\\\".exe\"\r\n"
                                 "\"Count\"=dword:0000002a\r\n"
                                 "\"All\"=dword:ffffffff\r\n"
                                 "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                                 "\"Lines\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n\r\n";
    EXPECT_EQ(Hive.Serialize(), Expected);
    THive Back("HKEY_CURRENT_USER");
    // Reading the written text back and writing it again must give the same bytes, so nothing is
    // lost or reordered in a round trip.
    Back.Parse(Expected);
    EXPECT_EQ(Back.Serialize(), Expected);
    // Key paths and value names are looked up without regard to case.
    EXPECT_EQ(Back.Find("software\\TANDREL\\quorvel")->FindValue("lines")->Text, "a\r\nb");
}

TEST(HiveText, ReadsWhatRegeditWrites) {
    // Regedit's own form has a UTF-8 byte order mark, LF line ends, comment lines, "@" for the
    // default value, spaces around "=", and a hex list carried on with a trailing backslash onto
    // an indented line.
    const std::string Export = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n"
                               "; a comment\n"
                               "[HKEY_CURRENT_USER\\Software\\Tandrel\\Quorvel]\n"
                               "@=\"default\"\n"
                               "\"P\" = hex(2):25,00,50,00,\\\n"
                               "  25,00,00,00\n"
                               "\"D\"=dword:00000010\n";
    THive Hive("HKEY_CURRENT_USER");
    Hive.Parse(Export);
    // The file names only the deepest key, and in other case than the lookup, yet Find reaches it.
    auto* Key = Hive.Find("SOFTWARE\\Tandrel\\Quorvel");
    ASSERT_NE(Key, nullptr);
    EXPECT_EQ(Key->FindValue("")->Text, "default");
    EXPECT_EQ(Key->FindValue("P")->Type, RegExpandSz);
    EXPECT_EQ(Key->FindValue("P")->Text, "%P%");
    // dword:00000010 is hex, so it reads as 16.
    EXPECT_EQ(Key->FindValue("D")->Dword, 16u);
}

// Values of types the program never reads (binary, multi-string, qword...)
// may belong to someone else: kept byte for byte, and the rest still reads.
TEST(HiveText, ValuesOfOtherTypesAreKeptAsTheyStand) {
    struct Case {
        const char* Line; // as a file may hold it
        std::uint32_t Type;
        const char* Written; // as the hive writes it back
    };
    const Case Cases[] = {
        {"\"Bin\"=hex:01,FF,00", 3, "\"Bin\"=hex:01,ff,00"},
        {"\"Empty\"=hex:", 3, "\"Empty\"=hex:"},
        {"\"Multi\"=hex(7):61,00,00,00,\\\r\n  62,00,00,00,00,00", 7,
         "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00"},
        {"\"Q\"=hex(b):01,00,00,00,00,00,00,00", 0xb, "\"Q\"=hex(b):01,00,00,00,00,00,00,00"},
        {"\"None\"=hex(0):00", 0, "\"None\"=hex(0):00"},
        {"\"Odd\"=hex(80000001):aa", 0x80000001u, "\"Odd\"=hex(80000001):aa"},
        {"\"D\"=hex(4):10,00,00,00", RegDword, "\"D\"=dword:00000010"},
    };
    // Each case sits as the first value of SOFTWARE\Tandrel, with a normal SignTool value after
    // it, to show that the odd line does not disturb what follows.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Line);
        const std::string Head = "Windows Registry Editor Version 5.00\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\SOFTWARE]\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\SOFTWARE\\Tandrel]\r\n";
        const std::string Tail = "\r\n\"SignTool\"=\"kept\"\r\n\r\n";
        THive Hive("HKEY_CURRENT_USER");
        ASSERT_NO_THROW(Hive.Parse(Head + C.Line + Tail));
        auto* Key = Hive.Find("SOFTWARE\\Tandrel");
        ASSERT_NE(Key, nullptr);
        // Values.at(0) is the case's own value, since values keep their file order. Its raw type
        // number is kept even when no name exists for it, such as 0x80000001.
        EXPECT_EQ(Key->Values.at(0).Type, C.Type);
        EXPECT_EQ(Key->FindValue("SignTool")->Text, "kept");
        // Writing back lowercases hex digits and joins continued lines into one. A hex(4) of four
        // bytes turns into dword form: 10,00,00,00 is little-endian 16, written as dword:00000010.
        EXPECT_EQ(Hive.Serialize(), Head + C.Written + Tail);
    }
}

// Through the store: such a value neither damages the hive nor is lost when
// the program writes beside it; reading it as a setting is a type error.
TEST(HiveFile, AValueOfAnotherTypeKeepsTheHiveAndTravelsUntouched) {
    TStoreSandbox Sandbox;
    // The hive is written by hand, with no header-less shortcut, so the store reads an existing
    // file rather than making one.
    const fs::path Hive = HiveFilePath(TRegRoot::CurrentUser);
    fs::create_directories(Hive.parent_path());
    const std::string Binary = "\"Blob\"=hex:de,ad,be,ef";
    WriteFileBytes(Hive, "Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_CURRENT_USER\\SOFTWARE\\Tandrel\\Quorvel]\r\n"
                         "\"SignTool\"=\"C:\\\\kept.exe\"\r\n" +
                             Binary + "\r\n");

    EXPECT_EQ(ReadSetting("SignTool"), "C:\\kept.exe");
    // A write beside the binary value rewrites the hive, and the check below proves that Blob's
    // line came through it intact.
    EXPECT_TRUE(WriteSetting("Password", "p"));
    EXPECT_THROW(ReadSetting("Blob"), ERegistryError);
    EXPECT_NE(ReadFileBytes(Hive).find(Binary + "\r\n"), std::string::npos);
    // Only the hive and its lock file remain, so the write left no temporary file behind.
    EXPECT_EQ(FolderEntries(Hive.parent_path()),
              (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
    // No notice means the unknown value type did not count as damage.
    EXPECT_TRUE(TakeStoreNotices().empty());
}

TEST(HiveText, DamageIsReportedNotGuessed) {
    // Each text is refused as a whole with EHiveDamaged. They cover a missing header, a value
    // before any key, a key under another root, bad dword digits, an unclosed quote, a bad hex
    // byte, a bad hex type, a missing colon, a four-byte type given two bytes, a key deletion
    // line, an unclosed bracket, and binary garbage.
    const char* Damaged[] = {
        "[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n", // no header
        "Windows Registry Editor Version 5.00\r\n\"x\"=\"1\"\r\n",
        "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\A]\r\n",
        "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=dword:xyz\r\n",
        "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"open\r\n",
        "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:0g\r\n",
        "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex(q):00\r\n",
        "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex(7)00\r\n",
        "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex(4):01,02\r\n",
        "Windows Registry Editor Version 5.00\r\n[-HKEY_CURRENT_USER\\A]\r\n",
        "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A\r\n",
        "\x01\x02garbage\x00\xff",
    };
    for (const char* Text : Damaged) {
        THive Hive("HKEY_CURRENT_USER");
        EXPECT_THROW(Hive.Parse(Text), EHiveDamaged) << Text;
    }
}

TEST(HiveFile, DamagedFileIsMovedAsideAndReported) {
    TStoreSandbox Sandbox;
    const fs::path Hive = HiveFilePath(TRegRoot::CurrentUser);
    fs::create_directories(Hive.parent_path());
    const std::string Damaged = "not a hive\r\n\"SignTool\"=\"precious\"\r\n";
    // The damaged text still holds a SignTool line, and the test proves it is neither read nor
    // lost.
    WriteFileBytes(Hive, Damaged);

    // The store does not guess at the damaged file's values and starts empty instead.
    EXPECT_EQ(ReadSetting("SignTool"), ""); // starts from an empty store
    EXPECT_TRUE(WriteSetting("SignTool", "fresh"));
    EXPECT_EQ(ReadSetting("SignTool"), "fresh");

    std::string Aside;
    for (const auto& Name : FolderEntries(Hive.parent_path()))
        if (Name.find(".damaged-") != std::string::npos)
            Aside = Name;
    ASSERT_FALSE(Aside.empty());
    // The moved-aside file keeps the damaged bytes exactly.
    EXPECT_EQ(ReadFileBytes(Hive.parent_path() / Aside), Damaged); // nothing lost
    const auto Notices = TakeStoreNotices();
    ASSERT_EQ(Notices.size(), 1u);
    // The notice names the aside file, so a user can find the old data.
    EXPECT_NE(Notices[0].find(Aside), std::string::npos);
    EXPECT_TRUE(TakeStoreNotices().empty()); // taken once
}

TEST(HiveFile, EmptiedHiveLeavesNoFileAndNoTemporaries) {
    TStoreSandbox Sandbox;
    const fs::path Hive = HiveFilePath(TRegRoot::CurrentUser);
    WriteSetting("SignTool", "x");
    WriteMakerValue("Quorvel", "/opt/quorvel/bin/quorvel");
    EXPECT_TRUE(fs::exists(Hive));
    EXPECT_EQ(FolderEntries(Hive.parent_path()),
              (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
    // The hive is created with owner read and write only, since it holds settings such as the
    // password.
    EXPECT_EQ(fs::status(Hive).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The product key, the maker value and then the maker key are removed in this order, which
    // leaves the hive with nothing but its SOFTWARE key.
    DeleteProductKey("Quorvel");
    DeleteMakerValue("Quorvel");
    DeleteMakerKeyIfEmpty();
    // Only the bare SOFTWARE key is left: nothing of ours, so no file.
    EXPECT_FALSE(fs::exists(Hive));
}

TEST(HiveFile, TwoCopiesWritingAtOnceLoseNothing) {
    TStoreSandbox Sandbox;
    constexpr int PerChild = 60;
    // Two processes of their own, each with the environment the sandbox set.
    TChildProcess Children[2];
    // Each writer is a separate process given a prefix C0_ or C1_ and a count, and writes its
    // values one WriteSetting at a time while the other runs.
    for (int C = 0; C < 2; ++C) {
        TSpawnRequest Request;
        Request.Program = QUORVEL_HIVE_WRITER_PATH;
        Request.Argv = {Request.Program, "C" + std::to_string(C) + "_", std::to_string(PerChild)};
        ASSERT_EQ(SpawnProcess(Request, Children[C]), 0);
    }
    for (TChildProcess& Child : Children) {
        const std::optional<int> Status = Child.Wait();
        // Wait gives no status if the child could not be waited for, and then the test stops.
        ASSERT_TRUE(Status);
        EXPECT_EQ(ExitCodeOf(*Status), 0);
    }
    TRegistry Reg(RegKeyRead);
    ASSERT_TRUE(Reg.OpenKey(ProductKeyPath, false));
    // 2 × 60 = 120 names. A write from either copy that replaced the hive without the other's
    // newest values would leave fewer.
    EXPECT_EQ(Reg.GetValueNames().size(), 2u * PerChild);
    for (int C = 0; C < 2; ++C)
        for (int I = 0; I < PerChild; ++I)
            EXPECT_EQ(ReadSetting("C" + std::to_string(C) + "_" + std::to_string(I)),
                      std::to_string(I));
}

TEST(HiveFile, TheMachineHiveIsTheFirstOfTheConfigFoldersThatHoldsOne) {
    TStoreSandbox Sandbox;
    const fs::path Root = Sandbox.Scratch / "dirs";
    // The list starts with a relative entry, then a and b. Neither a nor b holds a hive yet.
    const std::string Dirs = "relative:" + (Root / "a").string() + ":" + (Root / "b").string();
    setenv("XDG_CONFIG_DIRS", Dirs.c_str(), 1); // the sandbox puts it back
    // With no hive anywhere, the path is the first absolute entry, a. The relative entry is
    // skipped.
    EXPECT_EQ(HiveFilePath(TRegRoot::LocalMachine), Root / "a/quorvel/HKEY_LOCAL_MACHINE.reg");
    fs::create_directories(Root / "b/quorvel");
    WriteMachineHive((Root / "b/quorvel/HKEY_LOCAL_MACHINE.reg").string());
    // Once b holds a hive, b wins over a, because it is the first folder that holds one.
    EXPECT_EQ(HiveFilePath(TRegRoot::LocalMachine), Root / "b/quorvel/HKEY_LOCAL_MACHINE.reg");
    EXPECT_TRUE(IsInstalled("Tandrel Quorvel"));
    unsetenv("XDG_CONFIG_DIRS");
    // Without XDG_CONFIG_DIRS, the path falls back to /etc/xdg.
    EXPECT_EQ(HiveFilePath(TRegRoot::LocalMachine), "/etc/xdg/quorvel/HKEY_LOCAL_MACHINE.reg");
}

TEST(HiveFile, InstalledByTheUninstallerEntryOfTheMachineHive) {
    TStoreSandbox Sandbox;
    // A fresh sandbox has no machine hive, so nothing counts as installed.
    EXPECT_FALSE(IsInstalled("Tandrel Quorvel"));
    const fs::path Machine = HiveFilePath(TRegRoot::LocalMachine);
    fs::create_directories(Machine.parent_path());
    WriteMachineHive(Machine.string());
    // WriteMachineHive writes exactly MachineHiveText, and its uninstaller entry is what
    // IsInstalled then finds.
    EXPECT_EQ(ReadFileBytes(Machine), MachineHiveText());
    EXPECT_TRUE(IsInstalled("Tandrel Quorvel"));
}
