/*
 * Drives the program under X from outside by running xdotool and xclip through RunProgram and
 * parsing what they print. Windows are found by a title search over visible windows, and their
 * position and size are read from getwindowgeometry. Before each copy is checked, MarkClipboard
 * writes a known text, so an old clipboard is not taken for the new copy. Every wait polls every
 * 50 ms until Patience runs out, and TMainWindowDriver shifts design coordinates down by the menu
 * bar's height.
 */
#include "tests/e2e/qt/XSession.h"

#include "tests/fixtures/RunProgram.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Strips only trailing CR and LF, so "12\r\n" becomes "12"; trailing spaces stay.
std::string Trimmed(std::string Text) {
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r'))
        Text.pop_back();
    return Text;
}

// Drops empty lines, so the output "12\n\n34\n" gives two ids.
std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> Result;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);)
        if (!Line.empty())
            Result.push_back(Line);
    return Result;
}

// "Window 123\n  Position: 10,20 (screen: 0)\n  Geometry: 656x537\n"
std::optional<TXWindow> Geometry(const std::string& Id) {
    const TProgramRun Run = RunProgram({"xdotool", "getwindowgeometry", Id});
    TXWindow Window{Id};
    // Each field is found by its label; a missing label gives npos, which min clamps to the end of
    // the string, so sscanf reads an empty string and returns something other than 2, giving
    // nullopt.
    if (Run.ExitStatus != 0 ||
        std::sscanf(Run.Output.c_str() + std::min(Run.Output.find("Position:"), Run.Output.size()),
                    "Position: %d,%d", &Window.Left, &Window.Top) != 2 ||
        std::sscanf(Run.Output.c_str() + std::min(Run.Output.find("Geometry:"), Run.Output.size()),
                    "Geometry: %dx%d", &Window.Width, &Window.Height) != 2)
        return std::nullopt;
    return Window;
}

std::vector<std::string> VisibleWindows(const std::string& TitlePattern) {
    return Lines(RunProgram({"xdotool", "search", "--onlyvisible", "--name", TitlePattern}).Output);
}
} // namespace

std::string Clipboard() {
    return RunProgram({"xclip", "-o", "-selection", "clipboard"}).Output;
}

void MarkClipboard() {
    // The shell pipes printf's text into xclip. The wait then holds until the clipboard reads back
    // exactly the mark.
    RunProgram({"sh", "-c", "printf mark | xclip -selection clipboard >/dev/null 2>&1"});
    WaitUntil([] { return Clipboard() == ClipboardMark; });
}

std::string SessionMissing() {
    if (std::getenv("DISPLAY") == nullptr)
        return "no X display (run under xvfb-run)";
    // Runs true in a new network namespace only to learn whether unshare -n works here.
    if (RunProgram({"unshare", "-n", "true"}).ExitStatus != 0)
        return "cannot make a network namespace (unshare -n) for the update check";
    // The first tool that command -v cannot find is the one named.
    for (const char* Program : {"xdotool", "xclip"})
        if (RunProgram({"sh", "-c", std::string("command -v ") + Program}).ExitStatus != 0)
            return std::string(Program) + " is not installed";
    return {};
}

