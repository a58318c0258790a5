// A recording stand-in for every collaborator of the main window: settings
// store, data folder and portable steps, log, environment, update checker,
// signing tool and file tests. Each call is noted in Calls, in order; a call
// whose note equals FailAt raises an OS error instead.
#pragma once

#include "core/QuorvelErrors.h"
#include "log/U_Log.h"
#include "signing/SignToolDiscovery.h"
#include "ui/MainServices.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class TFakeServices;

// Notes go straight into the services' shared Calls vector and not through Note, so Check and the
// release appear among the other calls but FailAt never makes them throw.
class TFakeUpdateChecker : public IMainUpdateChecker {
public:
    TFakeUpdateChecker(std::vector<std::string>& Calls, IUpdateCheckOwner& Owner)
        : Calls(Calls), Owner(Owner) {}
    // The release is noted first and OnRelease runs after it, so a test can act at the moment the
    // controller drops the checker.
    ~TFakeUpdateChecker() override {
        Calls.push_back("UpdateChecker released");
        if (OnRelease)
            OnRelease();
    }
    TFakeUpdateChecker(const TFakeUpdateChecker&) = delete;
    TFakeUpdateChecker& operator=(const TFakeUpdateChecker&) = delete;
    void Check() override { Calls.push_back("Check"); }

    std::vector<std::string>& Calls;
    // Kept so a test can reach the owner that the controller passed to CreateUpdateChecker.
    IUpdateCheckOwner& Owner;
    std::function<void()> OnRelease;
};

// ExePath, Arguments, FileExists, SignToolSdkFolder and both tool runners are not noted, so they
// never appear in Calls and FailAt cannot fail them.
class TFakeServices : public IMainServices {
public:
    std::vector<std::string> Calls;
    // Compared with the full note text, for example "WriteSetting Password=x"; when empty, no call
    // fails.
    std::string FailAt;

    std::string Exe = "C:\\Apps\\Quorvel\\Quorvel.exe";
    std::vector<std::string> Args;
    std::string Version = "2.1.1.20";
    std::map<std::string, std::string> Settings;
    std::vector<std::string> StoreNotices;
    // LoadFileList returns this list and SaveFileList replaces it, so a save followed by a load
    // round-trips.
    std::vector<std::string> SavedList;          // the file-list file
    std::vector<std::vector<std::string>> Saves; // every SaveFileList
    std::string VirtualStoreAnswer;
    bool Installed = true;
    std::set<std::string> ExistingFiles;
    // "SDK" followed by the first character of SignToolBelowEntry().
    std::string SdkFolder = "SDK" + SignToolBelowEntry().substr(0, 1);
    // Returned by ListFolder whatever folder is asked for.
    std::vector<std::string> SdkEntries;
    // The log file's path; by default in a folder that does not exist, so
    // that nothing is written.
    std::string LogFile = "no-such-quorvel-folder/Quorvel.log";
    std::vector<std::string> ShellOpenedLogs;

    // The signing tool: by default "Successfully signed" and exit code 0.
    std::function<std::uint32_t(const std::string&, std::string&)> Tool = [](const std::string&,
                                                                             std::string& Output) {
        Output += "Successfully signed\r\n";
        return 0u;
    };
    std::vector<std::string> CommandLines;
    // Guards CommandLines and Environments, because a batch of several files runs the tool from
    // several threads.
    std::mutex CommandLinesMutex;

    // Points at the most recently created log, which the caller owns; it is valid only while that
    // log lives.
    TKLog* CreatedLog = nullptr;
    TFakeUpdateChecker* CreatedChecker = nullptr;

    // The log's messages, oldest first, without level and time.
    std::vector<std::string> LogMessages() const {
        std::vector<std::string> Result;
        if (!CreatedLog)
            return Result;
        for (auto Line = CreatedLog->Lines.rbegin(); Line != CreatedLog->Lines.rend(); ++Line)
            Result.push_back(Line->substr(Line->rfind('\t') + 1));
        return Result;
    }

