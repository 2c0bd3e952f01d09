// The skill list of a computer-controlled unit: master grants, the attack
// skill in place of the plain attack under kind 94, and the remover pass.
#include "battle/unit/skill_list.h"

#include "unit_fixture.h"

namespace skill_list_test {

using namespace unit_fixture;
namespace unit = plovik::battle::unit;
namespace data = plovik::data;

std::vector<int32_t> skills_of(const unit::skill_list_t& list) {
  std::vector<int32_t> out;
  for (const data::master_grant_t& g : list.list) out.push_back(g.entry ? g.entry.skill() : 0);
  return out;
}

TEST_F(UnitTest, RemoversTakeOutTheFirstSkillWhenTheListHoldsTheSecond) {
  struct case_t {
    std::vector<std::pair<int32_t, int32_t>> removers;
    std::vector<int32_t> kept;
  };
  const int32_t A = kSkillA, B = kSkillB;
  const std::vector<case_t> cases = {
      {{}, {A, B}},
      {{{A, B}}, {B}},
      {{{B, A}}, {A}},
      // A is met first and goes; B's record then finds no A.
      {{{A, B}, {B, A}}, {B}},
      {{{B, A}, {A, B}}, {B}},
      {{{A, A}}, {B}},
      {{{A, 0x10000099}}, {A, B}},
      // Records of one skill are tried in table order until one finds its skill.
      {{{A, 0x10000099}, {A, B}}, {B}},
  };
  for (size_t n = 0; n < cases.size(); ++n) {
    set_removers(cases[n].removers);
    const auto u = make(kGrants);
    EXPECT_EQ(skills_of(u->skill_list()), cases[n].kept) << "case " << n;
  }
}

TEST_F(UnitTest, TheRemoverPassPassesOverEntriesWithoutAMasterEntry) {
  set_removers({{kSkillA, kSkillB}, {kSkillB, kSkillC}});
  data::master_list_t list;
  std::vector<uint8_t> a(12), b(12), c(12);
  plovik::layout::write(a.data(), data::master_entry_layout::skill, kSkillA);
  plovik::layout::write(b.data(), data::master_entry_layout::skill, kSkillB);
  plovik::layout::write(c.data(), data::master_entry_layout::skill, kSkillC);
  list.push_back({data::master_entry_t(a.data()), 1});
  list.push_back({data::master_entry_t{}, 1});
  list.push_back({data::master_entry_t(b.data()), 1});
  list.push_back({data::master_entry_t(c.data()), 1});
  unit::apply_removers(list, unit::load_remover_table());
  // A goes (B is there), the empty entry is passed over, then B goes (C is there).
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(list[0].entry);
  EXPECT_EQ(list[1].entry.skill(), kSkillC);
}

TEST_F(UnitTest, AMissingRemoverFileGivesAnEmptyTableAndALogLine) {
  remove_file("btRemover");
  mount();
  data::reset_all_tables();
  EXPECT_TRUE(unit::load_remover_table().empty());
  EXPECT_EQ(count_lines("no remover records"), 1u);
  EXPECT_TRUE(unit::load_remover_table().empty());
  EXPECT_EQ(count_lines("no remover records"), 1u) << "logged once per load";
  const auto u = make(kGrants);
  EXPECT_EQ(skills_of(u->skill_list()), (std::vector<int32_t>{kSkillA, kSkillB}));
}

TEST_F(UnitTest, Kind94PutsTheAttackSkillInThePlainAttacksPlace) {
  const auto u = make(kAttacker);
  EXPECT_EQ(skills_of(u->skill_list()), (std::vector<int32_t>{kPlainAttack, kSkillA}));
  share(*u, kAttackWith);
  const unit::skill_list_t& replaced = u->skill_list();
  EXPECT_EQ(skills_of(replaced), (std::vector<int32_t>{kAttackSkill, kSkillA}));
  EXPECT_EQ(replaced.list[0].entry.data(), replaced.substitute.data()) << "the copy is the list's";
  EXPECT_EQ(replaced.list[0].entry.end_level(), 100) << "the rest of the master entry is kept";
  EXPECT_EQ(data::find_master_record(kAttacker).entry(0).skill(), kPlainAttack) << "master data untouched";
  // Losing kind 94 rebuilds the list from the master data.
  u->shared.clear();
  EXPECT_EQ(skills_of(u->skill_list()), (std::vector<int32_t>{kPlainAttack, kSkillA}));
}

TEST_F(UnitTest, Kind94ReplacesTheFirstSkillMarkedAsTheAttackSlotOnly) {
  const auto u = make(kSlotted);
  share(*u, kAttackWith);
  EXPECT_EQ(skills_of(u->skill_list()), (std::vector<int32_t>{kSkillA, kAttackSkill, kSkillD}));
  // Kind 94 naming no skill gives skill id 0 to the slot.
  const auto v = make(kSlotted);
  share(*v, kAttackZero);
  EXPECT_EQ(skills_of(v->skill_list()), (std::vector<int32_t>{kSkillA, 0, kSkillD}));
  // Without a slot nothing is replaced.
  const auto w = make(kGrants);
  share(*w, kAttackWith);
  EXPECT_EQ(skills_of(w->skill_list()), (std::vector<int32_t>{kSkillA, kSkillB}));
}

TEST_F(UnitTest, TheReachRuleSeesTheListAndNestedCallsUseTheSecondCache) {
  int calls = 0;
  std::vector<std::vector<int32_t>> nested_lists;
  plovik::battle::rules_table().skill_list_reach = [&](const unit::skill_list_t& list, unit::unit_t& who) {
    ++calls;
    auto& npc = static_cast<test_unit_t&>(who);
    // The rule asks for the list while it is being built: no passive query,
    // no replacement, the second cache.
    if (npc.skill_list_depth == 1) nested_lists.push_back(skills_of(npc.skill_list()));
    return static_cast<int32_t>(list.list.size() * 10 + npc.skill_list_depth);
  };
  const auto u = make(kAttacker);
  share(*u, kAttackWith);
  const unit::skill_list_t& outer = u->skill_list();
  EXPECT_EQ(skills_of(outer), (std::vector<int32_t>{kAttackSkill, kSkillA}));
  EXPECT_EQ(outer.reach, 21);
  EXPECT_EQ(nested_lists, (std::vector<std::vector<int32_t>>{{kPlainAttack, kSkillA}}));
  EXPECT_TRUE(u->skill_lists[1].list);
  EXPECT_EQ(u->skill_lists[1].list->reach, 22);
  EXPECT_EQ(u->skill_list_depth, 0);
  EXPECT_EQ(calls, 2);
  u->skill_list();
  EXPECT_EQ(calls, 2) << "cached";
  u->refresh();
  EXPECT_FALSE(u->skill_lists[0].list);
  EXPECT_FALSE(u->skill_lists[1].list);
}

}  // namespace skill_list_test
