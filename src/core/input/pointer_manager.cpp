/*
 * Hides the pointer and tracks its shape through requests placed with the core registry. The hide
 * request is held here until the mouse has moved far enough, which is noticed only when visible is
 * called. Shapes are held weakly, so they last no longer than their requests.
 */
#include "core/input/pointer_manager.h"

#include <algorithm>
#include <cmath>

namespace plovik::input {

pointer_manager_t& pointer_manager() {
  static pointer_manager_t manager;
  return manager;
}

void pointer_manager_t::hide() {
  // Each hide anchors afresh: a mouse nudged before the keys took over does
  // not show the pointer again.
  const cursor_position_t at = core_registry().cursor_position();
  anchor_[0] = at.x;
  anchor_[1] = at.y;
  // A repeated hide moves the anchor but keeps the request already placed.
  if (hidden_) return;
  auto request = std::make_shared<cursor_request_t>();
  request->kind = 0;
  hidden_ = core_registry().add_request(request);
}

void pointer_manager_t::show() {
  if (!hidden_) return;
  hidden_.reset();
  core_registry().release_requests();
}

bool pointer_manager_t::visible() {
  if (!hidden_) return true;
  const cursor_position_t at = core_registry().cursor_position();
  // Distances are compared squared: a move of 3 by 3 gives 18 and passes 16, while 2 by 3 gives 13
  // and does not.
  const float dx = at.x - anchor_[0], dy = at.y - anchor_[1];
  // A position that cannot be read (NaN) is no move.
  if (!(dx * dx + dy * dy >= kMoveDistance * kMoveDistance)) return false;
  hidden_.reset();
  return true;
}

std::shared_ptr<void> pointer_manager_t::request_shape(int32_t shape) {
  auto request = std::make_shared<cursor_request_t>();
  request->kind = shape;
  std::erase_if(shapes_, [](const std::weak_ptr<cursor_request_t>& r) { return r.expired(); });
  shapes_.push_back(request);
  return core_registry().add_request(request);
}

int32_t pointer_manager_t::shape() {
  for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it)
    if (auto request = it->lock()) return request->kind;
  return 0;
}

void pointer_manager_t::reset() {
  hidden_.reset();
  shapes_.clear();
  anchor_[0] = anchor_[1] = 0;
}

}  // namespace plovik::input
