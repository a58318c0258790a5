/*
 * Keeps the store tests to the build's own Wine prefix and empties what they touch, both on
 * construction and on destruction. Clean works under the current-user and local-machine roots. It
 * deletes the maker's key, only under the current user, and deletes uninstall entries named with
 * the test or product prefix from both uninstall key views. Last it removes the maker's roaming
 * application-data folder. BreakAppData is not supported here, and BlockWrites returns an open
 * file handle that refuses writers while any copy of the pointer lives.
 */
#include "tests/settings/store/Sandbox.h"

#include "core/Win32Handles.h"
#include "settings/Registry.h"
#include "settings/U_OstrinUtils.h"
#include "tests/ui/win32/WinSandbox.h"

#include <windows.h>

namespace fs = std::filesystem;

const char TStoreSandbox::Separator = '\\';

namespace {
// The trailing backslash lets Key + Name form the subkey path directly.
const char* const UninstallKeys[] = {
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
    "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"};
} // namespace

TStoreSandbox::TStoreSandbox() {
    // Clean() empties the maker's whole key and folder and the program's
    // uninstaller entries.
    Sandbox::RequireOwnWinePrefix();
    // Unlike Linux, the scratch folder is the temporary root itself.
    Scratch = Root.Path();
    Clean();
}

TStoreSandbox::~TStoreSandbox() {
    Clean();
}

void TStoreSandbox::Clean() {
    // This Root is the registry root and hides the Root member here.
    for (const auto Root : {TRegRoot::CurrentUser, TRegRoot::LocalMachine}) {
        TRegistry Reg(RegKeyAllAccess);
        Reg.RootKey = Root;
        if (Root == TRegRoot::CurrentUser)
            Reg.DeleteKey("SOFTWARE\\Tandrel");
        for (const char* Key : UninstallKeys) {
            if (!Reg.OpenKey(Key, false))
                continue;
            // rfind at position 0 is a prefix test.
            for (const auto& Name : Reg.GetKeyNames())
                if (Name.rfind("QuorvelTest", 0) == 0 || Name.rfind("Tandrel Quorvel", 0) == 0)
                    Reg.DeleteKey(Key + Name);
        }
    }
    // The non-throwing overload: the folder may not exist yet.
    std::error_code Ignored;
    fs::remove_all(fs::path(GetSpecialFolder(CSIDL_APPDATA_NUMBER)) / "Tandrel", Ignored);
}

bool TStoreSandbox::BreakAppData() {
    return false;
}

// The handle is closed when the last copy of the returned pointer is released.
std::shared_ptr<void> BlockWrites(const fs::path& Path) {
    // Shared for reading only: writers and replacers are refused, also when
    // the tests run as an administrator.
    return std::make_shared<Win32::TFileHandle>(CreateFileA(Path.string().c_str(), GENERIC_READ,
                                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                            FILE_ATTRIBUTE_NORMAL, nullptr));
}
