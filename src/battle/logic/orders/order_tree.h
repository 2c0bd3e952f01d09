// The presentation orders' class tree: the root the order list holds, the
// toppable, busy and turn-end bases, and the suborders an act action owns.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::driver {
class node_t;
}
namespace plovik::Interface {
class interface_t;
}

namespace plovik::battle::act {

class context_t;   // one playing's shared state (the presentation's)
class timeline_t;  // an action's two timelines (the presentation's)
struct timing_t;   // an action's moments (the presentation's)

using unit_id = unit::unit_id_t;  // gameid::UNIT_ID
using unit_ids_t = std::vector<unit_id>;
using node_ptr = std::shared_ptr<driver::node_t>;

// Every presentation order. Orders are built once and played once, so none
// is copied.
class order_t {
 public:
  order_t() = default;
  order_t(const order_t&) = delete;
  order_t& operator=(const order_t&) = delete;
  virtual ~order_t();
  virtual void run(context_t* context);
};

class base_t : public order_t {};

// An order attached to the command chains of its target units.
class toppable_t : public base_t {
 public:
  // Who an order concerns and how it joins their chains.
  struct form_t {
    unit_id target = 0;
    unit_ids_t targets;
    bool keep_last = false;
    bool sync = false;
    int32_t layer = 0;
  };
  explicit toppable_t(form_t form);
  // The three list forms the order makers use.
  explicit toppable_t(unit_ids_t targets) : toppable_t(form_t{0, std::move(targets), false, false, 0}) {}
  toppable_t(unit_ids_t targets, int32_t layer)
      : toppable_t(form_t{0, std::move(targets), false, true, layer}) {}
  struct keep_tag_t {};
  toppable_t(unit_ids_t targets, keep_tag_t) : toppable_t(form_t{0, std::move(targets), true, false, 0}) {}

  // The chaining rule is the presentation's; without a player nothing runs.
  void run(context_t* context) final;
  virtual bool enabled() { return true; }
  // The kind's commands after `after`; the node the kind yields.
  virtual node_ptr body(Interface::interface_t& screen, node_ptr after);

  unit_id target = 0;
  unit_ids_t targets;
  uint8_t keep_last = 0;
  uint8_t sync = 0;
  int32_t layer = 0;
  context_t* context = nullptr;
  uint8_t pending = 1;
};

// The forms the kinds are built in: one target (0 = none) plain, with sync
// or with chain; a list plain, with chain or with sync on a layer.
inline toppable_t::form_t plain(unit_id target = 0) { return {target, {}, false, false, 0}; }
inline toppable_t::form_t synced(unit_id target = 0) { return {target, {}, false, true, 0}; }
inline toppable_t::form_t chained(unit_id target) { return {target, {}, true, false, 0}; }
inline toppable_t::form_t plain(unit_ids_t targets) { return {0, std::move(targets), false, false, 0}; }
inline toppable_t::form_t chained(unit_ids_t targets) { return {0, std::move(targets), true, false, 0}; }
inline toppable_t::form_t synced(unit_ids_t targets, int32_t layer) {
  return {0, std::move(targets), false, true, layer};
}

// An order that runs a sequence of its own (walk, stand, act action).
class busiable_t : public base_t {};

// A plain part: the one target unit of the toppable kinds that name one.
struct has_target_t {
  unit_id unit = 0;
};

// The last order of a turn step.
class turnend_t : public base_t {
 public:
  // The turn step that makes it counts a player turn with the first flag and
  // a floor turn with the second.
  turnend_t(bool count_player, bool count_floor)
      : flag(count_player ? 1 : 0), reset_sign(count_floor ? 1 : 0) {}
  void run(context_t* context) override;

  uint8_t flag;        // a player turn was counted; carried, not read when played
  uint8_t reset_sign;  // a floor turn was counted; playing it resets the turn sign
};

// A step an act action owns, played by the action presentation.
class suborder_t {
 public:
  suborder_t() = default;
  suborder_t(const suborder_t&) = delete;
  suborder_t& operator=(const suborder_t&) = delete;
  virtual ~suborder_t();
  virtual void run(Interface::interface_t& screen, timeline_t& timeline, const timing_t& times);
};

// A suborder fired at one of the action's moments: 0 the start, 1 to 7 the
// timing points, 8 point 7 plus 1/30 s. The kind for N derives from the same
// kind for 0, which holds the fields and the work.
template <int N>
class timing_suborder_t;

template <>
class timing_suborder_t<0> : public suborder_t {
 public:
  explicit timing_suborder_t(int32_t timing = 0) : timing(timing) {}
  // Looks up the moment and fires there: the presentation's.
  void run(Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) final;
  virtual void fire(Interface::interface_t& screen, node_ptr at) = 0;

  int32_t timing;
};

template <int N>
class timing_suborder_t : public timing_suborder_t<0> {
  static_assert(N >= 1 && N <= 8, "timing numbers run from 0 to 8");

 public:
  timing_suborder_t() : timing_suborder_t<0>(N) {}
};

}  // namespace plovik::battle::act
