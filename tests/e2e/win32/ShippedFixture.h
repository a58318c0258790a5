// What every scenario of the shipped program starts from: its copy, counted
// as installed, in a folder of the scenario's own beside a work folder, a
// signing tool where the program finds it, and the program once started.
#pragma once

#include "tests/e2e/win32/ProgramDriver.h"
#include "tests/ui/win32/WinSandbox.h"

#include "ui/win32/ResourceIds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A path ctest hands over in the environment.
inline std::string FromEnvironment(const char* Name) {
    const char* Value = std::getenv(Name);
    if (!Value)
        throw std::runtime_error(std::string(Name) + " is not set (ctest sets it)");
    return Value;
}

class TShippedFixture : public testing::Test {
protected:
    explicit TShippedFixture(std::filesystem::path Root) : Root(std::move(Root)) {}

    void SetUp() override {
        Sandbox::ForgetProgram();
        ForgetFolders();
        std::filesystem::create_directories(Installed);
        std::filesystem::create_directories(Work);
        std::filesystem::copy_file(FromEnvironment("QUORVEL_SHIPPED_EXE"),
                                   Installed / "Quorvel.exe");
        Sandbox::WriteAll(Work / "cert.pfx", "not examined");
        // Counted as installed, as the installer's uninstaller entry does.
        Sandbox::WriteRegText(HKEY_LOCAL_MACHINE, EntryKey, "DisplayName", "Tandrel Quorvel");
    }
    void TearDown() override {
        // Ended first: a running program holds its folder's files.
        Program.reset();
        Sandbox::DeleteKeyTree(HKEY_LOCAL_MACHINE, EntryKey);
        Sandbox::ForgetProgram();
        ForgetFolders();
    }
    void ForgetFolders() {
        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
        std::filesystem::remove_all(SdkEntry, Ignored);
    }
    // The signing tool ctest names in Variable, where discovery finds it.
    void InstallTool(const char* Variable) {
        std::filesystem::create_directories(SdkEntry / "bin");
        std::filesystem::copy_file(FromEnvironment(Variable), Tool,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Starts the program and waits for its start-up to end (the caption then
    // shows the version).
    void StartProgram(const std::filesystem::path& Exe) {
        Program = std::make_unique<Driver::TProgram>(Exe.string());
        Main = Driver::WaitTopWindow(Program->Id(), [](HWND Window) {
            return Driver::ClassOf(Window) == "QuorvelMainWindow" &&
                   Driver::Caption(Window).find(" v") != std::string::npos;
        });
        ASSERT_NE(Main, nullptr) << "no main window with the version in its caption";
    }
    HWND Ctl(int Id) const { return GetDlgItem(Main, Id); }
    std::vector<Driver::TRow> ListRows() const {
        return Driver::Rows(Program->Handle(), Ctl(IDC_LST));
    }

    const std::filesystem::path Root;
    const std::filesystem::path Installed = Root / "Installed";
    const std::filesystem::path Work = Root / "Work";
    const std::filesystem::path SdkEntry =
        "C:\\Program Files\\Microsoft SDKs\\Windows\\v7.1A-quorvel-e2e";
    const std::filesystem::path Tool = SdkEntry / "bin" / "signtool.exe";
    const std::string EntryKey = std::string(Sandbox::UninstallKey) + "\\QuorvelEndToEnd";
    std::unique_ptr<Driver::TProgram> Program;
    HWND Main = nullptr;
};
