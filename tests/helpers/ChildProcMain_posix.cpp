/*
 * Implements the helper's platform side with POSIX calls. Writes go straight to descriptors 1 and
 * 2, looping on partial writes and on EINTR; any other write failure ends the process at once with
 * 124. The grandchild is a fork of this process, and the signal report reads the blocked mask and
 * the SIGPIPE disposition the child inherited.
 */
#include "tests/helpers/ChildProcMain.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

#include <string>

void WriteTo(TStream Stream, std::string_view Bytes) {
    const int Fd = Stream == TStream::Out ? STDOUT_FILENO : STDERR_FILENO;
    while (!Bytes.empty()) {
        const ssize_t Done = ::write(Fd, Bytes.data(), Bytes.size());
        if (Done < 0) {
            if (errno == EINTR)
                continue;
            _exit(124);
        }
        Bytes.remove_prefix(static_cast<std::size_t>(Done));
    }
}

unsigned long StartGrandchild(bool Flood) {
    const pid_t Pid = ::fork();
    // The fork shares the parent's descriptors, so the grandchild keeps the output and error pipes
    // open while the parent returns its pid at once.
    if (Pid == 0) {
        if (Flood) {
            const std::string Block(4096, 'z');
            for (;;)
                WriteTo(TStream::Out, Block);
        }
        ::sleep(3600);
        _exit(0);
    }
    return static_cast<unsigned long>(Pid);
}

void SleepSeconds(unsigned Seconds) {
    ::sleep(Seconds);
}

std::string SignalState() {
    sigset_t Blocked;
    // A null new set leaves the mask as it is and only reads it.
    sigprocmask(SIG_BLOCK, nullptr, &Blocked);
    int Count = 0;
    for (int Signal = 1; Signal < NSIG; ++Signal)
        Count += sigismember(&Blocked, Signal) == 1;
    struct sigaction Pipe {};
    sigaction(SIGPIPE, nullptr, &Pipe);
    return "blocked=" + std::to_string(Count) +
           (Pipe.sa_handler == SIG_IGN ? " pipe=ignored" : " pipe=default");
}

std::string ShowState() {
    return "show n/a";
}
