// The data folder, the file list, the installed test and the portable round
// trip, through the steps the main window calls.
#include "settings/AppLifecycle.h"
#include "settings/FileListFile.h"
#include "settings/ProfileFile.h"
#include "settings/Registry.h"
#include "settings/U_OstrinUtils.h"
#include "settings/U_QuorvelFct.h"
#include "settings/U_UnicodeUtils.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/settings/store/Sandbox.h"

#include "core/QuorvelErrors.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {
// True when the key path opens for reading. Tests use it to see whether a close removed a key.
bool KeyExists(const std::string& Path) {
    TRegistry Reg(RegKeyRead);
    return Reg.OpenKey(Path, false);
}

bool MakerValueExists() {
    TRegistry Reg(RegKeyRead);
    // Both the maker key and its "Quorvel" value must be present.
    return Reg.OpenKey(MakerKeyPath, false) && Reg.ValueExists("Quorvel");
}

// The maker value's text: the running executable's path.
std::string MakerValueText() {
    TRegistry Reg(RegKeyRead);
    return Reg.OpenKey(MakerKeyPath, false) && Reg.ValueExists("Quorvel")
               ? Reg.ReadString("Quorvel")
               : "<none>";
}

class Portable : public ::testing::Test {
protected:
    // Everything lives under the sandbox. Exe and settings.ini are paths in a prog folder, and
    // Quorvel.exe itself exists only where a test writes it. The maker and data folders sit under
    // the application-data folder.
    void SetUp() override {
        fs::create_directories(Sandbox.Scratch / "prog");
        Exe = (Sandbox.Scratch / "prog" / "Quorvel.exe").string();
        Ini = Sandbox.Scratch / "prog" / "settings.ini";
        MakerFolder = fs::path(GetSpecialFolder(CSIDL_APPDATA_NUMBER)) / "Tandrel";
        DataFolder = MakerFolder / "Quorvel";
    }
    // One run of the program: creation, first activation, close.
    void Run(const std::vector<std::string>& List) {
        // The steps run in the main window's order: import settings.ini, record the executable,
        // read a setting, write the log, load and save the list, clean the virtual store, and
        // finally finish portable use.
        ImportPortableSettings(Exe);
        RecordRunningExecutable(Exe);
        ReadSetting("DebugLog");
        std::ofstream(LogFilePath(Exe)) << "log";
        LoadFileList(Exe);
        SaveFileList(Exe, List);
        CleanProgramVirtualStore(Exe);
        // FinishPortableUse comes last, so the export sees every change the run made.
        FinishPortableUse(Exe);
    }

    TStoreSandbox Sandbox;
    std::string Exe;
    fs::path Ini, MakerFolder, DataFolder;
};
} // namespace

TEST_F(Portable, DataFolderIsMadeOnEveryAskAndHoldsTheListInOrder) {
    // The data folder is given with a trailing separator, so file names can be added to it
    // directly.
    const std::string Expected = DataFolder.string() + TStoreSandbox::Separator;
    EXPECT_EQ(GetDataFolder(Exe, "Quorvel"), Expected);
    // SaveFileList must make the folder again rather than fail.
    fs::remove_all(DataFolder); // removed while the program runs
    const std::vector<std::string> List = {"C:\\b.exe", "", "C:\\a.dll", "C:\\b.exe"};
    SaveFileList(Exe, List);
    // Each entry ends with CRLF, and empty and repeated entries are kept in their order.
    EXPECT_EQ(ReadFileBytes(DataFolder / "Quorvel.db"),
              "C:\\b.exe\r\n\r\nC:\\a.dll\r\nC:\\b.exe\r\n");
    EXPECT_EQ(LoadFileList(Exe), List);
    // The log file sits in the same data folder as the list.
    EXPECT_EQ(LogFilePath(Exe), Expected + "Quorvel.log");
}

