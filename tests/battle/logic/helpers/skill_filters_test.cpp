// The decisions' skill-list filters and finders over skills whose rows carry
// the flag bytes of each case, and the evaluation entries: which rows reach
// an evaluator, the shared slot of codes 31 and 56, and the player-first flag.
#include "battle/logic/helpers/skill_filters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <vector>

#include "battle/logic/helpers/evaluation_dispatch.h"
#include "data/game_id.h"
#include "support/battle_fixture.h"

namespace skill_filters_test {
namespace {

using namespace battle_fixture;
namespace logic = plovik::battle::logic;

// Sets up skills whose rows differ in a few flag bits and effect types, then checks which of them
// each filter keeps and each finder returns. The second half replaces the program's evaluation
// table with stubs, so a row's way through the gates shows as a call to the walk stub or as its
// absence. Filters may look at every row of a skill while the finders go by the first, which is
// why one skill has two rows that disagree.
constexpr int32_t kRow = plovik::data::kSkillRowBit;

// The skills of the list, each named by what its rows carry.
enum : int32_t {
  kUsable = 0x1000100,        // 80 bit 5
  kUsableBarred = 0x1000101,  // 80 bit 5, 77 bit 1
  kAttack = 0x1000102,        // 80 bit 5, type 2
  // Its first row has both bit 4 and bit 5 of byte 80 set (0x30), so it also serves the bit 4
  // finder.
  kLateAttack = 0x1000103,    // first row type 3, second row type 2
  kBit4 = 0x1000104,          // 80 bit 4
  kSpecial7 = 0x1000105,      // 80 bits 5 and 7
  kSpecial76 = 0x1000106,     // 80 bit 5, 76 bit 6
  // Has no entry in the skill table, so looking up its rows finds nothing.
  kNoRows = 0x1000107,
  kSpecialAttack = 0x1000108,  // 80 bits 5 and 7, type 2
};

class SkillFiltersTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    // Rows are stored under the skill's id with the row bit added. kLateAttack appears twice, and
    // the order of the two makes type 3 its first row and the attack a later one. In the flag
    // bytes 0x20 is bit 5, 0x10 bit 4 and 0xA0 bits 7 and 5.
    set_tables({}, {},
               {
                   skill_row_t(kUsable | kRow).flag(80, 0x20).effect(3),
                   skill_row_t(kUsableBarred | kRow).flag(80, 0x20).flag(77, 0x02).effect(3),
                   skill_row_t(kAttack | kRow).flag(80, 0x20).effect(2),
                   skill_row_t(kLateAttack | kRow).flag(80, 0x30).effect(3),
                   skill_row_t(kLateAttack | kRow).effect(2),
                   skill_row_t(kBit4 | kRow).flag(80, 0x10).effect(4),
                   skill_row_t(kSpecial7 | kRow).flag(80, 0xA0).effect(3),
                   skill_row_t(kSpecial76 | kRow).flag(80, 0x20).flag(76, 0x40).effect(3),
                   skill_row_t(kSpecialAttack | kRow).flag(80, 0xA0).effect(2),
               });
  }

  // A skill list of master entries naming the skills, in this order.
  logic::skill_list_entries_t list_of(const std::vector<int32_t>& ids) {
    // Each entry is built on a byte block that stays in entries_. The skill id fills the first
    // four bytes, where skill() reads it back, and the rest is zero.
    logic::skill_list_entries_t list;
    for (const int32_t id : ids) {
      std::array<uint8_t, plovik::data::master_entry_layout::size>& bytes = entries_.emplace_back();
      bytes.fill(0);
      std::memcpy(bytes.data(), &id, sizeof id);
      list.push_back({plovik::data::master_entry_t(bytes.data()), 1});
    }
    return list;
  }
  static std::vector<int32_t> ids_of(const logic::skill_list_entries_t& list) {
    std::vector<int32_t> ids;
    for (const auto& e : list) ids.push_back(e.entry.skill());
    return ids;
  }
  // Zero stands for nothing found; no skill in these tests has that id.
  static int32_t id_of(const std::optional<logic::skill_entry_t>& found) {
    return found ? found->entry.skill() : 0;
  }

  // A deque, because adding at its end leaves earlier blocks where they are, so pointers already
  // given to entries stay valid. A vector could move the blocks when it grows.
  std::deque<std::array<uint8_t, plovik::data::master_entry_layout::size>> entries_;
};

