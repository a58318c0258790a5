/*
 * Starts the reliability child program on Windows, with each argument wrapped in quotes after the
 * quoted program path, and ends it through Kill or the destructor. The process handle is kept as
 * an integer in Process. Kill terminates the process with exit code 1 and waits for it to end.
 * Reaped then makes any later Kill, including the destructor's, return at once.
 */
#include "tests/reliability/HelperProcess.h"

#include "core/Win32Handles.h"
#include "tests/helpers/ChildProc.h"

#include <stdexcept>
#include <windows.h>

std::string ReliabilityChildPath() {
    return PathForTestPlatform(QUORVEL_RELIABILITY_CHILD_PATH);
}

THelperProcess::THelperProcess(const std::vector<std::string>& Args) {
    // The tests pass no argument with a blank or a quote.
    std::string CommandLine = "\"" + ReliabilityChildPath() + "\"";
    for (const auto& Arg : Args)
        CommandLine += " \"" + Arg + "\"";
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Info{};
    if (!CreateProcessA(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &Startup, &Info))
        throw std::runtime_error("cannot start " + CommandLine);
    // The thread handle goes into a TKernelHandle that leaves scope when the constructor ends;
    // only the process handle is kept.
    const Win32::TKernelHandle Thread(Info.hThread); // not needed
    Process = reinterpret_cast<std::uintptr_t>(Info.hProcess);
}

THelperProcess::~THelperProcess() {
    Kill();
}

void THelperProcess::Kill() {
    if (Reaped)
        return;
    const Win32::TKernelHandle Handle(reinterpret_cast<HANDLE>(Process));
    TerminateProcess(Handle.get(), 1);
    WaitForSingleObject(Handle.get(), INFINITE);
    Reaped = true;
}
