// The last characters typed into the main window, against which the game's
// hidden developer words are matched. The window procedure appends every
// WM_CHAR character; consumers test the buffer for their own words once a
// frame. Main thread only.
#pragma once

#include <cstddef>

// The buffer holds at most this many characters (80 bytes with the zero).
constexpr size_t kTypedTextCapacity = 79;

// Appends one character (the low byte of WM_CHAR's wParam), dropping the
// oldest when the buffer is full. A zero byte is not a character and is
// ignored, so the buffer stays one zero-terminated string.
void AppendTypedChar(char character);
// The characters held, oldest first.
const char* TypedText();

// With null: empties the buffer and returns false. Otherwise true when the
// buffer ends with `word` (ASCII letters compared without case); a match
// empties the buffer. A word longer than the buffer's content never matches.
bool TypedTextEndsWith(const char* word);
// The same, but a match empties the buffer only when `clear` is true.
bool TypedTextEndsWithKeep(const char* word, bool clear);
