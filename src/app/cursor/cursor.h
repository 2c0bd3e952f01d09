// The game's animated mouse cursor: the table "mainCursor.dat" of cursor
// images, the cell of the current kind and animation frame shown as the
// device's hardware cursor ("HWCursor") or as a software texture the frame
// draws last, and the automatic pointer movement toward a target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/cursor/cursor_layout.h"
#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"
#include "plib/setting.h"

constexpr size_t kCursorRecordSize = cursor_layout::size;
constexpr int kCursorKinds = static_cast<int>(cursor_layout::kKinds);
constexpr int32_t kCursorKindRebuild = 4;

// One record of "mainCursor.dat" (little-endian on disk).
struct cursor_record_t {
  char display_name[64];  // CP932, always zero-terminated here
  char image_name[32];    // "*" first: the system cursor
  int32_t cell_width;
  int32_t cell_height;
  int32_t hot_spot[kCursorKinds][2];
  uint32_t frames[kCursorKinds][2];  // frame count, milliseconds per frame
};

// The records of a file image: size / 360 of them (a remainder is ignored),
// names cut at their field's end.
std::vector<cursor_record_t> ParseCursorTable(const uint8_t* data, size_t size);

// Main-thread state.
extern std::vector<cursor_record_t> CursorTable;
extern int32_t CursorKind;  // 0 none, 1 pointer, 2 over something clickable; 4 not applied
extern int32_t HWCursor;    // "HWCursor"; 0 until the cursor table is loaded
namespace main_setting {
inline constexpr setting_t HWCursor{"HWCursor", &::HWCursor, 1, 0, 1};
}  // namespace main_setting

// What the cursor needs from the device and the pointer; tests replace it.
struct cursor_backend_t {
  bool (*device_exists)();
  bool (*disguise_active)();
  bool (*windowed_style)();
  bool (*dialog_box_mode)();
  // The pointer inside the main window's rectangle (windowed style).
  bool (*pointer_in_window)();
  // The pointer in client coordinates (windowed style) or screen ones; moved
  // there.
  POINT (*pointer)();
  void (*set_pointer)(int x, int y);
  // Loads the image into the source plane (once until released).
  bool (*has_source)();
  bool (*load_source)(const char* image_name);
  // Copies the source rectangle into the hardware cursor plane and sets it
  // as the device cursor; into the software texture.
  HRESULT (*build_hardware)(const RECT& source, int hot_x, int hot_y);
  HRESULT (*build_software)(const RECT& source);
  bool (*has_software)();
  void (*draw_software)(int x, int y);
  void (*release)();
  void (*show_device_cursor)(bool show);
  void (*set_system_cursor)(bool arrow);  // false: none
  void (*log_failure)(const char* operation, HRESULT hr);
};
extern cursor_backend_t CursorBackend;
cursor_backend_t DefaultCursorBackend();

// Loads "mainCursor.dat" from the data folder; false (empty table) when it
// cannot be loaded. Clamps "CursorImage" below the record count.
bool LoadCursorTable();
// The same from bytes (tests, and the loader).
bool LoadCursorTableFromBytes(const uint8_t* data, size_t size);
// The chosen record (the "CursorImage" setting, a negative value as 0, one
// past the table as its last record), or null for an empty table.
const cursor_record_t* ChosenCursorRecord();
int32_t ChosenCursorIndex();
// The table is not empty and the chosen image is not the system cursor.
bool CursorTableVisible();

void SetMouseCursorKind(int32_t kind);
bool UpdateMouseCursor(double step);
void ShowDeviceCursor(bool show, bool force);
void ReleaseMouseCursor();
void DrawSoftwareCursor();

// Automatic movement: the menus set a target in client coordinates, which
// the frame walks the pointer toward until it arrives or the player moves
// the mouse; x = -1 means none. While a target stands the menus hit nothing,
// so it must be the one the frame clears.
struct pointer_glide_target_t {
  int32_t x = -1;
  int32_t y = -1;
  bool set() const { return x >= 0; }
};
extern pointer_glide_target_t PointerGlideTarget;
void SetCursorTarget(int x, int y);
bool CursorTargetSet();
void MoveCursorTowardTarget(double step);

// The frame within a column: trunc(clock / (ms / 1000)) mod count for two or
// more frames, else 0 (also for a duration of 0).
uint32_t CursorFrameAt(double clock, uint32_t count, uint32_t milliseconds);

// Puts the cursor state back (tests).
void ResetCursorState();