bool WaitUntil(const std::function<bool()>& Ready) {
    // Ready is checked before the deadline, so a condition that already holds returns true at
    // once.
    const auto Deadline = std::chrono::steady_clock::now() + Patience;
    while (!Ready()) {
        if (std::chrono::steady_clock::now() > Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string Xdo(const std::vector<std::string>& Arguments) {
    std::vector<std::string> Argv{"xdotool"};
    Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
    return Trimmed(RunProgram(Argv).Output);
}

std::string CopiedBoxText(const std::string& Caption, const std::string& Text,
                          const std::string& Buttons) {
    const std::string Line = "---------------------------\n";
    // With caption "Error", text "Bad" and buttons "OK", this gives a dash line, then "Error", a
    // dash line, "Bad", a dash line, "OK" with three spaces, and a closing dash line.
    return Line + Caption + "\n" + Line + Text + "\n" + Line + Buttons + "   \n" + Line;
}

bool WindowShows(const std::string& TitlePattern) {
    return !VisibleWindows(TitlePattern).empty();
}

std::optional<TXWindow> WaitForWindow(const std::string& TitlePattern) {
    std::optional<TXWindow> Found;
    WaitUntil([&] {
        const auto Ids = VisibleWindows(TitlePattern);
        if (Ids.empty())
            return false;
        // Takes the last id the search prints. A width of 0 or 1 counts as not shown yet, and the
        // search repeats.
        Found = Geometry(Ids.back());
        return Found && Found->Width > 1;
    });
    return Found;
}

TRunningProgram::TRunningProgram(const std::vector<std::string>& Argv,
                                 const std::map<std::string, std::string>& Environment) {
    // EnvP points into the strings of Env, so Env must stay alive until SpawnProcess has used
    // them.
    std::vector<std::string> Env;
    for (const auto& [Name, Value] : Environment)
        Env.push_back(Name + "=" + Value);
    std::vector<char*> EnvP;
    for (std::string& Entry : Env)
        EnvP.push_back(Entry.data());
    EnvP.push_back(nullptr);
    TSpawnRequest Request;
    Request.Program = Argv.at(0);
    Request.Argv = Argv;
    Request.SearchPath = true;
    Request.Environment = EnvP.data();
    // A program that cannot start leaves Child empty: WaitForExit answers -1.
    SpawnProcess(Request, Child);
}

int TRunningProgram::WaitForExit() {
    std::optional<int> Status;
    WaitUntil([&] {
        // Stops once a status is reaped or Child no longer runs. Only a normal exit gives a code;
        // otherwise the result is -1.
        Status = Child.WaitIfEnded();
        return Status.has_value() || !Child.Running();
    });
    return Status && WIFEXITED(*Status) ? ExitCodeOf(*Status) : -1;
}

void TRunningProgram::EndSession() {
    kill(Child.Pid(), SIGTERM);
}

// For example, a window 540 pixels high gives a MenuHeight of 26, which Click adds to every Y.
TMainWindowDriver::TMainWindowDriver(TXWindow Window) : Main(std::move(Window)) {
    // The design's client area is 514 pixels high; the menu bar is above it.
    MenuHeight = Main.Height - 514;
}

void TMainWindowDriver::Focus() const {
    Xdo({"windowfocus", "--sync", Main.Id});
}

void TMainWindowDriver::Settle() const {
    MarkClipboard();
    WaitUntil([this] {
        // Each poll clicks the log pane and copies all of it. The clipboard moves off the mark
        // only once the window takes input, so keys lost while it was blocked are sent again.
        Click(508, 228); // the log pane
        Key("ctrl+a");
        Key("ctrl+c");
        return Clipboard() != ClipboardMark;
    });
}

void TMainWindowDriver::Click(int X, int Y) const {
    Focus();
    // Y is relative to the client area; adding MenuHeight turns it into the window coordinates
    // that mousemove --window expects.
    Xdo({"mousemove", "--sync", "--window", Main.Id, std::to_string(X),
         std::to_string(MenuHeight + Y), "click", "1"});
}

void TMainWindowDriver::Key(const std::string& Keys) const {
    KeyIn(Main, Keys);
}

void TMainWindowDriver::Type(const std::string& Text) const {
    Focus();
    Xdo({"type", "--delay", "5", Text});
}

void KeyIn(const TXWindow& Window, const std::string& Keys) {
    Xdo({"windowfocus", "--sync", Window.Id});
    Xdo({"key", "--clearmodifiers", Keys});
}

std::string CopyBoxText(const TXWindow& Box) {
    // A mark first, so that what is read back is this box's copy.
    MarkClipboard();
    std::string Copied;
    WaitUntil([&] {
        KeyIn(Box, "ctrl+c");
        Copied = Clipboard();
        // An empty clipboard also counts as not copied yet.
        return Copied != ClipboardMark && !Copied.empty();
    });
    // When the wait times out with the mark still there, the result is empty instead of the mark.
    return Copied == ClipboardMark ? std::string() : Copied;
}

bool ChooseFile(const std::string& Path) {
    const auto Dialog = WaitForWindow("^Open$");
    if (!Dialog)
        return false;
    // The file name field has the focus; what it holds is replaced.
    KeyIn(*Dialog, "ctrl+a");
    // Types into the focused name field with 5 ms between keys.
    Xdo({"type", "--delay", "5", Path});
    KeyIn(*Dialog, "Return");
    return WaitUntil([] { return !WindowShows("^Open$"); });
}

void SaveScreenshot(const TXWindow& Window, const std::string& Name) {
    const char* Folder = std::getenv("QUORVEL_SCREENSHOTS");
    // Nothing is saved when the folder is unset or empty, or when there is no screen.
    if (!Folder || !*Folder || !QGuiApplication::primaryScreen())
        return;
    std::filesystem::create_directories(Folder);
    // Grabs the screen's root window (id 0) over the window's rectangle, so anything lying on top
    // of the window is captured too.
    const QPixmap Shot = QGuiApplication::primaryScreen()->grabWindow(0, Window.Left, Window.Top,
                                                                      Window.Width, Window.Height);
    Shot.save(QString::fromStdString(std::string(Folder) + "/" + Name), "PNG");
}
