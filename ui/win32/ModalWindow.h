// What the program's own modal windows (About, the certificate picker) share:
// where they open and the loop that holds their owner while they are shown.
#pragma once

#include <windows.h>

// Moves Window to the middle of Owner, kept on the screen's top-left edge.
void CentreOnOwner(HWND Window, HWND Owner);

// Shows Window with the focus on Focus, disables Owner and runs the window's
// messages until Modal turns false. Owner is enabled again before returning,
// so that it, and not another program, becomes active once Window goes; the
// caller hides or destroys Window and then activates Owner. A quit request
// ends the loop (Modal turns false) and is posted again for the main loop.
void RunModalLoop(HWND Window, HWND Owner, HWND Focus, bool& Modal);
