// The curse kind: sealing and unsealing what a target wears (passive 107
// guards against sealing only), the one-piece unsealing with its chance and
// its preference for the user's own pieces, and the decisions' verdict.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/level_curse/level_curse_fixture.h"
#include "data/dungeon.h"

namespace curse_kind_test {

using namespace level_curse_fixture;

constexpr int32_t kCurseSkill = 0x11000082;
// Identified pieces, so that the lines name them.
constexpr uint8_t kWorn = data::kItemEquipment | data::kItemIdentified;
// The sealed bit is 0x20, the value that the expected flag lists below use for a sealed piece.
constexpr uint8_t kSealedWorn = kWorn | data::kItemSealed;

// Builds rows for the two forms of the kind. Both use effect 9; real parameter 0 decides between
// them, as a NaN for the whole target or a number for the chance on one piece.
class CurseTest : public LevelCurseTest {
 protected:
  // The whole-target form: +32 non-zero seals, 0 unseals.
  static skill_row_t whole(bool seal) {
    return aimed(kCurseSkill).effect(9).param(0, seal ? 1 : 0).real(0, kWholeForm).flag(81, 0x10);
  }
  // The one-piece form with its chance.
  static skill_row_t one_piece(float chance) {
    // Sets no direction, unlike the whole form: the one-piece form unseals.
    return aimed(kCurseSkill).effect(9).real(0, chance).flag(81, 0x10);
  }
  // The race matters as much as the side: a bag entry names its wearer by race in its third field,
  // so entries with kValetRace are this unit's pieces.
  std::shared_ptr<test_unit_t> valet(const std::vector<int32_t>& passives = {}) {
    unit_recipe_t recipe = unit_recipe_t{}.race(kValetRace).at({4, 4}).sides(0x02, 0);
    for (int32_t id : passives) recipe.passive(id);
    return put_unit(recipe);
  }
};

TEST_F(CurseTest, WholeTargetSealsOrUnsealsWhatItWears) {
  struct case_t {
    const char* what;
    bool seal;
    std::vector<int32_t> passives;
    bool hit;
    std::vector<uint8_t> sealed_after;
    std::vector<std::string> texts;
  };
  // The valet wears the blade and the mail; the ring is the player's, the
  // last blade lies unworn.
  const case_t cases[] = {
      {"sealing", true, {}, true, {0x20, 0x20, 0x00, 0x00}, {"Pip sealed"}},
      {"passive 107 keeps the seal away", true, {kSealGuard}, false, {0x00, 0x20, 0x00, 0x00}, {}},
      {"unsealing ignores passive 107",
       false,
       {kSealGuard},
       true,
       {0x00, 0x00, 0x00, 0x00},
       {"Pip unsealed"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // When sealing, the blade gains 0x20 and the mail keeps it, while the ring and the loose blade
    // stay at 0x00 because their third fields name another race or none. When unsealing, the
    // mail's 0x20 goes. Either way there is one line for the target, not one for each piece.
    fill_bag({{kBlade, kWorn, kValetRace},
              {kMail, kSealedWorn, kValetRace},
              {kRing, kWorn, kPlayerRace},
              {kBlade, kWorn, 0}});
    auto target = valet(c.passives);
    begin(whole(c.seal), target);
    // The precheck alone must agree with the full run below, since passive 107 is decided before
    // anything is applied.
    EXPECT_EQ(logic::curse_precheck(*target_, kind_->row) == logic::kCheckPassed, c.hit);
    EXPECT_EQ(apply(), c.hit);
    EXPECT_EQ(bag_flags(data::kItemSealed), c.sealed_after);
    EXPECT_EQ(texts(), c.texts);
    for (const line_t& line : lines()) EXPECT_EQ(line.timing, 4);
  }
}

TEST_F(CurseTest, FallenOrObjectTargetsAreNotCursed) {
  fill_bag({{kBlade, kWorn, kValetRace}});
  // HP of 0.5 is above zero and still counts as fallen, so a test for exactly zero would not be
  // enough.
  auto fallen = put_unit(unit_recipe_t{}.race(kValetRace).at({4, 4}).sides(0x02, 0).hp(0.5));
  begin(whole(true), fallen);
  EXPECT_FALSE(is_hit());
  // The object race's record has bit 1 of byte 70 set by the fixture; that marks the urn as an
  // object.
  auto urn = put_unit(unit_recipe_t{}.race(kObjectRace).at({4, 3}).sides(0, 1));
  begin(whole(true), urn);
  EXPECT_FALSE(is_hit());
  EXPECT_EQ(bag_flags(data::kItemSealed), std::vector<uint8_t>{0x00});
}

TEST_F(CurseTest, OnePieceTakesTheUsersOwnSealedPieceFirst) {
  // The player uses the row; two of its own pieces are sealed, and one of
  // the valet's. Whatever the pick engine's state, only the player's own come up.
  std::set<size_t> picked;
  for (uint32_t state = 1; state <= 16; ++state) {
    // Entries 1 and 3 are the only candidates: 0 is sealed but worn by the valet, and 2 is the
    // player's but open. The bag is refilled in each round because the previous one removed a
    // seal.
    fill_bag({{kMail, kSealedWorn, kValetRace},
              {kBlade, kSealedWorn, kPlayerRace},
              {kRing, kWorn, kPlayerRace},
              {kMail, kSealedWorn, kPlayerRace}});
    data::dungeon().touch().pick_state() = state * 0x9E3779B9u;
    // The target is the valet, yet the preference follows the user, which is the player here.
    begin(one_piece(1.0f), valet());
    ASSERT_TRUE(apply());
    const std::vector<uint8_t> sealed = bag_flags(data::kItemSealed);
    ASSERT_EQ(sealed[0], 0x20) << "the valet's piece stays sealed";
    ASSERT_EQ(sealed[2], 0x00);
    // With equal flags, either both seals would be gone or both would remain.
    ASSERT_NE(sealed[1], sealed[3]) << "exactly one of the player's two was unsealed";
    picked.insert(sealed[1] == 0 ? 1 : 3);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].timing, 4);
    // The line names the piece that lost its seal, so it must follow the pick: entry 1 is the
    // blade, entry 3 the mail.
    EXPECT_EQ(texts()[0], sealed[1] == 0 ? "Blade unsealed" : "Mail unsealed");
  }
  EXPECT_EQ(picked, (std::set<size_t>{1, 3})) << "the pick is not stuck on one candidate";
}

TEST_F(CurseTest, OnePieceFallsBackToAnyonesSealedPiece) {
  // The player's blade is open, so the user has no candidate of its own and the search widens to
  // the valet's mail. The ring is sealed but lacks the equipment bit.
  fill_bag({{kBlade, kWorn, kPlayerRace},
            {kMail, kSealedWorn, kValetRace},
            {kRing, data::kItemSealed | data::kItemIdentified, 0}});
  begin(one_piece(1.0f), valet());
  EXPECT_TRUE(apply());
  EXPECT_EQ(bag_flags(data::kItemSealed), (std::vector<uint8_t>{0x00, 0x00, 0x20}))
      << "an unworn sealed piece is no candidate";
  EXPECT_EQ(texts(), std::vector<std::string>{"Mail unsealed"});
}

TEST_F(CurseTest, OnePieceChanceAndEmptyBag) {
  struct case_t {
    const char* what;
    std::vector<entry_t> bag;
    float chance;
    bool hit, applied;
    std::vector<uint8_t> sealed_after;
    std::vector<std::string> texts;
  };
  const case_t cases[] = {
      {"chance 1 unseals",
       {{kBlade, kSealedWorn, kPlayerRace}},
       1.0f,
       true,
       true,
       {0x00},
       {"Blade unsealed"}},
      {"chance 0 keeps the seal",
       {{kBlade, kSealedWorn, kPlayerRace}},
       0.0f,
       false,
       false,
       {0x20},
       {"Blade holds"}},
      {"nothing sealed and worn",
       {{kBlade, kWorn, kPlayerRace}},
       1.0f,
       false,
       false,
       {0x00},
       {"nothing sealed"}},
      {"an empty bag", {}, 1.0f, false, false, {}, {"nothing sealed"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag(c.bag);
    begin(one_piece(c.chance), valet());
    // A sealed worn piece exists whenever the expected line is not "nothing sealed", including the
    // chance 0 case, where the seal holds. The emptiness test keeps texts[0] from being read on an
    // empty list.
    EXPECT_EQ(logic::bag_has_sealed_worn(), !c.texts.empty() && c.texts[0] != "nothing sealed");
    EXPECT_EQ(apply(), c.applied);
    EXPECT_EQ(bag_flags(data::kItemSealed), c.sealed_after);
    EXPECT_EQ(texts(), c.texts);
  }
}

TEST_F(CurseTest, ChanceDrawnOnceOnTheEngineOfTheTargetsRank) {
  // Rank 0 draws on the first release engine, other ranks on the second; a
  // repeated test in the same use draws nothing more.
  struct case_t {
    const char* what;
    uint8_t ally, foe;
    // Index into the dungeon's values_a, where a draw shows as a changed value.
    size_t engine;
  };
  const case_t cases[] = {
      {"a valet", 0x02, 0, 8},
      {"a foe", 0, 0x01, 9},
      {"a boss", 0, 0x03, 9},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag({{kBlade, kSealedWorn, kPlayerRace}});
    auto target = put_unit(unit_recipe_t{}.race(kValetRace).at({4, 4}).sides(c.ally, c.foe));
    // A copy, not a reference: the draw changes the values in place, and a reference would compare
    // them with themselves. It is taken before begin(), so a draw made there would show up too.
    const auto before = data::dungeon().get().values_a;
    // Each case begins a new use, so the result remembered from the previous case does not carry
    // over and a fresh draw takes place.
    begin(one_piece(0.5f), target);
    const bool first = is_hit();
    const auto after_first = data::dungeon().get().values_a;
    // The equal result alone could be luck at a chance of one half; the unchanged engine values
    // below prove that nothing was drawn.
    EXPECT_EQ(is_hit(), first);
    EXPECT_EQ(data::dungeon().get().values_a, after_first);
    // Checks both directions at once: the expected engine must have moved and each other one must
    // have stayed still.
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(before[i] != after_first[i], i == c.engine) << "engine " << i;
  }
}

TEST_F(CurseTest, WorthForTheDecisions) {
  struct case_t {
    const char* what;
    uint8_t ally;
    bool seal;
    std::vector<entry_t> bag;
    int32_t verdict;
  };
  // In the last case the valet's mail is open, but only the player's own pieces count. Its blade
  // is sealed already, so sealing costs it nothing and the verdict is 2; one open piece of its own
  // turns that to 0.
  const case_t cases[] = {
      {"a foe", 0x00, true, {}, 0},
      {"a valet", 0x02, false, {}, 2},
      {"the player, unsealing", 0x01, false, {}, 0},
      {"the player, sealing, an open piece worn", 0x01, true, {{kBlade, kWorn, kPlayerRace}}, 0},
      {"the player, sealing, all sealed",
       0x01,
       true,
       {{kBlade, kSealedWorn, kPlayerRace}, {kMail, kWorn, kValetRace}},
       2},
  };
  // Cleared before registering, so that the evaluator found below comes from this registration and
  // not from an earlier test.
  logic::evaluation_table() = {};
  logic::register_level_curse(battle::rules_table());
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    fill_bag(c.bag);
    // Without an ally side the target becomes a foe, so it is never without a side.
    auto target = put_unit(unit_recipe_t{}.at({4, 4}).sides(c.ally, c.ally ? 0 : 1));
    // Byte 81 bit 4 offers the row to the decisions.
    const data::skill_record_t row = skill(whole(c.seal).flag(81, 0x10));
    EXPECT_EQ(logic::curse_worth(*player_, *target, row), c.verdict);
    // The second route to the same verdict: the lookup by row must lead to a function that agrees
    // with the direct call above. It returns a pointer, so null is ruled out before the call.
    const logic::evaluator_t* evaluator = logic::row_evaluator(row);
    ASSERT_NE(evaluator, nullptr);
    EXPECT_EQ((*evaluator)(*player_, *target, row, 0), c.verdict);
  }
}

}  // namespace curse_kind_test