TEST_F(Portable, FileListReadsEveryLineEnd) {
    struct Case {
        std::string Text;
        std::vector<std::string> Lines;
    };
    // CRLF, LF and lone CR all end a line. For example, "a\r\n\r\n\nb" splits into a, "", "" and
    // b. A NUL ends reading, so nothing after "b" is read. Empty text gives an empty list.
    const Case Cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\n\r\n\nb", {"a", "", "", "b"}},
        {std::string("a\r\nb\0c\r\nd\r\n", 12), {"a", "b"}},
        {"", {}},
    };
    const auto Path = (Sandbox.Scratch / "list.db").string();
    for (const auto& C : Cases) {
        WriteFileBytes(Path, C.Text);
        EXPECT_EQ(LoadFileListFile(Path), C.Lines);
    }
    // A missing file reads as an empty list, not as an error.
    EXPECT_TRUE(LoadFileListFile((Sandbox.Scratch / "missing.db").string()).empty());
}

TEST_F(Portable, FailedListSaveRaisesAndKeepsThePreviousFile) {
    fs::create_directory(Sandbox.Scratch / "lists");
    const auto Path = Sandbox.Scratch / "lists" / "list.db";
    SaveFileListFile(Path.string(), {"old"});
    // Block stays alive until the end of the test, so the second save meets an unwritable file.
    auto Block = BlockWrites(Path);
    try {
        SaveFileListFile(Path.string(), {"new"});
        FAIL() << "a read-only file must not be replaced";
    } catch (const EOSError& Error) {
        // The error names the file that could not be saved.
        EXPECT_NE(std::string(Error.what()).find("list.db"), std::string::npos);
    }
    // The old contents survive, so the save replaces the file only once the new text is whole.
    EXPECT_EQ(ReadFileBytes(Path), "old\r\n");
    EXPECT_EQ(FolderEntries(Sandbox.Scratch / "lists"), std::vector<std::string>{"list.db"})
        << "no temporary file is left";
}

TEST_F(Portable, InstalledUseNeverTouchesSettingsIni) {
    // An uninstaller entry makes the program count as installed. Then settings.ini is neither
    // imported nor written, and the registry stays the store.
    AddUninstallEntry(false, "Tandrel Quorvel_is1", "Tandrel Quorvel 2.1.1");
    WriteFileBytes(Ini, "[Settings]\r\nSignTool=from-ini\r\n");
    WriteSetting("SignTool", "from-registry");
    Run({"C:\\x.exe"});
    EXPECT_EQ(ReadSetting("SignTool"), "from-registry");
    EXPECT_EQ(ReadFileBytes(Ini), "[Settings]\r\nSignTool=from-ini\r\n");
    EXPECT_EQ(MakerValueText(), Exe);
    EXPECT_EQ(LoadFileList(Exe), std::vector<std::string>{"C:\\x.exe"}); // the list survives
}

