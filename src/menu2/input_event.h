// The toolkit's logical inputs and the event a widget receives for each.
#pragma once

#include <cstdint>

namespace menu2 {

enum Input_ID : int32_t {
  INPUT_NONE = 0,
  INPUT_UP = 1,
  INPUT_DOWN = 2,
  INPUT_LEFT = 3,
  INPUT_RIGHT = 4,
  INPUT_SCROLL_UP = 5,
  INPUT_SCROLL_DOWN = 6,
  INPUT_SCROLL_LEFT = 7,
  INPUT_SCROLL_RIGHT = 8,
  INPUT_PAGE_UP = 9,
  INPUT_PAGE_DOWN = 10,
  INPUT_PAGE_LEFT = 11,
  INPUT_PAGE_RIGHT = 12,
  INPUT_HOME = 13,
  INPUT_END = 14,
  INPUT_FIRST_COLUMN = 15,
  INPUT_LAST_COLUMN = 16,
  INPUT_PREV_MENU = 17,
  INPUT_NEXT_MENU = 18,
  INPUT_DECIDE = 19,
  INPUT_CANCEL = 20,
  INPUT_CLICK = 21,
  INPUT_RCLICK = 22,
  INPUT_WHEEL_UP = 23,
  INPUT_WHEEL_DOWN = 24,
  INPUT_MOUSE_MOVE = 25,
};

// Ids 1 to 24 have a key state each.
constexpr int kKeyInputCount = 24;

// Modifier bits (low 16 bits of the kind word).
constexpr uint32_t kModShift = 1u << 0;
constexpr uint32_t kModCtrl = 1u << 1;
constexpr uint32_t kModAlt = 1u << 2;
constexpr uint32_t kModLeftButton = 1u << 3;
constexpr uint32_t kModRightButton = 1u << 4;
constexpr uint32_t kModMiddleButton = 1u << 5;
// Kind bits: none is a release; a repeat carries press and repeat.
constexpr uint32_t kInputPress = 1u << 16;
constexpr uint32_t kInputRepeat = 1u << 17;
constexpr uint32_t kInputForced = 1u << 18;

// The position of events while the main window is not the active window.
constexpr int32_t kNoPosition = INT32_MIN;

struct SInputEvent {
  Input_ID id = INPUT_NONE;
  uint32_t kind = 0;
  int32_t x = 0;
  int32_t y = 0;

  bool is_press() const { return (kind & kInputPress) != 0; }
  bool is_repeat() const { return (kind & kInputRepeat) != 0; }
  bool is_release() const { return (kind & (kInputPress | kInputRepeat)) == 0; }
  uint32_t modifiers() const { return kind & 0xFFFFu; }
};

// Pass flags of the input walk.
constexpr uint32_t kPassConsumed = 1u << 0;  // stop offering the event
constexpr uint32_t kPassUsed = 1u << 1;
constexpr uint32_t kPassSeen = 1u << 2;   // set by the container after every call
constexpr uint32_t kPassHover = 1u << 3;  // the pointer is over the widget

}  // namespace menu2
