// The message page (resource 166): transparency of the message window, text
// and automatic-advance speed with a typed-out sample, fast-forward, ruby,
// read-message colour, button hiding, and the message font dialogs.
#pragma once

#include <cstdint>

#include "platform/dialog/dialog.h"
#include "plib/registry.h"

// The stored window colour record and its 32-bit ARGB form.
wnd_color_hsv_t ArgbToHsv(uint32_t argb);
uint32_t HsvToArgb(const wnd_color_hsv_t& color);

// Moves a trackbar and its number box to `value` (clamped to 0..maximum)
// and stores it; true when the stored value changed. False (and nothing
// done) when the page has no such trackbar.
bool SyncTrackbarAndEdit(HWND page, int box_id, int track_id, int32_t* stored, int32_t value,
                         int32_t maximum);

// The automatic-advance rows: unit, interval and the label of each index.
struct auto_advance_row_t {
  int32_t unit;
  int32_t interval;
  const char* label;  // UTF-8
};
extern const auto_advance_row_t kAutoAdvanceRows[5];
// The first index whose unit is at or below `unit` (unsigned); 2 when none.
int AutoAdvanceIndex(int32_t unit);

// Seconds per sample character at a text speed (outside 0..12 counts as 12).
double SpeedSampleDelay(int32_t speed);
// One tick of the typed-out sample into edit 1053.
void UpdateSpeedSample(HWND page);
// Characters of the sample shown now (-1 before the first tick of a page).
int SpeedSampleShown();

INT_PTR MessagePageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