TEST_F(Portable, RoundTripThroughSettingsIni) {
    // The file holds an unknown name and a CertDigest in both sections, to show how imports of
    // mixed types end.
    WriteFileBytes(Ini,
                   "[Settings]\r\nSignTool=C:\\sdk\\signtool.exe\r\nUnknownName=kept\r\n"
                   "CertDigest=1\r\n[Settings_DWORD]\r\nCount=$10\r\nAll=-1\r\nCertDigest=7\r\n");
    ImportPortableSettings(Exe);
    EXPECT_EQ(ReadSetting("SignTool"), "C:\\sdk\\signtool.exe");
    EXPECT_EQ(ReadSetting("UnknownName"), "kept");
    // The DWORD section is imported last, so the name in both ends REG_DWORD.
    EXPECT_THROW(ReadSetting("CertDigest"), ERegistryError);
    RecordRunningExecutable(Exe);
    EXPECT_EQ(MakerValueText(), Exe);
    // What the run changed must reach the file: new texts and numbers, in
    // place of old lines and as new ones.
    WriteSetting("SignTool", "D:\\kits\\signtool.exe");
    WriteSetting("Password", "secret");
    {
        // The integers go in through the registry directly, as DWORDs, so the export has to put
        // them in Settings_DWORD.
        TRegistry Reg(RegKeyAllAccess);
        ASSERT_TRUE(Reg.OpenKey(ProductKeyPath, false));
        Reg.WriteInteger("Count", 99);
        Reg.WriteInteger("Fresh", -5);
    }
    SaveFileList(Exe, {"C:\\x.exe"});
    // A portable close moves everything into settings.ini and removes the product key, the maker
    // key, the data folder and the emptied maker folder.
    FinishPortableUse(Exe);

    EXPECT_FALSE(KeyExists(ProductKeyPath));
    EXPECT_FALSE(KeyExists(MakerKeyPath));
    EXPECT_FALSE(fs::exists(DataFolder));
    EXPECT_FALSE(fs::exists(MakerFolder));
    const auto S = Ini.string();
    EXPECT_EQ(ProfileReadString(S, "Settings", "SignTool", "?"), "D:\\kits\\signtool.exe");
    EXPECT_EQ(ProfileReadString(S, "Settings", "UnknownName", "?"), "kept");
    EXPECT_EQ(ProfileReadString(S, "Settings", "Password", "?"), "secret");
    // Count's old line takes the new number, Fresh is added as a new line, and All keeps -1
    // because it was not changed.
    EXPECT_EQ(ProfileReadString(S, "Settings_DWORD", "Count", "?"), "99");
    EXPECT_EQ(ProfileReadString(S, "Settings_DWORD", "Fresh", "?"), "-5");
    EXPECT_EQ(ProfileReadString(S, "Settings_DWORD", "All", "?"), "-1");
    EXPECT_EQ(ProfileReadString(S, "Settings_DWORD", "CertDigest", "?"), "7");
    // Lines are never removed: the old text line of CertDigest stays.
    EXPECT_EQ(ProfileReadString(S, "Settings", "CertDigest", "?"), "1");

    // The next start imports the same values again, the list starts empty.
    ImportPortableSettings(Exe);
    // The values written in the run come back from the file, while the list, kept only in the
    // removed data folder, does not.
    EXPECT_EQ(ReadSetting("SignTool"), "D:\\kits\\signtool.exe");
    EXPECT_EQ(ReadSetting("Password"), "secret");
    EXPECT_TRUE(LoadFileList(Exe).empty());
}

// DebugMode brought in as a number: no text "1", so the switch is off, and
// the close runs to its end instead of stopping at the read on every close.
TEST_F(Portable, DebugModeAsADwordLeavesTheSwitchOffAndTheCloseCompletes) {
    WriteFileBytes(Ini, "[Settings]\r\nSignTool=x\r\n[Settings_DWORD]\r\nDebugMode=1\r\n");
    ASSERT_NO_THROW(Run({"C:\\x.exe"}));
    EXPECT_FALSE(fs::exists(DataFolder));
    EXPECT_FALSE(KeyExists(ProductKeyPath));
    EXPECT_FALSE(MakerValueExists());
    // The DWORD line itself is left as it stood in the file.
    EXPECT_EQ(ProfileReadString(Ini.string(), "Settings_DWORD", "DebugMode", "?"), "1");
}

TEST_F(Portable, FirstPortableRunWithoutSettingsIniCreatesKeyThenFile) {
    // With no settings.ini, the import still creates the product key, so the run has a place to
    // write.
    ImportPortableSettings(Exe);
    EXPECT_TRUE(KeyExists(ProductKeyPath));
    WriteSetting("TimeStampURL", "http://ts.example");
    FinishPortableUse(Exe);
    // The new file holds only the section and value that were written.
    EXPECT_EQ(ReadFileBytes(Ini), "[Settings]\r\nTimeStampURL=http://ts.example\r\n");
    EXPECT_FALSE(KeyExists(ProductKeyPath));
}

