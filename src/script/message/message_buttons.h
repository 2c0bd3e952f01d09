// The message windows' frame sprite ("message", animation "FRAME") with the
// anchors it gives, and the first window's bar of eight buttons: their looks,
// which of them may act, their actions, the bar's side, hot zone and slide,
// and the keyboard and pad walk along it.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "platform/base/win_rect.h"
#include "script/host/input_helpers.h"

class ISprite;

enum bar_button_t : int32_t {
  kSkip = 0,
  kAuto,
  kLog,
  kMenu,
  kSave,
  kQuickSave,
  kLoad,
  kQuickLoad,
  kBarButtons
};
constexpr int32_t kNoButton = kBarButtons;
// Button states: normal, pointed at, pressed, held on (its mode is on).
enum button_state_t : int32_t { kButtonNormal = 0, kButtonOver, kButtonDown, kButtonHeld };
constexpr int32_t kUnsetRect = std::numeric_limits<int32_t>::max();

struct button_bar_t {
  std::array<ISprite*, kBarButtons> sprites{};  // owned; copies of window 0's frame
  std::array<uint8_t, kBarButtons> enabled{};
  std::array<int32_t, kBarButtons> states{};
  int32_t side = 0;
  std::array<RECT, kBarButtons> rects;
  RECT bar;
  RECT hot_zone;
  double slide = 1.0;
  int32_t split_y = 0;
  KeyRepeat repeat;

  button_bar_t() { Forget(); }
  // Forgets the cached rectangles, the bar, the hot zone and the side.
  void Forget();
};
button_bar_t& ButtonBar();

// The frame sprite of each window (owned), and whether window index has one.
ISprite* WindowFrame(int32_t index);

// The conditions a button's action depends on, read from the scenario and
// the system layer at once.
struct bar_conditions_t {
  bool script_on_top = false;
  bool scenario_menu = false;  // a scenario list menu is active
  bool input_blocked = false;
  bool toplevel_menu = false;
  bool input_hold = false;
  bool skip_mode = false;
  bool auto_mode = false;
  bool skip_allowed = false;
  bool backlog_open = false;
  bool backlog_hold = false;
  bool log_empty = true;
  bool older_menus_inactive = true;
  bool system_menu_may_open = false;
  bool saving_allowed = false;
  bool loading_allowed = false;
  bool quick_slot_filled = false;
};
bar_conditions_t CurrentBarConditions();
bool CanButtonActWith(int32_t index, const bar_conditions_t& c);

bool LoadMessageFrame();
void SetButtonLook(int32_t index);
bool SetButtonState(int32_t index, int32_t state);
bool SetButtonEnabledState(int32_t index, bool enabled, int32_t state);
bool GetButtonRect(int32_t index, RECT* rect, bool retain = false);
RECT GetBarRect();
int32_t GetBarSide();
RECT GetBarHotZone();
// The same answers from given parts (the cached ones use these).
int32_t BarSideOf(const RECT& bar, int32_t width, int32_t split_y);
RECT HotZoneOf(int32_t side, const RECT& bar, int32_t width, int32_t height, double scale);
void PlaceButtons();
bool IsBarUsable();
bool CanButtonAct(int32_t index);
int32_t UpdateButtonHover(POINT pointer, bool pointer_driven, bool force);
void RefreshButtons();
bool ActButton(int32_t index, bool on);
bool IsAutoAvailable();
bool IsSkipAvailable();
bool IsLogAvailable();
bool OpenBacklog();
bool GetButtonTipPoint(POINT pointer, POINT* point);
bool MovePointerOffBar(POINT pointer);
void UpdateBarSlide(POINT pointer, double step);
// The keyboard and pad walk; `held` gives the command (203, 205, 28, 1 or 0)
// this frame. True when it consumed the input.
bool HandleBarKeys(POINT pointer, double step, bool consumed, uint16_t held);
// Draws window index's frame; false when it has none.
bool DrawWindowFrame(int32_t index, double fade);
void DrawButtons(double fade);
// Drops both frames and the eight buttons.
void ReleaseFrameParts();
// Where the bar moves the pointer (a client point); tests put their own
// mover in, null puts the system cursor back.
void SetBarPointerMover(void (*move)(POINT to));
// Whether the sprite file "message" exists (asked once per run; tests reset).
void ForgetFrameResource();
