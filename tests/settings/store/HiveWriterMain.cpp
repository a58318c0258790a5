// quorvel_hive_writer PREFIX COUNT: writes the settings PREFIX0 .. PREFIX<COUNT-1>,
// each holding its number, one WriteSetting at a time, to the store the
// environment names. Two of them running at once are two copies of the
// program sharing one hive. Exits 0 once every value is written.
#include "settings/U_QuorvelFct.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string Prefix = argv[1];
    const int Count = std::atoi(argv[2]);
    try {
        for (int I = 0; I < Count; ++I)
            if (!WriteSetting(Prefix + std::to_string(I), std::to_string(I)))
                return 1;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "quorvel_hive_writer: %s\n", Error.what());
        return 1;
    }
    return 0;
}
