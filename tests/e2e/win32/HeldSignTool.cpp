// A stand-in for signtool.exe that the test holds: for a file whose name
// contains "held" it writes "<file>.started" and waits until "<file>.go"
// exists before it says it signed, so that a test acts while the file is being
// signed without guessing how long that takes. Other files are signed at
// once, but for a file whose name contains "slow": it takes 200 ms, as a
// signing with a timestamp server that far away does. It prints the real
// tool's texts, in two parts around the wait; a file whose name contains
// "bad" fails.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool Exists(const std::string& Path) {
    return GetFileAttributesA(Path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

int main(int Count, char** Arguments) {
    if (Count < 3 || std::strcmp(Arguments[1], "sign") != 0) {
        std::fprintf(stderr, "SignTool Error: A required parameter is missing.\n");
        return 1;
    }
    const std::string File = Arguments[Count - 1];
    // Its mark that it ran, for a test that finds a row failed without a word.
    if (std::FILE* Ran = std::fopen((File + ".ran").c_str(), "wb"))
        std::fclose(Ran);
    std::printf("Done Adding Additional Store\n");
    std::fflush(stdout);
    if (File.find("held") != std::string::npos) {
        if (std::FILE* Started = std::fopen((File + ".started").c_str(), "wb"))
            std::fclose(Started);
        // Bounded, so that a test that fails never leaves the tool behind.
        for (int Tries = 0; !Exists(File + ".go"); ++Tries) {
            if (Tries > 10 * 60 * 5) {
                std::fprintf(stderr, "SignTool Error: nobody let %s go.\n", File.c_str());
                return 1;
            }
            Sleep(100);
        }
    }
    if (File.find("slow") != std::string::npos)
        Sleep(200);
    if (File.find("bad") != std::string::npos) {
        std::fprintf(stderr, "SignTool Error: An unexpected internal error has occurred.\n");
        return 1;
    }
    std::printf("Successfully signed: %s\n", File.c_str());
    return 0;
}
