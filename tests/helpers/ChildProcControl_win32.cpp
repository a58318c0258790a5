/*
 * Maps a path starting with '/' onto a Windows one by turning each '/' into '\' and prefixing
 * "Z:", and ends a process by its id.
 */
#include "tests/helpers/ChildProc.h"

std::string PathForTestPlatform(std::string Path) {
    if (!Path.empty() && Path.front() == '/') {
        for (char& C : Path)
            if (C == '/')
                C = '\\';
        // Example: "/tmp/x" becomes "Z:\tmp\x"; an empty or relative path is returned unchanged.
        Path = "Z:" + Path;
    }
    return Path;
}

std::string ChildProcPath() {
    return PathForTestPlatform(QUORVEL_CHILDPROC_PATH);
}

#include "core/Win32Handles.h"

#include <windows.h>

void EndProcess(unsigned long Pid) {
    if (const Win32::TKernelHandle Process{OpenProcess(PROCESS_TERMINATE, FALSE, Pid)})
        TerminateProcess(Process.get(), 1);
}
