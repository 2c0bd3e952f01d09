// How orders reach the presentation, which plays them: one operation per
// kind, filled by the presentation's wiring. Without a player nothing plays.
#pragma once

#include <memory>

#include "battle/logic/orders/order_kinds.h"
#include "battle/logic/orders/order_tree.h"

namespace plovik::battle::act {

class order_player_t {
 public:
  virtual ~order_player_t() = default;

  // Every operation does nothing by default, so a player fills the kinds it
  // knows. The toppable chaining rule: picks the node to chain after, calls the
  // order's body, keeps the unit chains, clears `pending`.
  virtual void run(toppable_t& order, context_t& context);
  virtual void run(turnend_t& order, context_t& context);
  // A timed suborder: finds the time of its moment and fires there.
  virtual void run(timing_suborder_t<0>& order, Interface::interface_t& screen, timeline_t& timeline,
                   const timing_t& times);

#define PLOVIK_ACT_PLAY_BODY(K) \
  virtual node_ptr body(K&, Interface::interface_t&, node_ptr after) { return after; }
#define PLOVIK_ACT_PLAY_BUSY(K) \
  virtual void run(K&, context_t&) {}
#define PLOVIK_ACT_PLAY_SUBORDER(K) \
  virtual void run(K&, Interface::interface_t&, timeline_t&, const timing_t&) {}
#define PLOVIK_ACT_PLAY_TIMED(K) \
  virtual void fire(K<0>&, Interface::interface_t&, node_ptr) {}
  PLOVIK_ACT_TOPPABLE_KINDS(PLOVIK_ACT_PLAY_BODY)
  PLOVIK_ACT_BUSY_KINDS(PLOVIK_ACT_PLAY_BUSY)
  PLOVIK_ACT_SUBORDER_KINDS(PLOVIK_ACT_PLAY_SUBORDER)
  PLOVIK_ACT_TIMED_KINDS(PLOVIK_ACT_PLAY_TIMED)
#undef PLOVIK_ACT_PLAY_BODY
#undef PLOVIK_ACT_PLAY_BUSY
#undef PLOVIK_ACT_PLAY_SUBORDER
#undef PLOVIK_ACT_PLAY_TIMED
};

// The process-wide player; null until the presentation's wiring sets it.
order_player_t* order_player();
void set_order_player(std::shared_ptr<order_player_t> player);

// The kinds' play slots forward to the player through these; a kind's slot
// is one line.
template <class K>
node_ptr play_body(K& order, Interface::interface_t& screen, node_ptr after) {
  if (order_player_t* player = order_player()) return player->body(order, screen, std::move(after));
  return after;
}
template <class K>
void play_busy(K& order, context_t* context) {
  if (order_player_t* player = order_player(); player && context) player->run(order, *context);
}
template <class K>
void play_suborder(K& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  if (order_player_t* player = order_player()) player->run(order, screen, timeline, times);
}
template <class K>
void play_timed(K& order, Interface::interface_t& screen, node_ptr at) {
  if (order_player_t* player = order_player()) player->fire(order, screen, std::move(at));
}

}  // namespace plovik::battle::act
