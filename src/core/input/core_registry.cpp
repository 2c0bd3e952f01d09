/*
 * Lists live cores, whose newest supplies the cursor position, and decides in update() which
 * cursor kind the host is told to use. The table's anchor is either the place the cursor must move
 * away from to reappear, or NaN when there is no such wait. The newest live request decides; with
 * none left, the distance from the anchor does, and a NaN anchor drops the table. Cores and
 * requests are held weakly, so an owner ends its entry by letting go of the object.
 */
#include "core/input/core_registry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/core.h"
#include "core/core_host.h"
#include "framework/graphics/d3d_application.h"

namespace plovik::input {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

core_registry_t& core_registry() {
  static core_registry_t registry;
  return registry;
}

void core_registry_t::reset() {
  cores_.clear();
  table_.reset();
  kind_ = 4;
  shown_by_move_ = false;
}

void core_registry_t::prune_cores() {
  std::erase_if(cores_, [](const std::weak_ptr<core::core_t>& c) { return c.expired(); });
}

void core_registry_t::add(const std::weak_ptr<core::core_t>& core) {
  if (auto locked = core.lock()) {
    // touch() has already moved a listed core to the back, so no core is listed twice.
    if (!touch(locked.get())) cores_.push_back(core);
  }
  refresh();
}

bool core_registry_t::touch(const core::core_t* core) {
  prune_cores();
  for (auto it = cores_.begin(); it != cores_.end(); ++it) {
    if (it->lock().get() != core) continue;
    // Keeps the order of the others: touching A in A, B, C gives B, C, A.
    std::rotate(it, it + 1, cores_.end());
    return true;
  }
  return false;
}

cursor_position_t core_registry_t::cursor_position() {
  while (!cores_.empty()) {
    if (auto core = cores_.back().lock()) {
      const auto& cursor = core->input->read_cursor();
      return {cursor.position[0], cursor.position[1], cursor.inside};
    }
    cores_.pop_back();
  }
  // No core: the screen cursor read directly, as a record's cursor would.
  input_t::cursor_t direct;
  direct.position[0] = direct.position[1] = kNaN;
  input_t scratch;
  direct.update(scratch);
  return {direct.position[0], direct.position[1], direct.inside};
}

void core_registry_t::drop_dead_requests() {
  if (table_)
    std::erase_if(table_->entries, [](const std::weak_ptr<cursor_request_t>& r) { return r.expired(); });
}

std::shared_ptr<cursor_request_t> core_registry_t::add_request(
    const std::shared_ptr<cursor_request_t>& request) {
  if (!table_) {
    table_ = std::make_unique<table_t>();
    // With NaN the cursor returns as soon as the last request is gone, without a move. Only
    // refresh() turns NaN into a position.
    table_->anchor[0] = table_->anchor[1] = kNaN;
  }
  drop_dead_requests();
  table_->entries.push_back(request);
  if (request) shown_by_move_ = true;
  return request;
}

void core_registry_t::refresh() {
  drop_dead_requests();
  const cursor_position_t at = cursor_position();
  if (!table_) {
    table_ = std::make_unique<table_t>();
    table_->anchor[0] = at.x;
    table_->anchor[1] = at.y;
  } else if (table_->entries.empty()) {
    table_->anchor[0] = at.x;
    table_->anchor[1] = at.y;
  }
  shown_by_move_ = false;
  inputter::state_t state;
  state.top = true;
  update(state);
}

void core_registry_t::release_requests() {
  drop_dead_requests();
  // Dropping the table also ends a wait for movement, so the update below asks for kind 1 on
  // either path.
  if (table_ && table_->entries.empty()) table_.reset();
  shown_by_move_ = true;
  inputter::state_t state;
  state.top = true;
  update(state);
}

void core_registry_t::set_kind(int32_t kind, bool reapply) {
  kind_ = kind;
  core::host().set_cursor_kind(kind, reapply);
}

void core_registry_t::show() {
  set_kind(1, false);
  shown_by_move_ = true;
}

void core_registry_t::hide() {
  // Read before set_kind() overwrites kind_, so the reapply flag is set only on the change from a
  // nonzero kind to 0, not on each hidden step.
  const bool was_shown = kind_ != 0;
  set_kind(0, was_shown);
  shown_by_move_ = false;
}

void core_registry_t::update(const inputter::state_t& state) {
  if (!state.top) return;
  if (!state.advancing) {
    // The anchor follows the cursor here, so movement made while not advancing does not count
    // toward the 4 pixels.
    if (table_ && !std::isnan(table_->anchor[0])) {
      const cursor_position_t at = cursor_position();
      table_->anchor[0] = at.x;
      table_->anchor[1] = at.y;
    }
    if (kind_ != 1) set_kind(1, false);
    shown_by_move_ = false;
    return;
  }
  if (!table_) {
    show();
    return;
  }
  const cursor_position_t at = cursor_position();
  auto& entries = table_->entries;
  // The newest live request decides and ends the loop. Counting down lets dead entries be erased
  // without shifting those still to be visited.
  for (auto i = entries.size(); i-- > 0;) {
    auto request = entries[i].lock();
    if (!request) {
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!std::isnan(table_->anchor[0])) {
      table_->anchor[0] = at.x;
      table_->anchor[1] = at.y;
    }
    const int32_t v = request->kind;
    if (v != 0) {
      set_kind(v, v == 4);
      shown_by_move_ = true;
    } else {
      hide();
    }
    return;
  }
  // No live request: the cursor stays hidden until it moves 4 pixels away
  // from where it was when the table was anchored, inside the scene.
  entries.clear();
  if (std::isnan(table_->anchor[0])) {
    table_.reset();
    show();
    return;
  }
  const float dx = at.x - table_->anchor[0], dy = at.y - table_->anchor[1];
  // From anchor (100, 100), (102, 103) gives 13 and stays hidden, while (104, 100) gives 16 and
  // shows. The negated test also hides the cursor when a coordinate is NaN.
  if (!at.inside || !(dx * dx + dy * dy >= 16.0f)) {
    hide();
  } else {
    // Ends the wait; unless a request or refresh() comes first, the next advancing update drops
    // the table.
    table_->anchor[0] = table_->anchor[1] = kNaN;
    show();
  }
}

}  // namespace plovik::input
