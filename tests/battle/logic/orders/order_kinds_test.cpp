// The orders' forms: who a toppable order concerns and how it chains, the
// timing numbers of timed suborders, the defaults the makers rely on, texts
// and objects taken over or shared, and the hand-over to the player.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "battle/logic/orders/order_player.h"
#include "battle/logic/orders/orders.h"

namespace order_kinds_test {

using namespace plovik::battle::act;

// Orders and suborders are held and passed by pointer or reference; a copy through a base would
// slice off the kind's own fields.
static_assert(!std::is_copy_constructible_v<order_t> && !std::is_copy_assignable_v<order_t>);
static_assert(!std::is_copy_constructible_v<suborder_t> && !std::is_copy_assignable_v<suborder_t>);
// Code that takes a show_log_t<0>& accepts every timing variant through this inheritance, as the
// recording player's fire does further down.
static_assert(std::is_base_of_v<show_log_t<0>, show_log_t<8>> &&
              std::is_base_of_v<timing_suborder_t<0>, show_log_t<0>>);
// The same arrangement for hides: the variant with number 5 can be handled as hides_so<0> or as
// the unnumbered show_hide_so.
static_assert(std::is_base_of_v<show_hide_so, hides_so<0>> && std::is_base_of_v<hides_so<0>, hides_so<5>>);
// A dash is also a move and a turn, so a cast to one of those bases matches it too; code that
// tells the kinds apart has to test the most derived one first.
static_assert(std::is_base_of_v<move_actor_t, dash_actor_t> && std::is_base_of_v<turn_actor_t, move_actor_t>);
static_assert(std::is_base_of_v<discard_t, waited_discard_t> && std::is_base_of_v<busiable_t, move_t>);

TEST(ToppableForms, EachFormSetsTargetsAndFlags) {
  struct case_t {
    const char* name;
    toppable_t::form_t form;
    unit_id target;
    unit_ids_t targets;
    uint8_t keep_last, sync;
    int32_t layer;
  };
  // A form fills either target or targets, and the unused one stays 0 or empty. The chained forms
  // set keep_last, the synced ones sync, and the plain ones neither. The second argument of the
  // list form is the layer, here 2.
  const std::vector<case_t> cases = {
      {"single plain", plain(7), 7, {}, 0, 0, 0},
      {"single sync", synced(7), 7, {}, 0, 1, 0},
      {"single chain", chained(7), 7, {}, 1, 0, 0},
      {"no target sync", synced(), 0, {}, 0, 1, 0},
      {"list plain", plain(unit_ids_t{3, 4}), 0, {3, 4}, 0, 0, 0},
      {"list chain", chained(unit_ids_t{3, 4}), 0, {3, 4}, 1, 0, 0},
      {"list sync on a layer", synced(unit_ids_t{3, 4}, 2), 0, {3, 4}, 0, 1, 2},
  };
  for (const case_t& c : cases) {
    // The order's own unit is 9, which occurs in none of the forms, so a mix-up between it and the
    // chain's targets would be noticed.
    const dead_to_hide_like_t order(c.form, 9, gameid::RACE_ID{0x01000601}, false, false, 0.25);
    EXPECT_EQ(order.target, c.target) << c.name;
    EXPECT_EQ(order.targets, c.targets) << c.name;
    EXPECT_EQ(order.keep_last, c.keep_last) << c.name;
    EXPECT_EQ(order.sync, c.sync) << c.name;
    EXPECT_EQ(order.layer, c.layer) << c.name;
    EXPECT_EQ(order.context, nullptr) << c.name;
    EXPECT_EQ(order.pending, 1) << c.name;
    EXPECT_EQ(order.unit, 9u) << c.name;  // the kind's own target, apart from the chain's
  }
  // The three list constructors the order makers call.
  const on_enemy_t keep(unit_ids_t{1, 2}, toppable_t::keep_tag_t{});
  // A number as second argument is a layer and turns sync on, even when it is 0. Leaving it out,
  // as in the next line, gives neither flag, so the two calls are not interchangeable.
  const on_enemy_t layered(unit_ids_t{1, 2}, 0);
  const on_enemy_t listed(unit_ids_t{1, 2});
  EXPECT_EQ(std::make_tuple(keep.keep_last, keep.sync), std::make_tuple(uint8_t{1}, uint8_t{0}));
  EXPECT_EQ(std::make_tuple(layered.keep_last, layered.sync), std::make_tuple(uint8_t{0}, uint8_t{1}));
  EXPECT_EQ(std::make_tuple(listed.keep_last, listed.sync), std::make_tuple(uint8_t{0}, uint8_t{0}));
}

TEST(TimedSuborders, CarryTheirTimingNumber) {
  EXPECT_EQ(show_log_t<0>("a").timing, 0);
  EXPECT_EQ(show_log_t<4>("a").timing, 4);
  EXPECT_EQ(show_log_t<8>("a").timing, 8);
  // The timing comes from the template argument alone, so a null node or an empty list does not
  // change it.
  EXPECT_EQ(discard_object_t<2>(node_ptr{}).timing, 2);
  EXPECT_EQ(discard_objects_t<4>(objects_t{}).timing, 4);
  EXPECT_EQ(shows_so<3>(std::vector<token_entry_t>{}, true).timing, 3);

  // A list and one flag: the second flag 0 and the value -1.
  const hides_so<5> hides(std::vector<token_entry_t>{{4, {}}}, true);
  EXPECT_EQ(hides.timing, 5);
  EXPECT_EQ(hides.at_once, 1);
  EXPECT_EQ(hides.next_at_once, 0);
  EXPECT_EQ(hides.order_key, -1);
}

TEST(MakerDefaults, WhatTheRulesLeaveUnsaid) {
  // With nothing but a unit given, the hide happens at once and makes a token, and no object is
  // attached.
  const hide_actor_t hide(12);
  EXPECT_EQ(hide.object, nullptr);
  EXPECT_EQ(std::make_tuple(hide.at_once, hide.next_at_once, hide.make_token),
            std::make_tuple(uint8_t{1}, uint8_t{0}, uint8_t{1}));

  // The chain target and the order's own unit are separate: synced() names nobody, so target is 0
  // although the order is made for unit 3.
  const dead_anime_t dead(synced(), 3);
  EXPECT_EQ(dead.delay, 0.0);
  EXPECT_EQ(dead.target, 0u);

  const show_consumed_t consumed(5);
  // Unset HP is NaN, which compares unequal even to itself, so isnan is needed here. The integer
  // fields use kUnsetValue for the same purpose.
  EXPECT_TRUE(std::isnan(consumed.hp) && std::isnan(consumed.hp_maximum));
  EXPECT_EQ(consumed.mp, kUnsetValue);
  EXPECT_EQ(consumed.dp_maximum, kUnsetValue);
  EXPECT_EQ(consumed.lines, nullptr);

  // The form with one flag leaves valet, current and maximum at 0, but the alternative at
  // kUnsetValue, so that 0 remains usable as a real alternative.
  const update_valet_so refresh_only(true);
  EXPECT_EQ(std::make_tuple(refresh_only.valet, refresh_only.current, refresh_only.maximum,
                            refresh_only.alternative),
            std::make_tuple(0, 0, 0, kUnsetValue));
  const update_valet_so shown(3, 4, 9, 6, false);
  EXPECT_EQ(shown.alternative, 6);

  EXPECT_EQ(upd_marker_t(synced(1), 5).apply, 1);
  EXPECT_EQ(reset_marker_t(5, {1, 2}).apply, 1);
  // The three numbers go to valet, current and maximum; linked is not among them and stays 0.
  const change_valet_turn_t turn(synced(1), 8, 3, 10);
  EXPECT_EQ(std::make_tuple(turn.valet, turn.linked, turn.current, turn.maximum),
            std::make_tuple(8, 0, 3, 10));

  // The list form defaults flag and smoke to 0, while the form for one unit takes both and wraps
  // its unit in a list of one.
  const erase_actors_t listed(std::vector<unit_id>{1, 2});
  EXPECT_EQ(listed.object, nullptr);
  EXPECT_EQ(std::make_tuple(listed.flag, listed.smoke), std::make_tuple(uint8_t{0}, 0));
  const erase_actors_t one(6, std::make_shared<int>(1), true, 3);
  EXPECT_EQ(one.units, std::vector<unit_id>{6});
  EXPECT_EQ(std::make_tuple(one.flag, one.smoke), std::make_tuple(uint8_t{1}, 3));

  const actor_condition_so condition(4, {10, 11}, {12}, true);
  EXPECT_EQ(condition.flag, 1);
  EXPECT_EQ(condition.conditions, (id_list_t{10, 11}));
  EXPECT_EQ(condition.auras, id_list_t{12});

  const turnend_t end(true, false);
  EXPECT_EQ(std::make_tuple(end.flag, end.reset_sign), std::make_tuple(uint8_t{1}, uint8_t{0}));
}

TEST(Takeover, TextsAndObjectsMovedInOrShared) {
  text_t line("hit");
  // Copying a text shares its block: both handles report the same one, and the use count is 2.
  const show_log_t<4> shared(line);
  EXPECT_EQ(line, "hit");
  EXPECT_EQ(line.block(), shared.text.block());
  EXPECT_EQ(line.use_count(), 2);

  // Moving hands the block over and empties the source, so a caller that still needs its text must
  // pass it as a named object without std::move.
  const show_log_t<4> taken(std::move(line));
  EXPECT_TRUE(line.empty());  // NOLINT(bugprone-use-after-move): the handle is emptied on purpose
  EXPECT_EQ(taken.text, "hit");

  auto held = std::make_shared<char>('x');
  // The aliasing constructor shares ownership with held while pointing at a node_t. The pointer is
  // only compared and passed on, and the last owner deletes the char, so no real node is needed.
  std::shared_ptr<plovik::driver::node_t> node(held, reinterpret_cast<plovik::driver::node_t*>(held.get()));
  const discard_object_t<7> discard(std::move(node));
  EXPECT_EQ(node, nullptr);
  // The two owners are held and the discard. A count of 3 would mean that the node was copied in
  // and not moved.
  EXPECT_EQ(held.use_count(), 2);
}

TEST(Discards, EnabledOnlyWithObjects) {
  auto held = std::make_shared<char>('x');
  node_ptr node(held, reinterpret_cast<plovik::driver::node_t*>(held.get()));
  // A discard with an empty list reports itself as not enabled; one object is enough to enable it,
  // whichever form of target it has.
  discard_t empty(synced(), objects_t{});
  discard_t one(plain(2), node);
  // The single node becomes a list of one, and the negative delay is kept as given, without
  // clamping to 0.
  waited_discard_t waited(synced(2), node, -1.0);
  EXPECT_FALSE(empty.enabled());
  EXPECT_TRUE(one.enabled());
  EXPECT_TRUE(waited.enabled());
  EXPECT_EQ(waited.objects.size(), 1u);
  EXPECT_EQ(waited.delay, -1.0);
}

// Records which kind operation the orders reached.
class recording_player_t : public order_player_t {
 public:
  using order_player_t::body;
  using order_player_t::fire;
  using order_player_t::run;
  // Returning the chain point unchanged adds nothing to the chain, so the test sees the dispatch
  // alone.
  node_ptr body(change_hp_t& order, plovik::Interface::interface_t&, node_ptr after) override {
    calls.push_back("change_hp_t " + std::to_string(order.unit));
    return after;
  }
  node_ptr body(waited_discard_t& order, plovik::Interface::interface_t&, node_ptr after) override {
    // std::to_string writes a double with six decimals, so a delay of 0.5 is recorded as
    // "0.500000".
    calls.push_back("waited_discard_t " + std::to_string(order.delay));
    return after;
  }
  // The parameter is the base variant, so a show_log_t<6> arrives here as well and is told apart
  // by its timing field.
  void fire(show_log_t<0>& order, plovik::Interface::interface_t&, node_ptr) override {
    calls.push_back("show_log_t " + std::to_string(order.timing) + " " + order.text.to_std_string());
  }
  void run(dash_actor_t& order, plovik::Interface::interface_t&, timeline_t&, const timing_t&) override {
    calls.push_back("dash_actor_t " + std::to_string(order.unit));
  }
  std::vector<std::string> calls;
};

class PlayerTest : public ::testing::Test {
 protected:
  // The player is set program-wide and would outlive its test; the test without a player relies on
  // this reset.
  void TearDown() override { set_order_player(nullptr); }
  // The presentation's objects are only passed through here.
  plovik::Interface::interface_t& screen() {
    return *reinterpret_cast<plovik::Interface::interface_t*>(&dummy_);
  }
  timeline_t& timeline() { return *reinterpret_cast<timeline_t*>(&dummy_); }
  const timing_t& times() { return *reinterpret_cast<const timing_t*>(&dummy_); }
  // The three accessors above hand out this storage under other types. It provides a non-null,
  // aligned address and is not to be read through those references.
  alignas(16) char dummy_[16] = {};
};

TEST_F(PlayerTest, EachKindReachesItsOwnOperation) {
  auto player = std::make_shared<recording_player_t>();
  set_order_player(player);
  const hp_delta_t hp{10, 5, 10, -5, 0, 0};
  change_hp_t change(synced(3), unit_snapshot_t{3, {}, 0, 0, 0}, hp, true);
  waited_discard_t waited(synced(3), node_ptr{}, 0.5);
  show_log_t<6> line("gone");
  dash_actor_t dash(8, 2, 1, 1, false);

  // The calls go through base references, so reaching the right overload depends on each kind's
  // own override and not on the static type at the call.
  toppable_t& as_toppable = change;
  as_toppable.body(screen(), nullptr);
  static_cast<toppable_t&>(waited).body(screen(), nullptr);
  static_cast<suborder_t&>(dash).run(screen(), timeline(), times());
  line.fire(screen(), nullptr);
  // The record follows the order of the calls: the dash runs before the line is fired, although
  // the line was declared first.
  EXPECT_EQ(player->calls, (std::vector<std::string>{"change_hp_t 3", "waited_discard_t 0.500000",
                                                     "dash_actor_t 8", "show_log_t 6 gone"}));
}

TEST_F(PlayerTest, WithoutPlayerNothingPlays) {
  auto held = std::make_shared<char>('x');
  node_ptr after(held, reinterpret_cast<plovik::driver::node_t*>(held.get()));
  footer_t footer(synced(2), 2, "x");
  EXPECT_EQ(static_cast<toppable_t&>(footer).body(screen(), after), after);  // the chain point unchanged
  // With no player set, run accepts a null interface and leaves pending at 1, so the order does
  // not count as played.
  footer.run(nullptr);
  EXPECT_EQ(footer.pending, 1);
}

}  // namespace order_kinds_test
