// The save and load items of the main window's menu, and the label a slot
// shows there and in the save and load menus.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/files.h"
#include "platform/win32/menus.h"

// Refreshes the slot items under `menu` (null: the menu given last).
void UpdateSlotMenu(HMENU menu);
// "date time title" with the UTC time shown in the user's local time and
// locale; code page 932, at most 1023 bytes.
std::string FormatSlotLabel(const FILETIME& time, std::string_view title);
