/*
 * Implements the helper's platform side with Win32 calls. Output goes through the standard handles
 * with WriteFile, and any failed write exits with 124. A grandchild is this same executable
 * started again with "flood" or "sleep 3600" and given the three standard handles; if the path of
 * this executable cannot be read or the process cannot be started, the program exits with 123. The
 * signal report is always "signals n/a", while the show report reads the window flag from the
 * startup information the starter passed.
 */
#include "tests/helpers/ChildProcMain.h"

#include "core/Win32Handles.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

void WriteTo(TStream Stream, std::string_view Bytes) {
    const HANDLE Handle =
        GetStdHandle(Stream == TStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    while (!Bytes.empty()) {
        DWORD Done = 0;
        // The cap of 1 << 20 bytes keeps each size within a DWORD; a partial write leaves the rest
        // for the next pass of the loop.
        const DWORD Size = static_cast<DWORD>(std::min<std::size_t>(Bytes.size(), 1 << 20));
        if (!WriteFile(Handle, Bytes.data(), Size, &Done, nullptr))
            std::exit(124);
        Bytes.remove_prefix(Done);
    }
}

unsigned long StartGrandchild(bool Flood) {
    char Self[MAX_PATH];
    const DWORD Length = GetModuleFileNameA(nullptr, Self, MAX_PATH);
    if (Length == 0 || Length >= MAX_PATH)
        std::exit(123);
    std::string CommandLine =
        "\"" + std::string(Self, Length) + (Flood ? "\" flood" : "\" sleep 3600");
    STARTUPINFOA Startup{};
    Startup.cb = sizeof(Startup);
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    Startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    Startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION Process{};
    // Handle inheritance is on so that the grandchild gets the standard handles as its own and
    // holds the pipes open.
    if (!CreateProcessA(nullptr, CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &Startup, &Process))
        std::exit(123);
    // The grandchild runs on by itself; its handles are not needed here.
    const Win32::TKernelHandle Thread(Process.hThread), Handle(Process.hProcess);
    return Process.dwProcessId;
}

void SleepSeconds(unsigned Seconds) {
    Sleep(Seconds * 1000);
}

std::string SignalState() {
    return "signals n/a";
}

std::string ShowState() {
    STARTUPINFOA Startup{};
    Startup.cb = sizeof(Startup);
    GetStartupInfoA(&Startup);
    if (!(Startup.dwFlags & STARTF_USESHOWWINDOW))
        return "show=default";
    return "show=" + std::to_string(Startup.wShowWindow);
}
