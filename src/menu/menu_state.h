// The list menu's process-wide state, shared by its source files.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "core/balloon/balloon.h"
#include "menu/menu.h"

namespace menu_detail {

struct menu_state_t {
  std::list<CMenu*> menus;  // oldest first
  CMenu* active = nullptr;
  CMenu::texture_ptr default_images[CMenu::kFrameSlots];
  LOGFONTA default_font{};
  bool default_font_ready = false;
  std::unique_ptr<CBalloon> balloon;
  bool balloon_tried = false;  // a failed balloon is not retried until the next move
  double balloon_time = 0.0;
  int32_t balloon_countdown = 0;
  int32_t previous_key = 0;
  double repeat_timer = 0.0;
  bool swallow_key = false;
  int32_t drag_mode = 0;  // 0 none, 1 up arrow, 2 down arrow, 3 thumb
  int32_t grab_offset = 0;
  bool record_read = false;
  int32_t record[16] = {};
  // Copies of the list for walks that callbacks may change, kept across
  // frames; one per nesting level, as a callback may start a walk of its
  // own (a deque, so a deeper level never moves the outer ones).
  std::deque<std::vector<CMenu*>> walk_buffers;
  size_t walk_depth = 0;
};

// The menus newest first, in a reused buffer, for one walk.
class newest_first_t {
 public:
  explicit newest_first_t(menu_state_t& s) : state_(s) {
    if (s.walk_buffers.size() <= s.walk_depth) s.walk_buffers.emplace_back();
    list_ = &s.walk_buffers[s.walk_depth++];
    list_->assign(s.menus.rbegin(), s.menus.rend());
  }
  ~newest_first_t() { --state_.walk_depth; }
  newest_first_t(const newest_first_t&) = delete;
  newest_first_t& operator=(const newest_first_t&) = delete;
  auto begin() const { return list_->begin(); }
  auto end() const { return list_->end(); }

 private:
  menu_state_t& state_;
  std::vector<CMenu*>* list_;
};

menu_state_t& state();

// The input object's wheel reset value (0 without one).
int32_t WheelResetValue();

inline bool Contains(const RECT& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace menu_detail
