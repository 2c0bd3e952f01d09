// The program-wide registry of live cores (newest last) and of the mouse
// cursor requests that hide the game cursor until the mouse moves.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/nodes.h"

namespace plovik::core {
class core_t;
}

namespace plovik::input {

// A request's cursor kind: 0 hides the cursor while the request lives.
struct cursor_request_t {
  int32_t kind = 0;
};

struct cursor_position_t {
  float x, y;
  bool inside;
};

class core_registry_t {
 public:
  // Appends the core, or moves it to the newest place when listed; then
  // refreshes.
  void add(const std::weak_ptr<core::core_t>& core);
  // Moves a listed core to the newest place; false when absent.
  bool touch(const core::core_t* core);
  // The newest live core's cursor (read once per record update), or the
  // screen cursor without a core.
  cursor_position_t cursor_position();
  // The request stays registered while it lives.
  std::shared_ptr<cursor_request_t> add_request(const std::shared_ptr<cursor_request_t>& request);
  // Re-anchors the hidden cursor at the current position.
  void refresh();
  void release_requests();
  // Once per core step.
  void update(const inputter::state_t& state);

  size_t core_count() const { return cores_.size(); }
  bool has_table() const { return table_ != nullptr; }
  int32_t kind() const { return kind_; }
  bool shown_by_move() const { return shown_by_move_; }
  const float* anchor() const { return table_ ? table_->anchor : nullptr; }
  // Forgets every core and request (tests).
  void reset();

 private:
  struct table_t {
    std::vector<std::weak_ptr<cursor_request_t>> entries;  // key 0, oldest first
    float anchor[2];
  };

  void drop_dead_requests();
  void set_kind(int32_t kind, bool reapply);
  void show();
  void hide();
  void prune_cores();

  std::vector<std::weak_ptr<core::core_t>> cores_;
  std::unique_ptr<table_t> table_;
  int32_t kind_ = 4;
  bool shown_by_move_ = false;
};

core_registry_t& core_registry();

}  // namespace plovik::input
