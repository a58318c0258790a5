// What the end-to-end tests read and tidy in the Wine prefix: registry values
// in the native view, special folders and files. Everything that deletes
// first makes sure it runs in the build's own Wine prefix: on a real Windows,
// or in a user's prefix, it would destroy an installed copy's data.
#pragma once

#include "core/Win32Handles.h"
#include "tests/fixtures/TempFolder.h"

#include <windows.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace Sandbox {

inline constexpr REGSAM Native = KEY_WOW64_64KEY;
inline constexpr const char* MakerKey = "SOFTWARE\\Tandrel";
inline constexpr const char* ProductKey = "SOFTWARE\\Tandrel\\Quorvel";
inline constexpr const char* UninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The file the prefix fixture (cmake/wine-init.sh.in) writes into the prefix
// it makes, holding that prefix's path.
inline constexpr const char* PrefixMarker = "C:\\quorvel-test-prefix.txt";

// True only under Wine, in a prefix whose marker names the prefix this
// process runs in.
inline bool InOwnWinePrefix() {
    const HMODULE Ntdll = GetModuleHandleA("ntdll.dll");
    if (!Ntdll || !GetProcAddress(Ntdll, "wine_get_version"))
        return false;
    char Prefix[4096] = {};
    const DWORD Length = GetEnvironmentVariableA("WINEPREFIX", Prefix, sizeof Prefix);
    if (Length == 0 || Length >= sizeof Prefix)
        return false;
    std::ifstream Marker(PrefixMarker, std::ios::binary);
    std::string Line;
    return std::getline(Marker, Line) && Line == Prefix;
}

// Throws (so the test stops before it changes anything) outside the build's
// own Wine prefix.
inline void RequireOwnWinePrefix() {
    if (!InOwnWinePrefix())
        throw std::runtime_error(
            "Refusing to run: this test deletes the program's registry keys and data folders, "
            "and runs only in the Wine prefix the build makes for its tests (its marker " +
            std::string(PrefixMarker) + " names it).");
}

// The key opened in the native view; empty when it cannot be opened.
inline Win32::TRegistryKey OpenNativeKey(HKEY Root, const std::string& Key, REGSAM Access) {
    Win32::TRegistryKey Handle;
    if (RegOpenKeyExA(Root, Key.c_str(), 0, Access | Native, Handle.put()) != ERROR_SUCCESS)
        return {};
    return Handle;
}

inline std::optional<std::string> RegText(HKEY Root, const std::string& Key,
                                          const std::string& Name) {
    const Win32::TRegistryKey Handle = OpenNativeKey(Root, Key, KEY_READ);
    if (!Handle)
        return std::nullopt;
    char Buffer[4096] = {};
    DWORD Size = sizeof(Buffer) - 1, Type = 0;
    if (RegQueryValueExA(Handle.get(), Name.c_str(), nullptr, &Type,
                         reinterpret_cast<BYTE*>(Buffer), &Size) != ERROR_SUCCESS ||
        Type != REG_SZ)
        return std::nullopt;
    return std::string(Buffer);
}

inline bool KeyExists(HKEY Root, const std::string& Key) {
    return static_cast<bool>(OpenNativeKey(Root, Key, KEY_READ));
}

inline void WriteRegText(HKEY Root, const std::string& Key, const std::string& Name,
                         const std::string& Text) {
    Win32::TRegistryKey Handle;
    if (RegCreateKeyExA(Root, Key.c_str(), 0, nullptr, 0, KEY_WRITE | Native, nullptr, Handle.put(),
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(Handle.get(), Name.c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(Text.c_str()),
                   static_cast<DWORD>(Text.size() + 1));
}

inline void DeleteRegValue(HKEY Root, const std::string& Key, const std::string& Name) {
    RequireOwnWinePrefix();
    if (const Win32::TRegistryKey Handle = OpenNativeKey(Root, Key, KEY_WRITE))
        RegDeleteValueA(Handle.get(), Name.c_str());
}

inline void DeleteKeyTree(HKEY Root, const std::string& Key) {
    RequireOwnWinePrefix();
    {
        const Win32::TRegistryKey Handle = OpenNativeKey(Root, Key, KEY_ALL_ACCESS);
        if (!Handle)
            return;
        RegDeleteTreeA(Handle.get(), nullptr);
    } // closed before the key itself goes
    RegDeleteKeyExA(Root, Key.c_str(), Native, 0);
}

inline std::string SpecialFolder(int Csidl) {
    char Path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, Csidl, nullptr, SHGFP_TYPE_CURRENT, Path);
    return Path;
}

// %APPDATA%\Tandrel\Quorvel
inline std::filesystem::path DataFolder() {
    return std::filesystem::path(SpecialFolder(CSIDL_APPDATA)) / "Tandrel" / "Quorvel";
}

// What the file holds now; empty while it is missing or cannot be read yet
// (another program may still be writing it), for tests that poll.
inline std::string ReadAll(const std::filesystem::path& Path) {
    return ReadFileOr(Path, {});
}

// Makes the folders on the way.
inline void WriteAll(const std::filesystem::path& Path, const std::string& Text) {
    std::filesystem::create_directories(Path.parent_path());
    WriteFileBytes(Path, Text);
}

// Leaves no trace of a run of the program for the user of the prefix.
inline void ForgetProgram() {
    RequireOwnWinePrefix();
    DeleteKeyTree(HKEY_CURRENT_USER, ProductKey);
    DeleteRegValue(HKEY_CURRENT_USER, MakerKey, "Quorvel");
    std::error_code Ignored;
    std::filesystem::remove_all(DataFolder(), Ignored);
}

} // namespace Sandbox
