// The backlog window's record: the four visible slots, the cursor, the up and
// down buttons and the scroll bar cut from "frame4", the dim, highlight and
// cached text planes, the fade, and what opening hid; and the input a frame
// hands to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/base/win_rect.h"
#include "script/host/input_helpers.h"
#include "script/message/message_window.h"

class CMenu;
class ISprite;
struct BacklogEntry;

constexpr int32_t kBacklogSlots = 4;
constexpr double kBacklogFade = 0.2;
constexpr int32_t kNoValue = std::numeric_limits<int32_t>::max();

// Key codes the commands carry.
enum backlog_command_t : uint16_t {
  kBacklogClose = 1,
  kBacklogOldest = 199,
  kBacklogUp = 200,
  kBacklogPageUp = 201,
  kBacklogNewest = 207,
  kBacklogDown = 208,
  kBacklogPageDown = 209,
};

// What the window reads of one frame's input.
struct backlog_input_t {
  POINT pointer{0, 0};
  bool left_pushed = false;
  bool left_held = false;
  // Keys held (the command repeats while they stay) or pushed.
  bool up = false, down = false, home = false, end = false, page_up = false, page_down = false;
  bool cancel = false;  // Escape, Backspace or the configured cancel key pushed
  bool decide = false;  // Enter, numeric-pad Enter or the configured decide key pushed
  bool pad_page_up = false, pad_page_down = false, pad_cancel = false, pad_decide = false;
  int32_t pad_x = 0, pad_y = 0;
  int32_t pad_threshold = 900;
  int32_t wheel_threshold = 60;
  double repeat_delay = 0.5;
  double repeat_interval = 0.05;
};

struct BacklogButton {
  bool shown = false;
  plane_ref_t plane;
  bool is_up = false;
  RECT hit{0, 0, 0, 0};
};

struct BacklogScrollBar {
  bool shown = false;
  plane_ref_t body, top_cap, bottom_cap;
  RECT thumb_hit{0, 0, 0, 0};
  RECT thumb_at_zero{0, 0, 0, 0};
  RECT track_hit{0, 0, 0, 0};
  int32_t position = 0;
  int32_t range = 1;
  int32_t track_start = 0;
  int32_t track_length = 0;
  int32_t drag_start = kNoValue;
  int32_t drag_anchor = 0;
  int32_t drag_offset = 0;

  // The thumb body's top for the current position (or the drag).
  int32_t ThumbTop() const;
  // The position a drag offset stands for.
  int32_t DragPosition() const;
};

class BacklogWindow {
 public:
  BacklogWindow();
  ~BacklogWindow();
  BacklogWindow(const BacklogWindow&) = delete;
  BacklogWindow& operator=(const BacklogWindow&) = delete;

  size_t view = 0;
  std::array<const BacklogEntry*, kBacklogSlots> slots{};
  std::array<ISprite*, kBacklogSlots> voice_marks{};  // owned
  BacklogButton up, down;
  BacklogScrollBar bar;
  bool open = true;
  int32_t cursor = -1;
  plane_ref_t dim;
  double dim_alpha = std::numeric_limits<double>::max();
  plane_ref_t highlight;
  double highlight_alpha = std::numeric_limits<double>::max();
  bool highlight_dirty = true;
  int32_t last_mouse_x = kNoValue, last_mouse_y = kNoValue;
  std::vector<CMenu*> hidden_menus;
  double fade_time = 0;
  bool window0_shown = false, window1_shown = false, mark_shown = false;
  plane_ref_t text_plane;
  bool text_cached = false;
  KeyRepeat repeat;
  // Whether the last command came from a press on a button or the track.
  bool pointer_command = false;

  int32_t FirstFilledSlot() const;
  int32_t LastFilledSlot() const;
};

// The geometry the window draws and hit-tests with (the scene rectangle, the
// message font's line height, the "frame4" picture's size).
struct backlog_geometry_t {
  RECT scene{0, 0, 1280, 720};
  double scale = 1.0;
  int32_t line = 26;  // trunc(1.1 x the message font size)
  int32_t picture_width = 0, picture_height = 0;

  int32_t SlotHeight() const { return (scene.bottom - scene.top) / 4; }
  int32_t Pitch() const { return static_cast<int32_t>(1.45 * line); }
  int32_t TextX() const { return scene.left + (scene.right - scene.left - 28 * line) / 2; }
  int32_t SlotY(int32_t slot) const;
};
backlog_geometry_t BacklogGeometry();
// Tests give the picture's size instead of loading "frame4"; 0 x 0 loads it.
void SetBacklogPictureSize(int32_t width, int32_t height);
// The frame's input from the devices; tests install their own source.
backlog_input_t ReadBacklogInput();
void SetBacklogInputSource(backlog_input_t (*source)());
// The command a frame's input gives (0 none), before the key repeat.
uint16_t BacklogCommand(const backlog_input_t& input, bool open, bool& from_pointer, BacklogWindow* window);
// True while the window replays an entry's voices (their sounds are named
// "@@" + name).
bool BacklogReplayingVoice();
// The picture "frame4" of the buttons and the scroll bar, loaded once a
// device exists (its size then replaces the one tests give); null without it.
class D3DTexture* LoadBacklogPicture();
// Lets "frame4" go (device teardown and tests).
void ReleaseBacklogPictures();
