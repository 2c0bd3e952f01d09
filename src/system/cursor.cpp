/*
 * Turns key presses into pointer moves and posted mouse messages, so the keyboard goes through the
 * same window input as the mouse. BuildCursorTargets derives the target list from the title's
 * items, and Key reads it to choose where the pointer goes. Neighbours are stored as indices into
 * that list, so it has to be rebuilt as a whole when the items change.
 */
#include "system/cursor.h"

#include <limits>

#include "system/title_device_services.h"
#include "system/title_state.h"

namespace {

constexpr UINT kMouseMove = 0x0200, kLeftDown = 0x0201, kLeftUp = 0x0202, kRightDown = 0x0204,
               kRightUp = 0x0205;

// Left and top edges count as inside, right and bottom ones do not, so where two items share an
// edge only one of them holds the pointer.
bool contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Whether `other` lies in direction d (0 left, 1 up, 2 right, 3 down) of (x, y).
bool in_direction(int32_t d, int32_t other_x, int32_t other_y, int32_t x, int32_t y) {
  switch (d) {
    case 0:
      return other_x < x;
    case 1:
      return other_y < y;
    case 2:
      return other_x > x;
    default:
      return other_y > y;
  }
}

int64_t squared(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  // Widened before subtracting, so the difference of two far-apart coordinates does not overflow
  // 32 bits.
  const int64_t dx = int64_t(ax) - bx, dy = int64_t(ay) - by;
  return dx * dx + dy * dy;
}

float squared_float(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const float dx = float(ax) - float(bx), dy = float(ay) - float(by);
  return dx * dx + dy * dy;
}

// The nearest target of all by float distance; −1 without targets.
int32_t nearest_of_all(const std::vector<CursorTarget>& targets, int32_t x, int32_t y) {
  int32_t best = -1;
  float best_distance = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < targets.size(); ++i) {
    const float distance = squared_float(targets[i].x, targets[i].y, x, y);
    // The strict comparison keeps the earlier target on a tie.
    if (best < 0 || distance < best_distance) {
      best = static_cast<int32_t>(i);
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

bool CCursor::Press() {
  TitleDeviceServices().PostToWindow(kLeftDown, 0, 0);
  TitleDeviceServices().PostToWindow(kLeftUp, 0, 0);
  return true;
}

bool CCursor::Cancel() {
  TitleDeviceServices().PostToWindow(kRightDown, 0, 0);
  TitleDeviceServices().PostToWindow(kRightUp, 0, 0);
  return true;
}

bool CCursor::MoveTo(const CursorTarget& target) {
  // bottom - 1 is the last row inside the rectangle, so contains() finds this target at the next
  // key. A rectangle from (100, 40) to (300, 80) gives (200, 79).
  const POINT point{(target.rect.left + target.rect.right) / 2, target.rect.bottom - 1};
  TitleDeviceServices().SetCursorPos(point);
  // The message carries x in the low word and y in the high word; the 16-bit casts keep a negative
  // x from spilling into y.
  TitleDeviceServices().PostToWindow(kMouseMove, 0,
                                     LPARAM((uint32_t(uint16_t(point.y)) << 16) | uint16_t(point.x)));
  return true;
}

bool CCursor::Key(POINT pointer, int32_t key) {
  // Targets without a bound key store 0, so a zero key would match the first of them and click it.
  if (key == 0) return false;
  for (const CursorTarget& target : targets) {
    if (target.key == key) {
      MoveTo(target);
      return Press();
    }
  }
  if (key == kCursorKeys[4]) return Press();
  if (key == kCursorKeys[5]) return Cancel();
  int32_t direction = -1;
  for (int32_t d = 0; d < 4; ++d)
    if (key == kCursorKeys[d]) direction = d;
  if (direction < 0 || targets.empty()) return false;

  // The choice goes in three steps: the stored neighbour of the target under the pointer, else the
  // nearest centre in the arrow's direction, else the nearest centre of all.
  int32_t next = -1;
  for (const CursorTarget& target : targets) {
    if (contains(target.rect, pointer)) {
      next = target.neighbour[direction];
      break;
    }
  }
  if (next < 0) {
    int64_t best_distance = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
      const CursorTarget& target = targets[i];
      if (contains(target.rect, pointer) ||
          !in_direction(direction, target.x, target.y, int32_t(pointer.x), int32_t(pointer.y)))
        continue;
      const int64_t distance = squared(target.x, target.y, int32_t(pointer.x), int32_t(pointer.y));
      if (next < 0 || distance < best_distance) {
        next = static_cast<int32_t>(i);
        best_distance = distance;
      }
    }
  }
  if (next < 0) next = nearest_of_all(targets, int32_t(pointer.x), int32_t(pointer.y));
  if (next < 0 || static_cast<size_t>(next) >= targets.size()) return false;
  return MoveTo(targets[size_t(next)]);
}

void BuildCursorTargets(TitleState& state) {
  std::vector<CursorTarget>& targets = state.cursor.targets;
  targets.clear();
  for (const auto& item : state.items) {
    // Skipped items leave no gap, so a target's index is not its item's index.
    if (item->result == -1) continue;
    CursorTarget target;
    target.rect = item->destination;
    target.x = (target.rect.left + target.rect.right) / 2;
    target.y = (target.rect.top + target.rect.bottom) / 2;
    target.key = item->result == 1001 ? 33 : item->result == 1002 ? 34 : 0;
    targets.push_back(target);
  }
  // A second pass, because neighbours can only be chosen once every target is in the list.
  for (size_t i = 0; i < targets.size(); ++i) {
    CursorTarget& self = targets[i];
    for (int32_t d = 0; d < 4; ++d) {
      // best is the closest target that also overlaps this one across the direction of travel;
      // nearest ignores overlap and serves when best finds none.
      int32_t best = -1, nearest = -1;
      int64_t best_distance = 0;
      float nearest_distance = 0;
      for (size_t j = 0; j < targets.size(); ++j) {
        if (j == i) continue;
        const CursorTarget& other = targets[j];
        if (!in_direction(d, other.x, other.y, self.x, self.y)) continue;
        const float far = squared_float(other.x, other.y, self.x, self.y);
        if (nearest < 0 || far < nearest_distance) {
          nearest = static_cast<int32_t>(j);
          nearest_distance = far;
        }
        const bool vertical = d == 1 || d == 3;
        // Going down from an item spanning x 100 to 200, one at 150 to 250 overlaps and one at 210
        // to 300 does not; touching edges count as overlap.
        const bool overlaps = vertical
                                  ? !(other.rect.right < self.rect.left || self.rect.right < other.rect.left)
                                  : !(other.rect.bottom < self.rect.top || self.rect.bottom < other.rect.top);
        if (!overlaps) continue;
        const int64_t distance = squared(other.x, other.y, self.x, self.y);
        if (best < 0 || distance < best_distance) {
          best = static_cast<int32_t>(j);
          best_distance = distance;
        }
      }
      // With nothing in that direction a target is its own neighbour: the arrow keeps the pointer
      // on it instead of wrapping round.
      self.neighbour[d] = best >= 0 ? best : nearest >= 0 ? nearest : static_cast<int32_t>(i);
    }
  }
}