TEST_F(Portable, ExportFailureKeepsTheRegistry) {
    WriteFileBytes(Ini, "[Settings]\r\nSignTool=old\r\n");
    ImportPortableSettings(Exe);
    WriteSetting("SignTool", "new");
    RecordRunningExecutable(Exe);
    {
        auto Block = BlockWrites(Ini);
        // The export is refused here, so the close must keep the registry.
        FinishPortableUse(Exe);
    }
    EXPECT_EQ(ReadSetting("SignTool"), "new");
    EXPECT_EQ(MakerValueText(), Exe);
    // The registry keeps the new value and the maker value, and the file keeps the old one, so
    // what could not be written is not lost.
    EXPECT_EQ(ReadFileBytes(Ini), "[Settings]\r\nSignTool=old\r\n");
}

TEST_F(Portable, DebugModeKeepsTheDataFolderAndTheCleanUpStillRuns) {
    // A first run sets the store up. The second run, with the text "1" for DebugMode, shows what
    // the close keeps.
    Run({});
    ImportPortableSettings(Exe);
    WriteSetting("DebugMode", "1");
    Run({"C:\\kept.exe"});
    EXPECT_TRUE(fs::exists(DataFolder / "Quorvel.db"));
    EXPECT_TRUE(fs::exists(DataFolder / "Quorvel.log"));
    // The list, the log and the maker folder stay, yet the product key and the maker value are
    // still removed.
    EXPECT_TRUE(fs::exists(MakerFolder));
    EXPECT_FALSE(KeyExists(ProductKeyPath));
    EXPECT_FALSE(MakerValueExists());
}

TEST_F(Portable, MakerFolderWithAnotherProductStays) {
    fs::create_directories(MakerFolder / "OtherProduct");
    // The maker folder holds another product's folder, so the close removes only the data folder.
    Run({"C:\\x.exe"});
    EXPECT_FALSE(fs::exists(DataFolder));
    EXPECT_TRUE(fs::exists(MakerFolder / "OtherProduct"));
}

TEST_F(Portable, FallbackToTheProgramFolderDeletesNothingThere) {
    // BreakAppData reports whether the application-data folder could be made unusable. Where it
    // cannot, the test has nothing to check.
    if (!Sandbox.BreakAppData())
        GTEST_SKIP() << "the application-data folder cannot be taken away here";
    // Without application data, the data folder is the program folder itself.
    EXPECT_EQ(GetDataFolder(Exe, "Quorvel"), ProgramFolderOf(Exe));
    WriteFileBytes(Sandbox.Scratch / "prog" / "Quorvel.exe", "program");
    WriteFileBytes(Ini, "[Settings]\r\nSignTool=x\r\n");
    Run({"C:\\x.exe"});
    // The close must not delete the program, its list or settings.ini from the program folder it
    // fell back to.
    EXPECT_TRUE(fs::exists(Sandbox.Scratch / "prog" / "Quorvel.exe"));
    EXPECT_TRUE(fs::exists(Sandbox.Scratch / "prog" / "Quorvel.db"));
    EXPECT_TRUE(fs::exists(Ini));
}

TEST_F(Portable, InstalledTestReadsTheUninstallerEntries) {
    struct Case {
        bool LocalMachine;
        const char* SubKey;
        const char* DisplayName; // empty: no DisplayName value
        bool ExpandSz;
        bool Installed;
    };
    // Two things count as a match: a DisplayName that starts with the product name, ignoring case,
    // or a subkey name that starts with it. A REG_EXPAND_SZ DisplayName is not read. So "Tandrel
    // Quorve" and "Other Tandrel Quorvel" fail, while "Tandrel Quorvel x" matches by its subkey
    // name.
    const Case Cases[] = {
        {false, "QuorvelTest1", "tandrel quorvel 2.1", false, true},
        {false, "Tandrel Quorvel_is1", "", false, true},
        {false, "QuorvelTest2", "Tandrel Quorvel", true, false}, // REG_EXPAND_SZ ignored
        {false, "Tandrel Quorvel x", "Something else", true, true},
        {false, "QuorvelTest3", "Tandrel Quorve", false, false},
        {false, "QuorvelTest4", "Other Tandrel Quorvel", false, false},
        {true, "QuorvelTest5", "TANDREL QUORVEL", false, true},
    };
    for (const auto& C : Cases) {
        // A fresh sandbox per case keeps earlier entries from counting.
        TStoreSandbox Fresh;
        EXPECT_FALSE(IsInstalled("Tandrel Quorvel"));
        AddUninstallEntry(C.LocalMachine, C.SubKey, C.DisplayName, C.ExpandSz);
        EXPECT_EQ(IsInstalled("Tandrel Quorvel"), C.Installed) << C.SubKey;
    }
}

