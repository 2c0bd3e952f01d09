// Floor knowledge given for some turns or for the floor, the sight bound that
// comes with it, the hidden traps a detector shows, jamming, and the
// decisions' verdict on a detector row.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/refine_sense/refine_sense_fixture.h"

namespace knowledge_kinds_test {

using namespace refine_sense_fixture;

// Checks how detector rows give floor knowledge, how jamming rows take it away, and how the
// decisions rate a detector. Knowledge sits in two places: a permanent word, and a list of timed
// sources that each pair a number of turns with their bits; combined() gives the bits of both. The
// tests prepare that state directly, run a row, then compare both places with the orders left in
// the action. The detector's turns parameter chooses the place, this largest 32-bit value meaning
// the permanent word.
constexpr int32_t kForTheFloor = 2147483647;
// The lowest 32-bit value stands for "no change", which leaves 0 free as a real bound: a detector
// with sight 0 does lower a bound of 5 to 0.
constexpr int32_t kSightUnchanged = static_cast<int32_t>(0x80000000u);

class KnowledgeTest : public SenseTest {
 protected:
  plovik::battle::general_t& knowledge() { return *mode_->general; }
  // The sight parameter defaults to the unchanged value, so tests that are not about sight leave
  // the stored bound alone.
  static skill_row_t detector(int32_t bits, int32_t turns, int32_t sight = kSightUnchanged) {
    return row(16).param(0, bits).param(1, turns).param(2, sight);
  }
  static skill_row_t jamming(int32_t bits) { return row(67).param(0, bits); }
  // Returns one mask per marker order, in order. Comparing the whole list therefore also checks
  // that the marker was refreshed exactly once.
  std::vector<int32_t> marker_masks() const {
    std::vector<int32_t> out;
    for (const auto* order : suborders<act::update_marker_t>()) out.push_back(order->mask);
    return out;
  }
  using sources_t = std::vector<std::pair<int32_t, uint32_t>>;
  // Flattens the entries to pairs of turns and bits, so that a test can compare the whole list,
  // its order included.
  sources_t sources() {
    sources_t out;
    for (const auto& source : knowledge().sources) out.emplace_back(source.id, source.word);
    return out;
  }
};

TEST_F(KnowledgeTest, ADetectorForTheFloorLeavesTheTimedEntriesAlone) {
  knowledge().sources.push_back({3, 0x20});
  EXPECT_TRUE(run(detector(0x03, kForTheFloor)));
  EXPECT_EQ(logic::permanent_knowledge(knowledge()), 0x03u);
  EXPECT_EQ(sources(), (sources_t{{3, 0x20}}));
  // 0x23 is the permanent 0x03 together with the timed 0x20. The mask lets combined() carry
  // further bits without failing the test.
  EXPECT_EQ(knowledge().combined() & 0x23u, 0x23u);
  EXPECT_EQ(marker_masks(), std::vector<int32_t>{static_cast<int32_t>(knowledge().combined())});

  // A second identical detector is worth nothing to the decisions; one that
  // adds a bit still is.
  EXPECT_EQ(logic::detector_worth(*player_, *player_, skill(detector(0x03, kForTheFloor))), 2);
  // The turns make no difference here: 0x01 already lies within the permanent 0x03, so this timed
  // detector is rated 2 as well.
  EXPECT_EQ(logic::detector_worth(*player_, *player_, skill(detector(0x01, 5))), 2);
  // 0x07 brings 0x04 on top of the known 0x03, and one new bit is enough for a rating of 0.
  EXPECT_EQ(logic::detector_worth(*player_, *player_, skill(detector(0x07, kForTheFloor))), 0);
  // Timed knowledge never counts as known for good.
  EXPECT_EQ(logic::detector_worth(*player_, *player_, skill(detector(0x20, kForTheFloor))), 0);
}

TEST_F(KnowledgeTest, ATimedDetectorAddsAnEntryAndChoosesItsMessage) {
  struct case_t {
    const char* what;
    int32_t bits;
    std::vector<line_t> lines;
  };
  // One line at most is shown, by rank. 0x0B holds 0x01, 0x02 and 0x08 and names the map; 0x0A
  // lacks 0x01 and names the traps; 0x02 alone names the units.
  const case_t cases[] = {
      {"the map first", 0x0B, {{4, "the map is known"}}},
      {"then the traps", 0x0A, {{4, "the traps are known"}}},
      {"then the units", 0x02, {{4, "the units are known"}}},
      {"other bits say nothing", 0x30, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // Entries from the previous case would otherwise stay in the list and break the exact
    // comparison below.
    knowledge().sources.clear();
    EXPECT_TRUE(run(detector(c.bits, 4)));
    EXPECT_EQ(sources(), (sources_t{{4, static_cast<uint32_t>(c.bits)}}));
    EXPECT_EQ(logic::permanent_knowledge(knowledge()), 0u);
    EXPECT_EQ(knowledge().combined() & static_cast<uint32_t>(c.bits), static_cast<uint32_t>(c.bits));
    EXPECT_EQ(lines(), c.lines);
  }
}

TEST_F(KnowledgeTest, ANewSightBoundMakesThePlayerSightWorkedOutAgain) {
  struct case_t {
    const char* what;
    int32_t before;
    int32_t sight;
    int32_t after;
    bool reset;
  };
  const case_t cases[] = {
      {"a new value", 0, 4, 4, true},
      {"unchanged is kept", 3, kSightUnchanged, 3, false},
      {"the same value changes nothing", 4, 4, 4, false},
      {"a lower value is stored too", 5, 0, 0, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    knowledge().extra = c.before;
    // The 7 is a marker: it must be back at 0 when the bound changed and untouched when it did
    // not.
    data::status().passive_totals[0] = 7;
    // Emptied so that the count below shows only what this run added, which is the player once or
    // nothing.
    mode_->placed_units.clear();
    EXPECT_TRUE(run(detector(0x04, 2, c.sight)));
    EXPECT_EQ(knowledge().extra, c.after);
    EXPECT_EQ(data::status().passive_totals[0], c.reset ? 0 : 7);
    ASSERT_EQ(mode_->placed_units.size(), c.reset ? 1u : 0u);
    if (c.reset) {
      EXPECT_EQ(mode_->placed_units[0].lock(), player_);
    }
  }
}

TEST_F(KnowledgeTest, TheTrapBitShowsEveryHiddenTrapOnce) {
  auto shown = lay(kSpikes, {2, 2}, true);
  auto first = lay(kSpikes, {3, 3}, false);
  auto second = lay(kMist, {5, 5}, false);
  lay(kLyingScroll, {6, 6});
  EXPECT_TRUE(run(detector(0x08, 3)));
  std::vector<std::tuple<unit::unit_id_t, int, int>> lit;
  for (const auto* order : suborders<act::ignite_actor_t>())
    lit.emplace_back(order->unit, order->on, order->with_sound);
  // Both hidden objects are lit in the order they were laid, but only the first order asks for the
  // sound. The trap already shown and the scroll do not appear.
  const std::vector<std::tuple<unit::unit_id_t, int, int>> expected = {{first->id(), 1, 1},
                                                                       {second->id(), 1, 0}};
  EXPECT_EQ(lit, expected);
  // The cast relies on lay() creating an ltrap_t for trap types. The flag set here is what leaves
  // the second detector nothing to light.
  EXPECT_TRUE(std::static_pointer_cast<unit::ltrap_t>(first)->ext);
  EXPECT_TRUE(std::static_pointer_cast<unit::ltrap_t>(second)->ext);

  // Nothing is left hidden for a second detector.
  EXPECT_TRUE(run(detector(0x08, 3)));
  EXPECT_TRUE(suborders<act::ignite_actor_t>().empty());
}

TEST_F(KnowledgeTest, JammingTakesBitsFromEverySource) {
  struct case_t {
    const char* what;
    int32_t bits;
    uint32_t permanent_after;
    sources_t sources_after;
  };
  // Entries are kept in order; one left without bits goes.
  const case_t cases[] = {
      {"every bit of the middle entry", 0x02, 0x05, {{2, 0x01}, {6, 0x08}}},
      {"all bits", -1, 0x00, {}},
      {"bits nobody knows", 0x40, 0x07, {{2, 0x03}, {4, 0x02}, {6, 0x08}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    knowledge().words = {};
    knowledge().sources = {{2, 0x03}, {4, 0x02}, {6, 0x08}};
    // permanent_knowledge() returns a reference, so the word is set by assigning to the call. The
    // loop changes it, hence it is set anew for each case.
    logic::permanent_knowledge(knowledge()) = 0x07;
    EXPECT_TRUE(run(jamming(c.bits)));
    EXPECT_EQ(logic::permanent_knowledge(knowledge()), c.permanent_after);
    EXPECT_EQ(sources(), c.sources_after);
    // The marker is refreshed with the word worked out again.
    EXPECT_EQ(marker_masks(), std::vector<int32_t>{static_cast<int32_t>(knowledge().combined())});
    // For -1 the cast gives a mask of all 32 bits, so the combined word must be 0 altogether.
    EXPECT_EQ(knowledge().combined() & static_cast<uint32_t>(c.bits), 0u);
  }
}

TEST_F(KnowledgeTest, TheDetectorVerdictIsRegisteredForTheDecisions) {
  logic::register_refine_sense(plovik::battle::rules_table());
  // The table is indexed by slot, not by effect code, so code 16 goes through evaluator_slot()
  // first.
  const auto& slot = logic::evaluation_table().evaluators[static_cast<size_t>(logic::evaluator_slot(16))];
  ASSERT_TRUE(slot);
  logic::permanent_knowledge(knowledge()) = 0x01;
  // Called through the table, the verdict follows the same rule as detector_worth(): 2 when the
  // bits are already permanent, 0 when one of them is new.
  EXPECT_EQ(slot(*player_, *player_, skill(detector(0x01, kForTheFloor)), 0), 2);
  EXPECT_EQ(slot(*player_, *player_, skill(detector(0x02, kForTheFloor)), 0), 0);
}

}  // namespace knowledge_kinds_test