TEST_F(SkillFiltersTest, KeepFilters) {
  const auto all =
      list_of({kNoRows, kUsable, kUsableBarred, kAttack, kLateAttack, kBit4, kSpecial7, kSpecial76});
  // Usable needs bit 5 of byte 80 and bit 1 of byte 77 clear: kBit4 fails the first, kUsableBarred
  // the second, and kNoRows has no row to pass with. Both special kinds stay, and the list order
  // is kept.
  EXPECT_EQ(ids_of(logic::keep_usable(all)),
            (std::vector<int32_t>{kUsable, kAttack, kLateAttack, kSpecial7, kSpecial76}));
  EXPECT_EQ(ids_of(logic::keep_without_attack(all)),
            (std::vector<int32_t>{kNoRows, kUsable, kUsableBarred, kBit4, kSpecial7, kSpecial76}))
      << "an attack in any row counts; a skill without rows has none";
  EXPECT_EQ(
      ids_of(logic::keep_known(all)),
      (std::vector<int32_t>{kUsable, kUsableBarred, kAttack, kLateAttack, kBit4, kSpecial7, kSpecial76}));
  EXPECT_EQ(ids_of(logic::keep_other(all, kAttack)).size(), all.size() - 1);

  const std::set<int32_t> listed = {kUsable, kBit4};
  const std::set<int32_t> more = {kNoRows};
  EXPECT_EQ(ids_of(logic::keep_unlisted(list_of({kNoRows, kUsable, kBit4, kAttack}), listed)),
            (std::vector<int32_t>{kNoRows, kAttack}));
  // The second set is optional and adds to the first, so kNoRows now goes too.
  EXPECT_EQ(ids_of(logic::keep_unlisted(list_of({kNoRows, kUsable, kBit4, kAttack}), listed, &more)),
            (std::vector<int32_t>{kAttack}));
}

TEST_F(SkillFiltersTest, FindersReadTheFirstRow) {
  struct case_t {
    const char* what;
    std::vector<int32_t> list;
    std::optional<logic::skill_entry_t> (*find)(const logic::skill_list_entries_t&);
    int32_t expected;
  };
  // The list order decides between several matches, as when kSpecial76 is returned ahead of
  // kSpecial7. find_bit5 does not look at byte 77: it returns kUsableBarred, which keep_usable
  // drops.
  const case_t cases[] = {
      {"attack passes the special attack", {kSpecialAttack, kUsable, kAttack}, logic::find_attack, kAttack},
      {"attack in a later row is no attack", {kLateAttack}, logic::find_attack, 0},
      {"bit 4 plain", {kUsable, kSpecial7, kBit4}, logic::find_bit4, kBit4},
      {"bit 4 from a row with bits 4 and 5", {kLateAttack, kBit4}, logic::find_bit4, kLateAttack},
      {"bit 5 skips both specials",
       {kNoRows, kSpecial7, kSpecial76, kUsableBarred},
       logic::find_bit5,
       kUsableBarred},
      {"bit 5 special by bit 7", {kUsable, kSpecial7}, logic::find_bit5_special, kSpecial7},
      {"bit 5 special by byte 76", {kBit4, kSpecial76, kSpecial7}, logic::find_bit5_special, kSpecial76},
      {"nothing found", {kNoRows, kBit4}, logic::find_bit5, 0},
  };
  for (const case_t& c : cases) EXPECT_EQ(id_of(c.find(list_of(c.list))), c.expected) << c.what;
}

// ---- The evaluation entries ----

class EvaluationTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    set_tables({});
    // Tests that register the rules fill the program's table: start empty.
    saved_ = logic::evaluation_table();
    logic::evaluation_table() = {};
  }
  // Stubs in the table may refer to locals of a finished test, so the saved table goes back before
  // the next test runs.
  void TearDown() override {
    logic::evaluation_table() = saved_;
    BattleTest::TearDown();
  }
  logic::evaluation_table_t saved_;
};

TEST(EvaluatorSlots, CodesAndTheSharedSlot) {
  EXPECT_EQ(logic::evaluator_slot(2), 0);
  EXPECT_EQ(logic::evaluator_slot(31), logic::evaluator_slot(56));
  EXPECT_EQ(logic::evaluator_slot(65), static_cast<int32_t>(logic::kEvaluatorSlots) - 1);
  for (const int32_t code : {0, 1, 6, 8, 30, 57, 64, 66, -1})
    EXPECT_EQ(logic::evaluator_slot(code), -1) << code;
  // A set counts distinct slots: codes 31 and 56 add one between them, so the total matches the
  // slot count only if no other codes collide.
  std::set<int32_t> slots;
  for (const int32_t code : logic::kEvaluatedCodes) slots.insert(logic::evaluator_slot(code));
  EXPECT_EQ(slots.size(), logic::kEvaluatorSlots) << "every other code has a slot of its own";
}

