// The battle's valet registry: turn-order numbers on adding, the party order
// after renumbering, the walks' handling of ended valets, the chain queries
// and the party chain built over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "battle/mode/unit_walk.h"
#include "battle/unit/unit_chain.h"
#include "valet_fixture.h"

namespace valet_registry_test {
namespace {

using namespace valet_test;

// Checks how a battle numbers its valets, walks them in number order and links them into a chain
// behind the player. The registry holds weak references, so the tests own the valets, and a valet
// ends when its last owner lets go. Valets enter through add_valet or add_valets, renumbering puts
// them in party order, and the walks and chain queries read that order. registry_depth counts the
// walks in progress; ended entries are erased at the outermost walk only, which is why several
// tests expect the depth back at 0.
constexpr int32_t kA = 0x101, kB = 0x102, kC = 0x103;

// Three races with equal caps and no master rows, so that number, party position, HP and place on
// the map are what set the valets apart.
class ValetRegistryTest : public ValetTest {
 protected:
  void SetUp() override {
    ValetTest::SetUp();
    mount_tables({valet_row(kA, 50, 50), valet_row(kB, 50, 50), valet_row(kC, 50, 50)}, {});
  }

  // The races in walking order, with their numbers.
  std::vector<std::pair<int32_t, uint32_t>> walk() {
    std::vector<std::pair<int32_t, uint32_t>> seen;
    // Called from a test body this is an outermost walk, so it also erases ended entries. Read the
    // size of valet_order before it where that count matters.
    mode->for_each_valet([&](const valet_ptr& v) { seen.emplace_back(v->valet_id, v->order); });
    return seen;
  }
  // Every map agrees with the valets' own numbers.
  void expect_consistent() {
    // The lookups below use operator[], which creates a missing entry with a default value. They
    // leave valet_order itself alone, so this loop's iterators stay valid. valets_by_race has room
    // for one valet per race, so the check does not fit a registry with two living valets of the
    // same race.
    for (const auto& [key, ref] : mode->valet_order) {
      const valet_ptr valet = ref.lock();
      if (!valet) continue;
      EXPECT_EQ(valet->order, key);
      EXPECT_EQ(mode->valet_order_by_unit[valet->id()], key);
      EXPECT_EQ(mode->valets_by_unit[valet->id()].lock(), valet);
      EXPECT_EQ(mode->valets_by_race[valet->valet_id].lock(), valet);
    }
  }
};

TEST_F(ValetRegistryTest, AValetWhoseNumberIsTakenGetsOnePastTheLargest) {
  // A takes 5. B asks for 5 as well and gets 5 + 1 = 6. C's 2 is free, and being below the largest
  // number is no reason to move it.
  const valet_ptr a = make_valet(kA, 5), b = make_valet(kB, 5), c = make_valet(kC, 2);
  mode->add_valet(a);
  mode->add_valet(b);
  mode->add_valet(c);
  EXPECT_EQ(a->order, 5u);
  EXPECT_EQ(b->order, 6u);
  EXPECT_EQ(c->order, 2u) << "a free number is kept";
  // The number 5 is taken, but by A itself: the second add has to recognise the valet instead of
  // handing it 7.
  mode->add_valet(a);
  EXPECT_EQ(mode->valet_order.size(), 3u) << "a listed valet is not listed twice";
  EXPECT_EQ(mode->registry_depth, 0);
  expect_consistent();
  // The last number there is: the lowest free one.
  const valet_ptr last = make_valet(kA, 0xFFFFFFFFu), after = make_valet(kB, 0xFFFFFFFFu);
  mode->valet_order.clear();
  mode->add_valet(last);
  // One past 0xFFFFFFFF does not fit in 32 bits, so there is no larger number left to give.
  mode->add_valet(after);
  EXPECT_EQ(after->order, 0u);
}

// The first valet in party order keeps its number, and in the reordered cases the others count up
// from it by one. In the third case B keeps 20, so A goes from 10 to 21 and C from 4 to 22. In the
// fourth the order is right already, and the gaps between 7, 9 and 12 stay.
TEST_F(ValetRegistryTest, RenumberingFollowsThePartyOrder) {
  struct stored_t {
    int32_t race;
    uint32_t order;
  };
  const struct {
    std::vector<int32_t> party;
    std::vector<stored_t> registered;
    std::vector<std::pair<int32_t, uint32_t>> walked;
  } cases[] = {
      // B then A, party A, B: A keeps its number, B follows it.
      {{kA, kB}, {{kB, 1}, {kA, 2}}, {{kA, 2}, {kB, 3}}},
      // A valet outside the party goes after the members.
      {{kA}, {{kC, 1}, {kA, 2}}, {{kA, 2}, {kC, 3}}},
      {{kB, kA}, {{kC, 4}, {kA, 10}, {kB, 20}}, {{kB, 20}, {kA, 21}, {kC, 22}}},
      // Already in party order: nothing changes.
      {{kA, kB}, {{kA, 7}, {kB, 9}, {kC, 12}}, {{kA, 7}, {kB, 9}, {kC, 12}}},
      // Equal positions (none in the party) keep their order.
      {{}, {{kC, 1}, {kA, 2}}, {{kC, 1}, {kA, 2}}},
  };
  for (const auto& c : cases) {
    data::party_for_write() = c.party;
    // One battle serves all the cases. Without this the entries of the last case's ended valets
    // would still hold their numbers.
    mode->valet_order.clear();
    mode->valet_order_by_unit.clear();
    // Keeps the valets alive until the walk and the checks are done, as the registry does not own
    // them.
    std::vector<valet_ptr> valets;
    for (const stored_t& s : c.registered) {
      valets.push_back(make_valet(s.race, s.order));
      mode->add_valet(valets.back());
    }
    mode->renumber_valets();
    EXPECT_EQ(walk(), c.walked) << "party of " << c.party.size() << ", " << c.registered.size() << " valets";
    expect_consistent();
  }
}

TEST_F(ValetRegistryTest, AddingAGroupSortsItNumbersItAndRenumbers) {
  data::party_for_write() = {kA, kB, kC};
  valet_ptr a = make_valet(kA, 7), b = make_valet(kB, 7), c = make_valet(kC, 0);
  // The null pointers at both ends are dropped: three entries are all that is counted below.
  mode->add_valets({nullptr, b, a, c, nullptr});
  // Sorted stably: C (0), B (7), A (7); numbered past the largest key so far
  // (0): C 1, B 7, A 8; then renumbered into the party order.
  EXPECT_EQ(walk(), (std::vector<std::pair<int32_t, uint32_t>>{{kA, 8}, {kB, 9}, {kC, 10}}));
  expect_consistent();
  mode->add_valets({nullptr});
  EXPECT_EQ(mode->valet_order.size(), 3u);
  EXPECT_EQ(mode->registry_depth, 0);
}

TEST_F(ValetRegistryTest, OnlyTheOutermostWalkErasesEndedValets) {
  data::party_for_write() = {kA, kB, kC};
  valet_ptr a = make_valet(kA, 1), b = make_valet(kB, 2), c = make_valet(kC, 3);
  mode->add_valets({a, b, c});
  // This was the last owner, so the valet ends here, while its entry under number 2 stays behind
  // with an expired reference.
  b.reset();
  mode->renumber_valets();
  EXPECT_EQ(mode->valet_order.size(), 3u) << "an ordered registry is not rebuilt";
  EXPECT_EQ(mode->first_in_chain(false), a);
  EXPECT_EQ(mode->next_in_chain(*a, false), c) << "chain walks skip it";
  EXPECT_EQ(mode->valet_order.size(), 3u) << "and leave it";

  std::vector<int32_t> outer, inner;
  size_t entries_inside = 0;
  // The callback starts a second walk while this one stands at A. Erasing entry 2 there would
  // change the map under the outer walk, so the inner one only skips it: 3 entries inside, 2 once
  // the outer walk has passed.
  mode->for_each_valet([&](const valet_ptr& v) {
    outer.push_back(v->valet_id);
    if (v == a) {
      mode->for_each_valet([&](const valet_ptr& w) { inner.push_back(w->valet_id); });
      entries_inside = mode->valet_order.size();
    }
  });
  EXPECT_EQ(outer, (std::vector<int32_t>{kA, kC}));
  EXPECT_EQ(inner, (std::vector<int32_t>{kA, kC}));
  EXPECT_EQ(entries_inside, 2u + 1u) << "the nested walk left the ended entry";
  EXPECT_EQ(mode->valet_order.size(), 2u) << "the outer walk erased it";
  EXPECT_EQ(mode->registry_depth, 0);
}

TEST_F(ValetRegistryTest, AWalkWhoseCallbackEndsValetsNeverTouchesThemAfterwards) {
  std::vector<valet_ptr> owned = {make_valet(kA, 1), make_valet(kB, 2), make_valet(kC, 3)};
  for (const valet_ptr& v : owned) mode->add_valet(v);
  std::vector<int32_t> seen;
  // The reference v has to point at a pointer held by the walk, not at an element of owned, or
  // clearing the vector would leave it dangling for the hp() call.
  mode->for_each_valet([&](const valet_ptr& v) {
    seen.push_back(v->valet_id);
    owned.clear();  // every valet ends but the one handed on, which the walk holds
    EXPECT_GE(v->hp(), 1.0);
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{kA}));
  EXPECT_EQ(mode->valet_order.size(), 1u) << "B and C erased as passed; A ended once the walk let go of it";
  EXPECT_TRUE(mode->valet_order.begin()->second.expired());
  // A callback that renumbers or adds while walking: the walk goes on after
  // the number it last handed on.
  owned = {make_valet(kA, 1), make_valet(kB, 2)};
  mode->add_valet(owned[0]);
  mode->add_valet(owned[1]);
  // Its number 9 lies beyond 1, where the walk stands when this valet is added, so the same walk
  // still gets to it.
  valet_ptr late = make_valet(kC, 9);
  seen.clear();
  mode->for_each_valet([&](const valet_ptr& v) {
    seen.push_back(v->valet_id);
    if (v == owned[0]) mode->add_valet(late);
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{kA, kB, kC}));
}

TEST_F(ValetRegistryTest, ChainQueriesWalkFromTheValetsOwnEntry) {
  const auto player =
      unit_test_support::make_test_unit(mode.get(), mode->object_counter.get(), {}, unit::type_word::kPlayer);
  mode->units[player->id()] = player;
  valet_ptr a = make_valet(kA, 1), b = make_valet(kB, 2), c = make_valet(kC, 3);
  mode->add_valets({a, b, c});
  b->set_hp(0.0, false);
  const std::shared_ptr<unit::unit_t> none;
  // The queries run while this array is filled, so they see B dead and the player alive, whatever
  // is changed further down. The last argument says whether dead valets are passed over.
  const struct {
    const char* what;
    std::shared_ptr<unit::unit_t> got, expected;
  } cases[] = {
      {"previous of C, alive", mode->previous_in_chain(*c, true, true), a},
      {"previous of C, any", mode->previous_in_chain(*c, true, false), b},
      {"previous of A: the player", mode->previous_in_chain(*a, true, true), player},
      {"next of A, alive", mode->next_in_chain(*a, true), c},
      {"next of A, any", mode->next_in_chain(*a, false), b},
      {"next of C", mode->next_in_chain(*c, false), none},
      {"first", mode->first_in_chain(true), a},
      {"the valet's previous slot", c->previous(true, true), a},
      {"the valet's next slot", a->next(true), c},
  };
  for (const auto& q : cases) EXPECT_EQ(q.got, q.expected) << q.what;

  // Half a point already counts as dead. No valet stands before A, so the answer rests on the
  // player alone, and the second argument decides whether the player needs HP.
  player->hp_value = 0.5;
  EXPECT_EQ(mode->previous_in_chain(*a, true, true), none) << "a dead player when it needs HP";
  EXPECT_EQ(mode->previous_in_chain(*a, false, true), player);
  a->set_hp(0.0, false);
  EXPECT_EQ(mode->first_in_chain(true), c);
  EXPECT_EQ(mode->first_in_chain(false), a);
  // A valet found away from its own number.
  c->order = 1;
  EXPECT_EQ(mode->previous_in_chain(*c, true, false), b);
  EXPECT_EQ(mode->registry_depth, 0);
}

TEST_F(ValetRegistryTest, ThePartyChainHoldsTheLivingNeighbours) {
  const auto player =
      unit_test_support::make_test_unit(mode.get(), mode->object_counter.get(), {}, unit::type_word::kPlayer);
  mode->units[player->id()] = player;
  valet_ptr a = make_valet(kA, 1), b = make_valet(kB, 2), c = make_valet(kC, 3);
  mode->add_valets({a, b, c});
  // Neighbours in the chain are one step apart, diagonals included: (5,5), (6,5), (7,6). C at
  // (9,9) is two steps from B, so the chain ends at B.
  player->move_to(5, 5);
  a->move_to(6, 5);
  b->move_to(7, 6);
  c->move_to(9, 9);
  const auto ids = [](const unit::has_unit_chain_t::chain_t& chain) {
    std::vector<uint32_t> out;
    for (const auto& m : chain.members) out.push_back(m->id());
    return out;
  };
  unit::has_unit_chain_t::chain_t chain = a->chain();
  EXPECT_EQ(ids(chain), (std::vector<uint32_t>{player->id(), a->id(), b->id()}));
  EXPECT_EQ(chain.index, 1);
  b->set_hp(0.0, false);
  // C now stands where B does, one step from A, and so can take the place after A.
  c->move_to(7, 6);
  chain = a->chain();
  EXPECT_EQ(ids(chain), (std::vector<uint32_t>{player->id(), a->id(), c->id()}))
      << "the dead one is passed over";
  // Without the player the chain begins at A, which puts C at index 1 of two.
  player->hp_value = 0.0;
  chain = c->chain();
  EXPECT_EQ(ids(chain), (std::vector<uint32_t>{a->id(), c->id()}));
  EXPECT_EQ(chain.index, 1);
  EXPECT_EQ(b->chain().index, -1) << "a dead valet is in no chain";
  EXPECT_TRUE(b->chain().members.empty());
}

// The one walk's answers: a stop at the first value, the default when nothing
// answers, and the depth back at its entry value on every way out.
TEST_F(ValetRegistryTest, TheWalkStopsAtTheFirstAnswerAndRestoresTheDepth) {
  data::party_for_write() = {kA, kB, kC};
  valet_ptr a = make_valet(kA, 1), b = make_valet(kB, 2), c = make_valet(kC, 3);
  mode->add_valets({a, b, c});

  std::vector<int32_t> visited;
  // A visitor that returns a value ends the walk with the first one that tests true, here B's
  // pointer. If none does, the walk returns an empty pointer or false.
  const valet_ptr found = mode->for_each_unit([&](const valet_ptr& v) {
    visited.push_back(v->valet_id);
    return v->valet_id == kB ? v : valet_ptr{};
  });
  EXPECT_EQ(found, b);
  EXPECT_EQ(visited, (std::vector<int32_t>{kA, kB})) << "c is never visited";
  EXPECT_FALSE(mode->for_each_unit([](const valet_ptr&) { return false; }));
  EXPECT_EQ(mode->registry_depth, 0);

  mode->valet_order.clear();
  int calls = 0;
  // This visitor would answer on its first call, so false together with a count of 0 shows that it
  // was not called.
  EXPECT_FALSE(mode->for_each_unit([&](const valet_ptr&) { return ++calls > 0; })) << "an empty registry";
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(mode->registry_depth, 0);
}

TEST_F(ValetRegistryTest, AThrowingVisitorLeavesTheDepthAsItFoundIt) {
  data::party_for_write() = {kA, kB};
  valet_ptr a = make_valet(kA, 1), b = make_valet(kB, 2);
  mode->add_valets({a, b});
  int32_t depth_inside = -1;
  mode->for_each_unit([&](const valet_ptr& outer) {
    if (outer != a) return;
    // The inner walk raises the depth from 1 to 2 and is left by the exception. If the depth did
    // not drop back, later walks would pass for nested ones and ended entries would stay.
    EXPECT_THROW(mode->for_each_unit([&](const valet_ptr&) -> bool {
      depth_inside = mode->registry_depth;
      throw std::runtime_error("visitor failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(mode->registry_depth, 1) << "back to the outer walk's depth";
  });
  EXPECT_EQ(depth_inside, 2);
  EXPECT_EQ(mode->registry_depth, 0);

  b.reset();
  // The throw comes at A, before the walk reaches B's ended entry, so that entry is left for the
  // next walk that runs through.
  EXPECT_THROW(mode->for_each_unit([](const valet_ptr&) { throw std::runtime_error("first"); }),
               std::runtime_error);
  EXPECT_EQ(mode->registry_depth, 0);
  mode->for_each_unit([](const valet_ptr&) {});
  EXPECT_EQ(mode->valet_order.size(), 1u) << "a later outermost walk still erases";
}

}  // namespace
}  // namespace valet_registry_test
