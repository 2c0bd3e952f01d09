// Keyboard navigation of the title: one target per selectable item with its
// neighbour in each direction; arrows move the pointer between targets,
// Return and Escape click, Page Up and Page Down choose bound items.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/win_rect.h"

struct TitleState;

struct CursorTarget {
  int32_t x = 0, y = 0;  // centre
  RECT rect = {};
  int32_t key = 0;            // 0 none, 33 Page Up, 34 Page Down
  int32_t neighbour[4] = {};  // left, up, right, down
};

class CCursor {
 public:
  virtual ~CCursor() = default;
  // Left button down and up posted to the window.
  virtual bool Press();
  // Right button down and up.
  virtual bool Cancel();
  // The pointer onto the target and a mouse move posted.
  virtual bool MoveTo(const CursorTarget& target);

  // Handles a key with the pointer at `pointer` (client); true when it acted.
  bool Key(POINT pointer, int32_t key);

  std::vector<CursorTarget> targets;
};

// Key codes the cursor reads, in the order left, up, right, down, Return, Escape.
constexpr int32_t kCursorKeys[6] = {37, 38, 39, 40, 13, 27};

void BuildCursorTargets(TitleState& state);