TEST_F(EvaluationTest, OnlyDecisionRowsWithAFilledSlotReachTheWalk) {
  int walks = 0;
  int32_t seen_code = 0;
  auto& table = logic::evaluation_table();
  // The evaluators here only make their slots non-empty; the answer comes from the walk stub
  // below.
  table.evaluators[static_cast<size_t>(logic::evaluator_slot(31))] = [](auto&, auto&, auto, int32_t) {
    return 0;
  };
  table.evaluators[static_cast<size_t>(logic::evaluator_slot(2))] = [](auto&, auto&, auto, int32_t) {
    return 0;
  };
  table.judge_one = [&](auto&, auto&, plovik::data::skill_record_t row, auto&, auto&, auto*) {
    ++walks;
    seen_code = row.type();
    return true;
  };
  const auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  logic::judge_candidate_t candidate{user, 0};
  logic::judge_memo_t memo;

  struct case_t {
    const char* what;
    skill_row_t row;
    bool expected;
  };
  // Each failing row breaks one gate: 0x08 is bit 3 of byte 81 and not bit 4, 0x20 in byte 82 is
  // the barring bit 5, code 3 has no evaluator filled in, and code 8 has no slot at all.
  const case_t cases[] = {
      {"code 56 uses code 31's evaluator", skill_row_t(1).effect(56).flag(81, 0x10), true},
      {"byte 81 bit 4 clear", skill_row_t(2).effect(2).flag(81, 0x08), false},
      {"byte 82 bit 5 set", skill_row_t(3).effect(2).flag(81, 0x10).flag(82, 0x20), false},
      {"an empty slot", skill_row_t(4).effect(3).flag(81, 0x10), false},
      {"a code without an evaluator", skill_row_t(5).effect(8).flag(81, 0x10), false},
  };
  for (const case_t& c : cases) {
    walks = 0;
    EXPECT_EQ(logic::judge_row_one(*user, candidate, skill(c.row), memo, nullptr), c.expected) << c.what;
    EXPECT_EQ(walks, c.expected ? 1 : 0) << c.what;
  }
  // Only the first case reached the walk, and it received the row with its own code, not the 31
  // whose evaluator it shares.
  EXPECT_EQ(seen_code, 56);

  // The row would pass each gate, so the false comes from the missing walk alone.
  table.judge_one = nullptr;
  EXPECT_FALSE(
      logic::judge_row_one(*user, candidate, skill(skill_row_t(6).effect(2).flag(81, 0x10)), memo, nullptr))
      << "no walk yet";
}

TEST_F(EvaluationTest, PlayerFirstOnlyForAStealingBoss) {
  auto& table = logic::evaluation_table();
  // Both codes need a filled slot, or their rows would stop before the walk and leave no flag to
  // compare.
  for (const int32_t code : {2, 37})
    table.evaluators[static_cast<size_t>(logic::evaluator_slot(code))] = [](auto&, auto&, auto, int32_t) {
      return 0;
    };
  std::vector<bool> flags;
  table.judge_facings = [&](auto&, auto&, auto, auto&, auto&, auto*, bool player_first) {
    flags.push_back(player_first);
    return false;
  };
  const auto boss = put_unit(unit_recipe_t{}.sides(0, 0x03).at({1, 1}));
  const auto plain = put_unit(unit_recipe_t{}.sides(0, 0x01).at({2, 1}));
  std::vector<logic::facing_entry_t> entries;
  logic::judge_memo_t memo;
  logic::judge_row_facings(*boss, entries, skill(skill_row_t(1).effect(37).flag(81, 0x10)), memo, nullptr);
  logic::judge_row_facings(*plain, entries, skill(skill_row_t(2).effect(37).flag(81, 0x10)), memo, nullptr);
  logic::judge_row_facings(*boss, entries, skill(skill_row_t(3).effect(2).flag(81, 0x10)), memo, nullptr);
  // The flag needs both conditions: the boss with code 37 gets it, while a plain unit with code 37
  // and the boss with code 2 do not.
  EXPECT_EQ(flags, (std::vector<bool>{true, false, false}));
}

}  // namespace
}  // namespace skill_filters_test
