// The scenario engine's one run state: waits, auto and skip modes, input
// guards, the current message window, the page's text layout and the glyph
// queue waiting for its reveal times.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9.h"

class layout_font_t;
class glyph_sink_t;
class ISprite;

// No custom text position.
constexpr int32_t kNoTextPosition = 2147483647;
// The wheel's step and what is left of it after a page turn.
constexpr int32_t kWheelStep = 60;
constexpr int32_t kWheelRest = 59;

// One character waiting for its reveal time.
struct GlyphEntry {
  double time = -1;  // -1 once drawn
  glyph_sink_t* routine = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  std::shared_ptr<layout_font_t> font;
  D3DCOLOR colour = 0;
  std::array<char, 4> text{};  // one character, zero-terminated
};

struct ScenarioRunState {
  // Waits.
  bool message_wait = false;
  int32_t wait_count = 0;
  double curtain_time = 0;
  uint32_t wait_ms = 0;
  double strict_wait_until = 0;
  int32_t strict_wait_state = 0;
  double page_end_wait = 0;  // seconds of the page's voice, moved into wait_ms by an advance
  bool page_begun = false;

  // Modes and input guards.
  bool auto_mode = false;
  bool skip_mode = false;
  bool skip_request = false;
  bool skip_disabled = false;
  bool input_locked = false;
  bool ctrl_skip_disabled = false;
  bool ctrl_latch = false;
  int32_t indicator_mode = 0;
  bool indicator_applied = false;
  int32_t wheel_total = 0;
  double wheel_cooldown = 0;
  double input_cooldown = 0;
  bool release_guard = false;
  bool advance_again = false;
  bool restart_requested = false;
  int32_t total_ms = 0;
  int32_t pad_key = 0;
  double pad_repeat_timer = 0;
  bool pad_first_press = false;
  bool stick_down_latch = false;
  int32_t wheel_remainder = 0;  // WM_MOUSEWHEEL deltas not yet turned into keys

  // Message windows.
  int32_t current_window = 0;
  bool dual_windows = false;
  float window_fade_time = 0;
  bool windows_shown = true;
  bool mark_hidden = false;
  bool mark_follows_text = false;
  uint32_t mark_flags = 0;
  ISprite* mark_sprite = nullptr;  // owned; the click-wait mark and the mode indicator
  D3DCOLOR background_colour = 0xFF000000u;

  // Text layout of the page.
  std::vector<GlyphEntry> glyph_queue;
  double reveal_clock = 0;
  double page_clock = 0;
  double char_time_override = -1;
  int32_t text_pos_x = kNoTextPosition;
  int32_t text_pos_y = kNoTextPosition;
  int32_t text_columns = 28;
  int32_t text_end_x = 0;
  int32_t text_end_y = 0;
  std::array<int32_t, 10> line_heights{};
  int32_t page_auto_wait_ms = 0;
  int32_t replay_pages = 0;
};

// The one run state; ScenarioFlags names the same record.
using ScenarioFlags = ScenarioRunState;
ScenarioRunState& Scenario();
