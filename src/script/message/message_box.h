// The scenario message box behind `_Message`: lines of text in an older list
// menu (a "*" line highlighted, a "+" line centred), copied into the backlog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMenu;

// The longest text the box takes, in bytes.
constexpr size_t kMessageBoxTextMax = 4095;

// The box at row y; null when the menu cannot be made (nothing is added to
// the backlog then).
CMenu* Script_Message(int32_t y, const char* text, bool modal);
int32_t MessageBoxEvent(CMenu* menu, int32_t event, intptr_t parameter, void* parent);

// The pieces of a text as the box shows them: cut to the limit at a character
// boundary, split at CR, LF and "/", empty pieces skipped (markers kept).
std::vector<std::string> MessageBoxPieces(const char* text);
// A text without its picture codes ("{" up to "}"; an unclosed one ends it).
std::string WithoutPictureCodes(const std::string& text);
