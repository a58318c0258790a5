// The main window's share of a batch that runs on worker threads: which
// controls and menu entries it greys, the File menu's "Sign up to N files at
// once" ticks, Esc, and the paths of a drop. The window stays a thin view:
// TMainDlg decides, these only show and read.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

// Greys (Running) or restores everything that would change the batch or its
// settings: the three setting groups, Add, Remove and Clear, the File menu's
// batch entries and the drop; "Sign" reads "Stop" meanwhile and stays usable.
// A control losing the focus hands it to "Sign", so the keys keep working.
void ShowBatchRunning(HWND Main, bool Running);

// The File menu command of "Sign up to Count files at once", 0 for a count
// the menu does not offer; and the count of such a command, 0 for others.
int FilesAtOnceCommand(int Count);
int FilesAtOnceOfCommand(int Command);

// Ticks Count's radio entry in Menu (the File menu), clearing the others.
void TickFilesAtOnce(HMENU Menu, int Count);

// Whether Message is Esc meant for the main window: pressed in it or one of
// its controls, except in a drop-down whose list is open (Esc closes that).
bool IsStopKey(HWND Main, const MSG& Message);

// Every path of a drop, in the order dropped; the drop is finished (its
// memory released) on every path.
std::vector<std::string> TakeDroppedPaths(HDROP Drop);
