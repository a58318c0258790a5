/*
 * Helps the main window while a batch runs. ShowBatchRunning disables the controls, menu entries
 * and file drops a batch depends on, and turns Sign into Stop. The files-at-once functions map
 * between the counts 1, 2, 4 and 8 and their menu commands. IsStopKey tells whether an Esc press
 * should stop the batch, and TakeDroppedPaths reads the paths of a drop and releases it.
 */
#include "ui/win32/BatchWindow.h"

#include "core/UniqueHandle.h"
#include "ui/win32/MainLayout.h"
#include "ui/win32/ResourceIds.h"

#include <array>
#include <utility>

namespace {

// Pairs of count and menu command; both lookups scan this table, and any value not in it gives 0.
constexpr std::array<std::pair<int, int>, 4> AtOnceCommands = {
    {{1, IDM_FILESATONCE1}, {2, IDM_FILESATONCE2}, {4, IDM_FILESATONCE4}, {8, IDM_FILESATONCE8}}};

// What a batch must not see changed: the settings it signs with, read once
// when it starts, and the rows it works on by their place.
bool ChangesTheBatch(const TControlDesign& Control) {
    // A control matches if it is one of these group boxes itself or sits inside one by its
    // GroupId.
    for (const int Group : {IDC_SIGNTOOL_GRP, IDC_TIMESTAMP_GRP, IDC_CERTIFICATE_GRP})
        if (Control.Id == Group || Control.GroupId == Group)
            return true;
    return Control.Id == IDC_ADD_BTN || Control.Id == IDC_REMOVE_BTN ||
           Control.Id == IDC_IGNORE_BTN;
}

bool Holds(HWND Control, HWND Window) {
    // IsChild takes the parent first, so this holds for Control itself or any window below it; a
    // null Window, as GetFocus gives with no focus, never matches.
    return Window && (Window == Control || IsChild(Control, Window));
}

void FinishDrop(HDROP Drop) noexcept {
    DragFinish(Drop);
}

using TDrop = TUniqueHandle<HDROP, 0, FinishDrop>;

} // namespace

void ShowBatchRunning(HWND Main, bool Running) {
    HWND Sign = GetDlgItem(Main, IDC_SIGN_BTN);
    for (const TControlDesign& Design : MainLayout::Controls()) {
        if (!ChangesTheBatch(Design))
            continue;
        HWND Control = GetDlgItem(Main, Design.Id);
        // Focus moves to Sign first, so the keyboard is not left on a control that is about to be
        // disabled.
        if (Running && Holds(Control, GetFocus()))
            SetFocus(Sign);
        bool Enabled = !Running;
        // The server field follows its box, as "Enable timestamping" left it.
        if (Enabled && Design.Id == IDC_TIMESTAMP_TXT)
            Enabled =
                SendMessageA(GetDlgItem(Main, IDC_TIMESTAMP_CHK), BM_GETCHECK, 0, 0) == BST_CHECKED;
        EnableWindow(Control, Enabled ? TRUE : FALSE);
    }
    SetWindowTextA(Sign, Running ? "Stop" : "Sign");

    // One state is applied to the retry entry and to all four at-once entries.
    const UINT State = MF_BYCOMMAND | (Running ? MF_GRAYED : MF_ENABLED);
    HMENU Menu = GetMenu(Main);
    EnableMenuItem(Menu, IDM_SIGNFAILEDAGAIN, State);
    for (const auto& [Count, Command] : AtOnceCommands)
        EnableMenuItem(Menu, static_cast<UINT>(Command), State);
    DragAcceptFiles(Main, Running ? FALSE : TRUE);
}

int FilesAtOnceCommand(int Count) {
    for (const auto& [Offered, Command] : AtOnceCommands)
        if (Offered == Count)
            return Command;
    return 0;
}

int FilesAtOnceOfCommand(int Command) {
    for (const auto& [Count, Offered] : AtOnceCommands)
        if (Offered == Command)
            return Count;
    return 0;
}

void TickFilesAtOnce(HMENU Menu, int Count) {
    const int Command = FilesAtOnceCommand(Count);
    // A count not in the table leaves the ticks as they are; for example, 3 gives command 0 and
    // returns here.
    if (Command == 0)
        return;
    // Also makes the four entries radio items.
    CheckMenuRadioItem(Menu, IDM_FILESATONCE1, IDM_FILESATONCE8, static_cast<UINT>(Command),
                       MF_BYCOMMAND);
}

bool IsStopKey(HWND Main, const MSG& Message) {
    if (Message.message != WM_KEYDOWN || Message.wParam != VK_ESCAPE || !Holds(Main, Message.hwnd))
        return false;
    // An open drop-down list closes on Esc, as it does everywhere.
    for (HWND Window = Message.hwnd; Window && Window != Main; Window = GetParent(Window)) {
        // Longer class names come back truncated and so never equal "ComboBox".
        char Class[16] = {};
        GetClassNameA(Window, Class, sizeof(Class));
        if (lstrcmpiA(Class, "ComboBox") == 0 && SendMessageA(Window, CB_GETDROPPEDSTATE, 0, 0))
            return false;
    }
    return true;
}

std::vector<std::string> TakeDroppedPaths(HDROP Drop) {
    // Owning the handle makes DragFinish run on every exit, including when push_back throws.
    const TDrop Owned(Drop);
    std::vector<std::string> Paths;
    // The index 0xFFFFFFFF asks for the number of files rather than a name.
    const UINT Count = DragQueryFileA(Drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT Index = 0; Index < Count; ++Index) {
        const UINT Length = DragQueryFileA(Drop, Index, nullptr, 0);
        // Length excludes the terminator, so one more byte is allocated and passed, and the resize
        // drops it; a 10-character path gets a buffer of 11 and Copied 10.
        std::string Path(static_cast<std::size_t>(Length) + 1, '\0');
        const UINT Copied = DragQueryFileA(Drop, Index, Path.data(), Length + 1);
        Path.resize(Copied);
        // A path that could not be read, with Copied 0, is skipped.
        if (!Path.empty())
            Paths.push_back(std::move(Path));
    }
    return Paths;
}
