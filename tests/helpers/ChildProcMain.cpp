// quorvel_childproc: see ChildProc.h.
#include "tests/helpers/ChildProcMain.h"
#include "tests/helpers/ChildProc.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    // An "@argv" argument anywhere wins over every command: each argument from argv[0] on is
    // printed hex-encoded, one per line, and nothing else runs.
    for (int I = 1; I < argc; ++I)
        if (std::string_view(argv[I]) == "@argv") {
            for (int J = 0; J < argc; ++J)
                WriteTo(TStream::Out, HexEncode(argv[J]) + "\n");
            return 0;
        }

    // The remaining arguments run as commands from left to right, so "out a sleep 1 exit 3" writes
    // a, sleeps one second, then exits with status 3.
    for (int I = 1; I < argc; ++I) {
        const std::string_view Command = argv[I];
        // A value-taking command given last gets the empty string, which strtoul reads as 0.
        const char* Value = I + 1 < argc ? argv[I + 1] : "";
        if (Command == "signals") {
            WriteTo(TStream::Out, SignalState());
            continue;
        }
        if (Command == "show") {
            WriteTo(TStream::Out, ShowState());
            continue;
        }
        if (Command == "grandchild" || Command == "floodgrandchild") {
            const unsigned long Pid = StartGrandchild(Command == "floodgrandchild");
            WriteTo(TStream::Out, "grandchild " + std::to_string(Pid) + "\n");
            continue;
        }
        if (Command == "flood") {
            const std::string Block(4096, 'z');
            for (;;)
                WriteTo(TStream::Out, Block); // ends the program once the pipe is gone
        }
        // Only value-taking commands reach this point; stepping past the value keeps it from being
        // run as a command itself.
        ++I;
        if (Command == "out")
            WriteTo(TStream::Out, Value);
        else if (Command == "err")
            WriteTo(TStream::Err, Value);
        else if (Command == "outhex")
            WriteTo(TStream::Out, HexDecode(Value));
        else if (Command == "big")
            WriteTo(TStream::Out, ChildBigOutput(std::strtoul(Value, nullptr, 10)));
        else if (Command == "sleep")
            SleepSeconds(static_cast<unsigned>(std::strtoul(Value, nullptr, 10)));
        else if (Command == "env") {
            const char* Found = std::getenv(Value);
            // Prints "NAME=<hex of value>" when the variable is set and "NAME unset" when it is
            // not, so a variable set to nothing still shows up as set.
            WriteTo(TStream::Out, std::string(Value) +
                                      (Found ? "=" + HexEncode(Found) : std::string(" unset")) +
                                      "\n");
        } else if (Command == "exit")
            return static_cast<int>(std::strtoul(Value, nullptr, 10));
        else {
            WriteTo(TStream::Err, "quorvel_childproc: unknown command " + std::string(Command));
            // Output from earlier commands has already been written when the program stops here
            // with 125.
            return 125;
        }
    }
    return 0;
}
