// The title screen's state: its items with their looks and animations, the
// pointer's hover, press and choice, and the keyboard cursor.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_rect.h"
#include "system/cursor.h"

class D3DTexture;

struct TitleAnimation {
  int32_t item_id = 0;
  int32_t flags = 0;  // bit 0 normal and hovered looks, bit 1 pressed look
  float start = 0, duration = 0, elapsed = 0;
  int32_t kind = 0;  // 1 move, 2 scale, 3 rotate, 4 colour
  int32_t easing = 0;
  int32_t reverse = 0;
  float value[4] = {};
};

// Flag bits of an item.
constexpr int32_t kTitleItemShadow = 1, kTitleItemGlow = 2, kTitleItemDim = 4;

struct TitleItem {
  TitleItem() = default;
  TitleItem(const TitleItem&) = delete;
  TitleItem& operator=(const TitleItem&) = delete;
  ~TitleItem();

  int32_t id = 0;
  std::array<std::string, 3> picture_names;
  std::array<D3DTexture*, 3> pictures = {};  // one reference each
  int32_t layer = 0;
  int32_t flags = 0;
  RECT destination = {};
  std::array<RECT, 3> sources = {};
  std::string script;
  std::string label;
  int32_t result = -1;
  int32_t right_value = -1;
  int32_t name_index = -1;
  std::vector<TitleAnimation> animations;
};

struct TitleState {
  std::vector<std::unique_ptr<TitleItem>> items;
  uint32_t kept_count = 0;
  double hover_time = 0;
  int32_t hovered = -1;
  int32_t press_candidate = -1;
  int32_t pressed = -1;
  int32_t chosen = -1;
  int32_t last_called = -1;
  bool right_guard = false;
  bool exit_request = false;
  CCursor cursor;

  bool Valid(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < items.size(); }
};

// The one title state; null before InitTitle.
TitleState* CurrentTitleState();
// Replaces the state (null frees it).
void ResetTitleState(std::unique_ptr<TitleState> state);

// The busy time, seconds: key and left presses are ignored while above 0.
extern double TitleBusyTime;

// Index of the last item containing the point that passes `accept`; −1 none.
template <class Accept>
int32_t HitTitleItem(const TitleState& state, POINT point, Accept accept) {
  for (size_t i = state.items.size(); i-- > 0;) {
    const RECT& r = state.items[i]->destination;
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom &&
        accept(*state.items[i]))
      return static_cast<int32_t>(i);
  }
  return -1;
}

// Adds the items of one item file (and its animation file) to the state
// (the script's _AddTitleItem); false without a state, when the item file
// is missing or a picture fails.
bool LoadTitleItems(const char* item_name, int32_t number, const char* animation_name);
// The same from file bytes, for a state of the caller's; null animation
// bytes: none.
bool AddTitleItemsFromBytes(TitleState& state, const uint8_t* items, size_t item_size,
                            const uint8_t* animations, size_t animation_size);
// A script name used as a printf format with one number: only when it holds
// exactly one integer conversion and nothing else; otherwise as it is.
std::string FormatTitleName(const char* name, int32_t number);