    std::string ExePath() override { return Exe; }
    std::vector<std::string> Arguments() override { return Args; }
    std::string FileVersionText(const std::string& Path) override {
        Note("FileVersionText " + Path);
        return Version;
    }
    // A name that was never set reads as an empty string.
    std::string ReadSetting(const std::string& Name) override {
        Note("ReadSetting " + Name);
        const auto Found = Settings.find(Name);
        return Found == Settings.end() ? std::string() : Found->second;
    }
    // The note comes first, so a call failed by FailAt leaves Settings unchanged; the same holds
    // for WriteIntSetting.
    bool WriteSetting(const std::string& Name, const std::string& Value) override {
        Note("WriteSetting " + Name + "=" + Value);
        Settings[Name] = Value;
        return true;
    }
    bool WriteIntSetting(const std::string& Name, std::int32_t Value) override {
        Note("WriteIntSetting " + Name + "=" + std::to_string(Value));
        // Stored as decimal text, so ReadSetting returns, for example, "5".
        Settings[Name] = std::to_string(Value);
        return true;
    }
    std::vector<std::string> TakeStoreNotices() override {
        Note("TakeStoreNotices");
        // exchange empties the list, so each notice is handed out only once.
        return std::exchange(StoreNotices, {});
    }
    void ImportPortableSettings() override { Note("ImportPortableSettings"); }
    void RecordRunningExecutable() override { Note("RecordRunningExecutable"); }
    std::string LogFilePath() override {
        Note("LogFilePath");
        return LogFile;
    }
    std::vector<std::string> LoadFileList() override {
        Note("LoadFileList");
        return SavedList;
    }
    void SaveFileList(const std::vector<std::string>& Captions) override {
        Note("SaveFileList");
        SavedList = Captions;
        Saves.push_back(Captions);
    }
    std::string CleanProgramVirtualStore() override {
        Note("CleanProgramVirtualStore");
        return VirtualStoreAnswer;
    }
    bool IsInstalled() override {
        Note("IsInstalled");
        return Installed;
    }
    void FinishPortableUse() override { Note("FinishPortableUse"); }
    std::unique_ptr<TKLog> CreateLog(const std::string& FileName, bool Debug) override {
        Note("CreateLog " + FileName + (Debug ? " debug" : ""));
        TLogHooks Hooks;
        // A fixed clock keeps the written log lines the same on every run.
        Hooks.Now = [] { return TLogTime{2026, 12, 10, 12, 0, 0}; };
        // Records the path instead of opening anything.
        Hooks.OpenInShell = [this](const std::string& Path) {
            ShellOpenedLogs.push_back(Path);
            return true;
        };
        Hooks.TimeSeparator = ':';
        auto Log = std::make_unique<TKLog>(FileName, Debug, 10000, false, std::move(Hooks));
        // The raw pointer stays here after ownership moves to the caller, so LogMessages can read
        // this log.
        CreatedLog = Log.get();
        return Log;
    }
    void WriteEnvironmentFacts(TKLog& Log,
                               const std::optional<std::string>& FirstArgument) override {
        Note("WriteEnvironmentFacts");
        // Fixed lines; the first argument is written only when one is given.
        Log.Write("Portable : No", LogInfo);
        if (FirstArgument)
            Log.Write(*FirstArgument, LogInfo);
        Log.Write("OpenSSL : test", LogInfo);
    }
    std::unique_ptr<IMainUpdateChecker> CreateUpdateChecker(TKLog&, IUiDispatcher&,
                                                            IUpdateCheckOwner& Owner) override {
        Note("CreateUpdateChecker");
        // The checker shares Calls, and CreatedChecker lets a test set OnRelease; the pointer is
        // valid only until the controller releases the checker.
        auto Checker = std::make_unique<TFakeUpdateChecker>(Calls, Owner);
        CreatedChecker = Checker.get();
        return Checker;
    }
    // Every run through RunCommandWith: its environment (its command line
    // goes to CommandLines like any other).
    std::vector<std::vector<std::pair<std::string, std::string>>> Environments;
    // Environments gets an entry only from RunCommandWith, so its indexes line up with
    // CommandLines only when no CommandRunner run was made. The tool is called outside the lock,
    // so a run that blocks inside Tool does not hold up the others.
    std::uint32_t RunCommandWith(const std::string& CommandLine, std::string& Output,
                                 const TRunOptions& Options) override {
        {
            std::lock_guard<std::mutex> Lock(CommandLinesMutex);
            CommandLines.push_back(CommandLine);
            Environments.push_back(Options.Environment);
        }
        return Tool(CommandLine, Output);
    }
    // The system's store: its certificates, with their keys.
    std::vector<TStoreCertificate> Certificates;
    std::vector<TStoreCertificate> StoreCertificates() override {
        Note("StoreCertificates");
        return Certificates;
    }
    // A linear search that needs an exact thumbprint match.
    bool StoreCertificatePresent(const std::string& Thumbprint) override {
        Note("StoreCertificatePresent " + Thumbprint);
        for (const auto& Certificate : Certificates)
            if (Certificate.Thumbprint == Thumbprint)
                return true;
        return false;
    }
    TCommandRunner CommandRunner() override {
        // The runner captures this, so it must not outlive the services object.
        return [this](const std::string& CommandLine, std::string& Output) {
            {
                // Several files at once run the tool from several threads.
                std::lock_guard<std::mutex> Lock(CommandLinesMutex);
                CommandLines.push_back(CommandLine);
            }
            return Tool(CommandLine, Output);
        };
    }
    // The file test: ExistingFiles, unless a test puts the system's own here.
    std::function<bool(const std::string&)> FileTest;
    // When FileTest is set it takes precedence over ExistingFiles; the call is not noted.
    bool FileExists(const std::string& Path) override {
        return FileTest ? FileTest(Path) : ExistingFiles.count(Path) > 0;
    }
    std::string SignToolSdkFolder() override { return SdkFolder; }
    std::vector<std::string> ListFolder(const std::string& Folder) override {
        Note("ListFolder " + Folder);
        return SdkEntries;
    }

private:
    // The call is recorded before it can throw, so a failed call is the last entry in Calls.
    void Note(const std::string& Call) {
        Calls.push_back(Call);
        if (!FailAt.empty() && Call == FailAt)
            throw EOSError(5, "Access is denied.");
    }
};
