// The appraisal kind: the whole bag identified in order, the one-item form
// with its chance and its pick, and an empty candidate list.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/logic/level_curse/level_curse_fixture.h"
#include "data/dungeon.h"

namespace appraise_kind_test {

using namespace level_curse_fixture;

constexpr int32_t kAppraiseSkill = 0x11000083;
constexpr uint8_t kKnown = data::kItemIdentified;
constexpr uint8_t kUnknown = data::kItemUnidentified;
// Masking with both bits shows that identifying sets one and clears the other: an entry left with
// both set would not equal kKnown.
constexpr uint8_t kKnownBits = data::kItemIdentified | data::kItemUnidentified;

class AppraiseTest : public LevelCurseTest {
 protected:
  // Real parameter 0 selects the form: the NaN kWholeForm means the whole bag, while a number is
  // the chance of identifying a single item.
  static skill_row_t appraisal(float chance) {
    return aimed(kAppraiseSkill).effect(36).real(0, chance).flag(81, 0x10);
  }
  // begin() uses the player as the user when none is given, so with this target the player
  // appraises for itself.
  std::shared_ptr<test_unit_t> self() { return player_; }
};

TEST_F(AppraiseTest, WholeBagIdentifiedInBagOrder) {
  // The first blade's record decides nothing (its unit flag bit 0 is clear),
  // so it counts as unknown and is settled on the way.
  fill_bag({{kBlade, 0, 1},
            {kMail, kKnown, 1},
            {kRing, kUnknown, 1},
            {kMail, kUnknown | data::kItemEquipment, 0}});
  begin(appraisal(kWholeForm), self());
  EXPECT_TRUE(apply());
  EXPECT_EQ(bag_flags(kKnownBits), (std::vector<uint8_t>{kKnown, kKnown, kKnown, kKnown}));
  // Four entries give three lines: the first mail was known already and is passed over silently.
  // The last mail's equipment bit is removed by the mask above.
  EXPECT_EQ(texts(), (std::vector<std::string>{"Blade known", "Ring known", "Mail known"}));
  for (const line_t& line : lines()) EXPECT_EQ(line.timing, 4);
}

TEST_F(AppraiseTest, WholeBagOnAFallenTargetDoesNothing) {
  fill_bag({{kRing, kUnknown, 1}});
  auto fallen = put_unit(unit_recipe_t{}.race(kValetRace).at({4, 4}).sides(0x02, 0).hp(0.0));
  begin(appraisal(kWholeForm), fallen);
  // The precheck reads the target and the row that begin() has just set up, so it can only be
  // called after it.
  EXPECT_EQ(logic::appraise_precheck(*target_, kind_->row), logic::kCheckFailed);
  // A fallen target ends without a line, unlike a failed one-item appraisal, which reports its
  // failure.
  EXPECT_FALSE(apply());
  EXPECT_EQ(bag_flags(kKnownBits), std::vector<uint8_t>{kUnknown});
  EXPECT_TRUE(lines().empty());
}

TEST_F(AppraiseTest, OneItemByChance) {
  struct case_t {
    const char* what;
    std::vector<entry_t> bag;
    float chance;
    bool applied;
    std::vector<uint8_t> known_after;
    std::vector<std::string> texts;
  };
  const case_t cases[] = {
      {"chance 1 identifies the one unknown",
       {{kMail, kKnown, 1}, {kRing, kUnknown, 1}},
       1.0f,
       true,
       {kKnown, kKnown},
       {"Ring known"}},
      {"chance 0 fails",
       {{kMail, kKnown, 1}, {kRing, kUnknown, 1}},
       0.0f,
       false,
       {kKnown, kUnknown},
       {"appraisal failed"}},
      {"nothing unknown", {{kMail, kKnown, 1}}, 1.0f, false, {kKnown}, {"nothing unknown"}},
      {"an empty bag", {}, 1.0f, false, {}, {"nothing unknown"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag(c.bag);
    begin(appraisal(c.chance), self());
    // The bag check looks at the entries, not at the chance, so it is true for the chance 0 case
    // as well. Reading texts[0] needs each case to expect at least one line.
    EXPECT_EQ(logic::bag_has_unidentified(), c.texts[0] != "nothing unknown");
    EXPECT_EQ(apply(), c.applied);
    EXPECT_EQ(bag_flags(kKnownBits), c.known_after);
    EXPECT_EQ(texts(), c.texts);
    for (const line_t& line : lines()) EXPECT_EQ(line.timing, 4);
  }
}

TEST_F(AppraiseTest, OneItemPicksAmongTheUnknown) {
  std::set<size_t> picked;
  // The seeds are fixed, so the outcome is the same on each run. The multiplier is odd, so the
  // 32-bit wrap-around keeps the sixteen states distinct and non-zero.
  for (uint32_t state = 1; state <= 16; ++state) {
    fill_bag({{kBlade, kUnknown, 1}, {kMail, kKnown, 1}, {kRing, kUnknown, 1}});
    // Has to be set before apply(), which makes the pick from this state.
    data::dungeon().touch().pick_state() = state * 0x9E3779B9u;
    begin(appraisal(1.0f), self());
    ASSERT_TRUE(apply());
    const std::vector<uint8_t> known = bag_flags(kKnownBits);
    // Equal flags would mean that both or neither had been identified.
    ASSERT_NE(known[0], known[2]) << "exactly one of the two unknown was identified";
    picked.insert(known[0] == kKnown ? 0 : 2);
  }
  // Entry 1 was known from the start and may not be picked; both others must turn up over the
  // sixteen states.
  EXPECT_EQ(picked, (std::set<size_t>{0, 2}));
}

TEST_F(AppraiseTest, AnEmptyEntryIsACandidateButStaysEmpty) {
  fill_bag({{0, 0, 0}});
  // Flags of 0 lack the identified bit, which is enough to count as unidentified even with item id
  // 0.
  EXPECT_TRUE(logic::bag_has_unidentified());
  begin(appraisal(1.0f), self());
  EXPECT_TRUE(apply());
  // The whole flag byte is compared, not the masked one, so no other bit may appear either.
  EXPECT_EQ(data::bag()[0].flags, 0) << "no identification bits on an empty entry";
}

}  // namespace appraise_kind_test
