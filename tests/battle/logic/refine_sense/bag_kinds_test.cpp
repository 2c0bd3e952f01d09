// Refining the first worn piece of a type (capped, a lowering kept quiet),
// appending to every worn weapon, and burning one burnable piece of the bag
// with the row's chance while the last piece of the item in use is spared.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/refine_sense/refine_sense_fixture.h"
#include "data/passive_set.h"

namespace bag_kinds_test {

using namespace refine_sense_fixture;

// A wearer other than the player.
constexpr int32_t kOtherWearer = battle_fixture::race_of_size(2);

std::vector<int32_t> levels() {
  std::vector<int32_t> out;
  for (const data::item_t& item : data::bag()) out.push_back(item.level());
  return out;
}

std::vector<int32_t> counts() {
  std::vector<int32_t> out;
  for (const data::item_t& item : data::bag()) out.push_back(item.count());
  return out;
}

// ---- Refining ----

TEST_F(SenseTest, RefiningRaisesTheFirstWornPieceOfTheTypeUpToTheCap) {
  struct case_t {
    const char* what;
    int32_t type;
    int32_t added;
    bool done;
    std::vector<int32_t> levels_after;
    std::vector<line_t> lines;
    bool invalidated;
  };
  // An unworn blade and one worn by someone else come first; the player's
  // blade is the third entry, the player's mail the fourth.
  const case_t cases[] = {
      {"97 + 5 stops at 99", 7, 5, true, {97, 97, 99, 97}, {{4, "Blade +99 gains 2"}}, true},
      {"a lowering is quiet", 7, -3, true, {97, 97, 94, 97}, {}, true},
      {"no change, no report", 7, 0, true, {97, 97, 97, 97}, {}, false},
      {"the protector type", 8, 1, true, {97, 97, 97, 98}, {{4, "Mail +98 gains 1"}}, true},
      {"no worn piece of the type", 9, 1, false, {97, 97, 97, 97}, {}, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag({{kBlade, kWorn, 0},
              {kBlade, kWorn, kOtherWearer},
              {kBlade, kWorn, kPlayerRace},
              {kMail, kWorn, kPlayerRace}});
    for (data::item_t& item : data::bag_for_write()) item.set_level(97);
    const int32_t generation = data::passive_generation();
    EXPECT_EQ(run(row(14).param(0, c.added).param(1, c.type)), c.done);
    EXPECT_EQ(levels(), c.levels_after);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(data::passive_generation() != generation, c.invalidated);
  }
}

TEST_F(SenseTest, RefiningNeverWrapsPastTheLargestLevel) {
  fill_bag({{kBlade, kWorn, kPlayerRace}});
  data::bag_for_write()[0].set_level(2147483600);
  EXPECT_TRUE(run(row(14).param(0, 1000).param(1, 7)));
  EXPECT_EQ(levels(), std::vector<int32_t>{99});
}

// ---- Appending ----

TEST_F(SenseTest, AppendingGivesEveryWornWeaponTheProperty) {
  struct case_t {
    const char* what;
    int32_t property;
    int32_t enabled;
    std::vector<line_t> lines;
  };
  const case_t cases[] = {
      {"+36 = 0 does nothing", 3, 0, {}},
      {"a slot property", 3, 1, {{4, "Blade becomes Blade(3)"}, {4, "Axe becomes Axe(3)"}}},
      {"the seal", 41, 1, {{4, "Blade is sealed"}, {4, "Axe is sealed"}}},
      {"the special property", 19, 1, {{4, "Blade is special"}, {4, "Axe is special"}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // Two worn weapons, the worn mail and a weapon in nobody's hands.
    fill_bag({{kBlade, kWorn, kPlayerRace},
              {kMail, kWorn, kPlayerRace},
              {kAxe, kWorn, kPlayerRace},
              {kAxe, kWorn, 0}});
    const int32_t generation = data::passive_generation();
    EXPECT_TRUE(run(row(15).param(0, c.property).param(1, c.enabled)));
    const std::vector<line_t> got = lines();
    ASSERT_EQ(got.size(), c.lines.size());
    const bool changed = !c.lines.empty();
    EXPECT_EQ(data::passive_generation() != generation, changed);
    // The mail and the unworn axe never change.
    EXPECT_EQ(data::bag()[1].append_count(), 0);
    EXPECT_FALSE(data::bag()[1].is_sealed());
    EXPECT_EQ(data::bag()[3].append_count(), 0);
    EXPECT_FALSE(data::bag()[3].is_sealed());
    if (c.property == 41) {
      EXPECT_EQ(changed, data::bag()[0].is_sealed());
      EXPECT_EQ(changed, data::bag()[2].is_sealed());
    } else if (c.property == 19) {
      EXPECT_TRUE(data::bag()[0].has_special());
      EXPECT_TRUE(data::bag()[2].has_special());
    } else {
      EXPECT_EQ(data::bag()[0].has_append(3), changed);
      EXPECT_EQ(data::bag()[2].has_append(3), changed);
    }
    for (const line_t& line : got) EXPECT_EQ(line.timing, 4);
  }
}

TEST_F(SenseTest, ARefusedAppendIsNotReported) {
  struct case_t {
    const char* what;
    int32_t property;
  };
  const case_t cases[] = {{"the property the slot holds", 3}, {"a second seal", 41}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag({{kBlade, kWorn, kPlayerRace}});
    ASSERT_TRUE(data::bag_for_write()[0].add_append(c.property));
    const data::item_t before = data::bag()[0];
    const int32_t generation = data::passive_generation();
    EXPECT_TRUE(run(row(15).param(0, c.property).param(1, 1)));
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(data::bag()[0], before);
    EXPECT_EQ(data::passive_generation(), generation);
  }
}

// ---- Cremation ----

// A state of the 32-bit engine whose next draw (x >> 1) / 2^31 lies in [lo, hi).
uint32_t state_drawing(double lo, double hi) {
  for (uint32_t seed = 1;; ++seed) {
    uint32_t x = seed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const double u = (x >> 1) / 2147483648.0;
    if (u >= lo && u < hi) return seed;
  }
}

// A use of the bag item `id` in `slot`.
std::unique_ptr<logic::use_t> bag_use(int32_t slot, int32_t id) {
  auto made = std::make_unique<logic::use_t>();
  made->item_id = id;
  made->bag_slot = slot;
  return made;
}

TEST_F(SenseTest, CremationPicksByCountsInIdOrder) {
  // Scroll B (one piece) stands before scroll A (three) in the bag; the pick
  // walks the ids in ascending order, so a draw below a quarter takes A.
  fill_bag({{kScrollB, 0, 1}, {kStone, 0, 5}, {kScrollA, 0, 3}});
  data::dungeon().touch().cremation_state() = state_drawing(0.0, 0.25);
  EXPECT_TRUE(run(row(18).real(0, 1.0f)));
  EXPECT_EQ(counts(), (std::vector<int32_t>{1, 5, 2}));
  EXPECT_EQ(lines(), (std::vector<line_t>{{3, "ScrollA x3 burns"}}));

  // A draw above three quarters takes B, whose last piece leaves the bag.
  data::dungeon().touch().cremation_state() = state_drawing(0.85, 1.0);
  EXPECT_TRUE(run(row(18).real(0, 1.0f)));
  EXPECT_EQ(counts(), (std::vector<int32_t>{5, 2}));
  EXPECT_EQ(lines(), (std::vector<line_t>{{3, "ScrollB burns"}}));
}

TEST_F(SenseTest, CremationSparesTheLastPieceOfTheItemInUse) {
  struct case_t {
    const char* what;
    std::vector<entry_t> bag;
    std::vector<int32_t> counts_after;
    std::vector<line_t> lines;
  };
  // The use is of scroll A in slot 0.
  const case_t cases[] = {
      {"the single used piece alone: nothing burns", {{kScrollA, 0, 1}, {kStone, 0, 2}}, {1, 2}, {}},
      {"another scroll burns instead",
       {{kScrollA, 0, 1}, {kScrollB, 0, 2}},
       {1, 1},
       {{3, "ScrollB x2 burns"}}},
      {"two pieces of the used item may burn", {{kScrollA, 0, 2}}, {1}, {{3, "ScrollA x2 burns"}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag(c.bag);
    begin(row(18).real(0, 1.0f), nullptr, {}, bag_use(0, kScrollA));
    EXPECT_TRUE(before());
    EXPECT_EQ(counts(), c.counts_after);
    EXPECT_EQ(lines(), c.lines);
  }
}

TEST_F(SenseTest, CremationNeedsThePlayerAndTheChance) {
  struct case_t {
    const char* what;
    bool by_player;
    float chance;
    uint32_t state;
    bool burns;
    bool draws;
  };
  const uint32_t low = state_drawing(0.0, 0.1);
  const uint32_t high = state_drawing(0.9, 1.0);
  const case_t cases[] = {
      {"an enemy never burns the bag", false, 1.0f, low, false, false},
      {"no chance, no draw", true, 0.0f, low, false, false},
      {"a draw under the chance burns", true, 0.5f, low, true, true},
      {"a draw over the chance does not", true, 0.5f, high, false, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag({{kScrollA, 0, 2}});
    data::dungeon().touch().cremation_state() = c.state;
    auto user = c.by_player ? std::shared_ptr<unit::unit_t>(player_) : enemy({4, 4});
    EXPECT_TRUE(run(row(18).real(0, c.chance), user));
    EXPECT_EQ(counts(), std::vector<int32_t>{c.burns ? 1 : 2});
    EXPECT_EQ(data::dungeon().touch().cremation_state() != c.state, c.draws || c.burns);
  }
}

}  // namespace bag_kinds_test
