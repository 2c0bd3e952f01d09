/*
 * Passes orders to the one process-wide player kept here and gives the base classes their default
 * behaviour, which is to do nothing. A toppable or turn-end order is forwarded only when both a
 * player and a context exist; a timed suborder needs just the player.
 */
#include "battle/logic/orders/order_tree.h"

#include <utility>

#include "battle/logic/orders/order_player.h"

namespace plovik::battle::act {

namespace {
// The static is built on the first call, so the slot is usable even while other files' globals are
// being initialised.
std::shared_ptr<order_player_t>& player_slot() {
  static std::shared_ptr<order_player_t> player;
  return player;
}
}  // namespace

order_player_t* order_player() { return player_slot().get(); }
// Replacing the player releases the slot's share of the old one, so a raw pointer from
// order_player() must not be kept across this call.
void set_order_player(std::shared_ptr<order_player_t> player) { player_slot() = std::move(player); }

void order_player_t::run(toppable_t&, context_t&) {}
void order_player_t::run(turnend_t&, context_t&) {}
void order_player_t::run(timing_suborder_t<0>&, Interface::interface_t&, timeline_t&, const timing_t&) {}

order_t::~order_t() = default;
void order_t::run(context_t*) {}

toppable_t::toppable_t(form_t form)
    : target(form.target),
      targets(std::move(form.targets)),
      keep_last(form.keep_last ? 1 : 0),
      sync(form.sync ? 1 : 0),
      layer(form.layer) {}

void toppable_t::run(context_t* context) {
  if (order_player_t* player = order_player(); player && context) player->run(*this, *context);
}
node_ptr toppable_t::body(Interface::interface_t&, node_ptr after) { return after; }

void turnend_t::run(context_t* context) {
  if (order_player_t* player = order_player(); player && context) player->run(*this, *context);
}

suborder_t::~suborder_t() = default;
void suborder_t::run(Interface::interface_t&, timeline_t&, const timing_t&) {}

void timing_suborder_t<0>::run(Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  if (order_player_t* player = order_player()) player->run(*this, screen, timeline, times);
}

}  // namespace plovik::battle::act
