// Self-ending holders hung on a core: they keep objects alive for a time
// (unsell_t) or while another object lives (watcher_1_t), then release them
// and end themselves. Made through plovik::pre_shared::make_pre_shared.
#pragma once

#include <memory>
#include <vector>

#include "core/core.h"

namespace plovik::general {

namespace detail {

class base_holder_t : public advancer::node_t, public suicider::node_t {
 public:
  // Lists itself in the core's advancers and gives the core its reference.
  base_holder_t(const std::shared_ptr<base_holder_t>& self, core::core_t& core);
};

class holder_t : public base_holder_t {
 public:
  using base_holder_t::base_holder_t;
  std::vector<std::shared_ptr<void>> held;

 protected:
  // Releases everything held and ends the holder.
  void release_and_end();
};

}  // namespace detail

class unsell_t : public detail::holder_t {
 public:
  unsell_t(const std::shared_ptr<unsell_t>& self, core::core_t& core, double seconds);
  void advance(const inputter::state_t& state) override;

  double remaining;
};

class watcher_1_t : public detail::holder_t {
 public:
  watcher_1_t(const std::shared_ptr<watcher_1_t>& self, core::core_t& core, std::weak_ptr<void> watched);
  void advance(const inputter::state_t& state) override;

  std::weak_ptr<void> watched;
};

}  // namespace plovik::general

namespace plovik::core {

// Maps a roll `value` in [0, 1] in place (each band of width 0.15 stretched
// to 0.176) and reports a hit for `level`.
bool graded_roll(double& value, int32_t level);

}  // namespace plovik::core

namespace plovik::general {

// The locale set-up run before the program starts; 0.
int set_locale();

}  // namespace plovik::general