TEST_F(Portable, VirtualStoreShadowLosesItsSpkFilesOnly) {
    const std::string ProgramFolder = ProgramFolderOf(Exe);
    // Without a shadow folder, the cleanup returns an empty path.
    EXPECT_EQ(CleanVirtualStore(ProgramFolder), "");
    const std::string Shadow =
        GetSpecialFolder(CSIDL_LOCAL_APPDATA_NUMBER) + TStoreSandbox::Separator + "VirtualStore" +
        TStoreSandbox::Separator + ProgramFolder.substr(TStoreSandbox::Separator == '/' ? 1 : 3);
    fs::create_directories(fs::path(Shadow) / "cache.SPK");
    WriteFileBytes(fs::path(Shadow) / "a.spk", "x");
    WriteFileBytes(fs::path(Shadow) / "keep.txt", "x");
    WriteFileBytes(fs::path(Shadow) / "cache.SPK" / "b.SPK", "x");
    // Files ending in .spk and folders ending in .SPK are removed whatever their case, folder
    // contents included. Other files stay.
    EXPECT_EQ(CleanProgramVirtualStore(Exe), Shadow);
    EXPECT_FALSE(fs::exists(fs::path(Shadow) / "a.spk"));
    EXPECT_FALSE(fs::exists(fs::path(Shadow) / "cache.SPK"));
    EXPECT_TRUE(fs::exists(fs::path(Shadow) / "keep.txt"));
    // The VirtualStore folder under local application data is removed here, so no shadow is left
    // for later tests.
    fs::remove_all(fs::path(GetSpecialFolder(CSIDL_LOCAL_APPDATA_NUMBER)) / "VirtualStore");
}

TEST_F(Portable, DeleteAllRemovesReadOnlyFilesAndNestedFolders) {
    const auto Folder = Sandbox.Scratch / "data";
    fs::create_directories(Folder / "sub" / "deeper");
    WriteFileBytes(Folder / "ro.txt", "x");
    WriteFileBytes(Folder / "noext", "x");
    WriteFileBytes(Folder / "sub" / "deeper" / "f.db", "x");
    fs::permissions(Folder / "ro.txt", fs::perms::owner_write, fs::perm_options::remove);
    // The "*" pattern removes every file, including read-only ones, every nested folder, and the
    // folder itself.
    EXPECT_TRUE(DeleteFilesByExtension(Folder.string(), "*"));
    EXPECT_FALSE(fs::exists(Folder));
}

TEST(UnicodeUtils, FolderTestAndCreation) {
    TStoreSandbox Sandbox;
    const auto Folder = (Sandbox.Scratch / "made").string();
    // The empty path counts as no folder.
    EXPECT_FALSE(WideDirectoryExists(""));
    EXPECT_FALSE(WideDirectoryExists(Folder));
    EXPECT_TRUE(WideCreateDirectory(Folder));
    // Creating a folder that already exists returns false.
    EXPECT_FALSE(WideCreateDirectory(Folder)); // already there
    EXPECT_TRUE(WideDirectoryExists(Folder));
    WriteFileBytes(Sandbox.Scratch / "file", "x");
    // An existing file is not a folder.
    EXPECT_FALSE(WideDirectoryExists((Sandbox.Scratch / "file").string()));
}
