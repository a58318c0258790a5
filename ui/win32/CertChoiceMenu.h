// The drop-down of the certificate group's "Browse" split button: where the
// certificate comes from, "File…" or "Certificate store…".
#pragma once

#include <windows.h>

#include <optional>

enum class TCertChoice { None, File, Store };

// Drops the menu below Button, or at At (screen coordinates) when given, with
// Owner receiving its messages, and waits for the user's choice.
TCertChoice DropCertChoiceMenu(HWND Owner, HWND Button, std::optional<POINT> At = std::nullopt);
