// The battle's party queries: which walks erase the entries of ended valets,
// the last living member, turn-order numbers, whether enemies remain, the
// boss query, the warp anchor's choice among anchor traps, the floor-start
// conditions of script value 22, and the footer and figure commands.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/unit/ltrap.h"
#include "battle/unit/valet_fixture.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "support/battle_screen_double.h"

namespace party_queries_test {

using namespace valet_test;
namespace battle = plovik::battle;
using unit_test_support::make_test_unit;
using unit_test_support::test_unit_t;

// Races for the tests' units. SetUp writes a unit record for all four, and add_unit uses kEnemy's
// record even for players and bosses, so the type word alone tells those apart.
constexpr int32_t kA = 0x101, kB = 0x102, kC = 0x103;
constexpr int32_t kEnemy = 0x201;
constexpr int32_t kAnchor = 0x40000001, kPlainTrap = 0x40000002;
// The skill id the rule hook expects. The rows FloorStartConditions builds carry this id with bit
// 0x800000 set as well.
constexpr int32_t kFloorStartSkill = 0x1000055;
// The only two conditions given a record in SetUp; another id, such as 0x30000099 below, finds
// none.
constexpr int32_t kHaste = 0x30000001, kGuard = 0x30000002;

// A trap row; sub-kind 2 (+20) makes an anchor.
data_test::record_t trap_row(int32_t id, int32_t sub_kind) {
  using L = data::unit_layout;
  data_test::record_t r(L{}, id);
  r.set(L::type, 4).set(L::weapon_mask_or_price, sub_kind);
  return r;
}

// Base fixture: tables with three valets, one enemy and two traps, plus a recording screen in
// `mode`. The helpers build objects and register them in `mode` at once, so a test can query
// straight after calling them.
class PartyQueriesTest : public ValetTest {
 protected:
  void SetUp() override {
    ValetTest::SetUp();
    using S = data::skill_layout;
    using C = data::condition_layout;
    file("btSkill", data_test::fld0({data_test::record_t(S{}, kFloorStartSkill)}));
    file("btCondition",
         data_test::fld0({data_test::record_t(C{}, kHaste), data_test::record_t(C{}, kGuard)}));
    mount_tables({valet_row(kA, 50, 50), valet_row(kB, 50, 50), valet_row(kC, 50, 50),
                  valet_row(kEnemy, 50, 50), trap_row(kAnchor, 2), trap_row(kPlainTrap, 1)},
                 {});
    auto recording = std::make_unique<test_support::battle_screen_double_t>();
    // The plain pointer must be taken before the move, which leaves `recording` empty. `mode` owns
    // the screen from then on, so `screen` is valid only as long as `mode` keeps this one.
    screen = recording.get();
    mode->screen = std::move(recording);
  }

  // Makes a unit whose class comes from `type` and registers it under its id. The HP is written
  // straight to the field, so fractions such as 0.5 can probe the limit of 1 HP.
  std::shared_ptr<test_unit_t> add_unit(uint32_t type, double hp = 100.0) {
    auto made = make_test_unit(mode.get(), mode->object_counter.get(), data::find_unit_record(kEnemy), type);
    made->hp_value = hp;
    mode->units[made->id()] = made;
    return made;
  }
  // Registers one valet per race, with order numbers counting up from 1 in list order. The tests
  // end a valet by resetting its element in the returned vector, which leaves its entry in
  // valet_order behind. A caller that drops the whole vector therefore ends them all.
  std::vector<valet_ptr> add_valets(std::initializer_list<int32_t> races) {
    std::vector<valet_ptr> made;
    uint32_t order = 1;
    for (int32_t race : races) made.push_back(make_valet(race, order++));
    mode->add_valets(made);
    return made;
  }
  // Puts a trap in `lowers` at row 3 and column `x`, so callers keep traps apart by passing
  // different columns. `code` is what the warp anchor query judges the trap by.
  std::shared_ptr<unit::ltrap_t> add_trap(int32_t race, int32_t code, int32_t x) {
    auto trap = std::make_shared<unit::ltrap_t>(unit::lower_init_t::trap_from_args(
        mode.get(), mode->object_counter.get(), data::find_unit_record(race), {x, 3}, code));
    mode->lowers.add(trap);
    return trap;
  }
  // Counts the commands of exactly this name since the screen was made. Nothing resets the
  // records, so a test that looks at a later call has to compare with an earlier count.
  size_t count_of(const std::string& name) const {
    size_t n = 0;
    for (const auto& r : screen->records) n += r.name == name;
    return n;
  }

  test_support::battle_screen_double_t* screen = nullptr;
};

// ---- Registry walks ----

TEST_F(PartyQueriesTest, OnlyAnOutermostCountingWalkErasesAnEndedValet) {
  using walk_t = std::function<void(battle::system_t::implement_t&)>;
  const struct {
    const char* name;
    walk_t walk;
  } counting[] = {
      {"count_alive_valets", [](auto& m) { m.count_alive_valets(); }},
      {"any_valet_alive", [](auto& m) { m.any_valet_alive(); }},
      {"any_valet", [](auto& m) { m.any_valet(); }},
      {"for_each_valet", [](auto& m) { m.for_each_valet([](const valet_ptr&) {}); }},
  };
  for (const auto& c : counting) {
    SCOPED_TRACE(c.name);
    // Each case adds the same three races again, so the entries left by the case before must go
    // first or the count of three would fail.
    mode->valet_order.clear();
    std::vector<valet_ptr> valets = add_valets({kA, kB, kC});
    valets[0].reset();  // the first entry ends, so even a walk that stops early meets it
    ASSERT_EQ(mode->valet_order.size(), 3u);
    // A depth above 0 marks a walk as running inside another. Erasing there would pull entries
    // from under the outer walk.
    mode->registry_depth = 1;  // as inside another walk
    c.walk(*mode);
    mode->registry_depth = 0;
    EXPECT_EQ(mode->valet_order.size(), 3u) << "a nested walk keeps the entry";
    c.walk(*mode);
    EXPECT_EQ(mode->valet_order.size(), 2u) << "the outermost walk erases what it meets";
    // The walk has to bring the depth back to 0 when it ends; otherwise later walks would count as
    // nested and keep ended entries for good.
    EXPECT_EQ(mode->registry_depth, 0);
  }
  // Counting from inside a walk's callback: the count skips the ended
  // valet ahead and leaves it; the outer walk then erases it.
  mode->valet_order.clear();
  std::vector<valet_ptr> valets = add_valets({kA, kB, kC});
  valets[2].reset();
  int32_t counted = 0;
  size_t inside = 0;
  // The count runs once, from the first valet's callback, while the ended third entry is still
  // ahead. It returns 2 and leaves all 3 entries; the outer walk then reaches the third entry and
  // erases it, leaving 2.
  mode->for_each_valet([&](const valet_ptr& v) {
    if (v != valets[0]) return;
    counted = mode->count_alive_valets();
    inside = mode->valet_order.size();
  });
  EXPECT_EQ(counted, 2);
  EXPECT_EQ(inside, 3u);
  EXPECT_EQ(mode->valet_order.size(), 2u);
}

TEST_F(PartyQueriesTest, ChainWalksAndLookupsNeverErase) {
  std::vector<valet_ptr> valets = add_valets({kA, kB, kC});
  valets[2].reset();
  const valet_ptr none;
  EXPECT_EQ(mode->last_alive_valet(), valets[1]) << "the ended last entry is passed over";
  EXPECT_EQ(mode->first_in_chain(false), valets[0]);
  // After the second valet only the ended entry follows, so the chain ends with null instead of
  // handing out an expired reference.
  EXPECT_EQ(mode->next_in_chain(*valets[1], false), none);
  EXPECT_FALSE(mode->valet_alive(kC, false)) << "its reference expired";
  EXPECT_EQ(mode->valet_by_race(kC, false), none);
  EXPECT_EQ(mode->valet_order.size(), 3u);
  // The same list under a counting walk: the entry drops out now, which shows that the queries
  // above met it and left it in place.
  EXPECT_EQ(mode->count_alive_valets(), 2);
  EXPECT_EQ(mode->valet_order.size(), 2u);
}

TEST_F(PartyQueriesTest, ValetLookupsByRace) {
  std::vector<valet_ptr> valets = add_valets({kA, kB});
  // Setting HP to 0 keeps the valet object and its entry, unlike resetting the pointer. The valet
  // is dead but still registered, and the lookups must tell these two states apart.
  valets[1]->set_hp(0.0, false);
  const valet_ptr none;
  // The second argument asks for a living valet. With false, being registered is enough.
  EXPECT_TRUE(mode->valet_alive(kA, true));
  EXPECT_FALSE(mode->valet_alive(kB, true));
  EXPECT_TRUE(mode->valet_alive(kB, false)) << "present, though at 0 HP";
  EXPECT_FALSE(mode->valet_alive(kC, false)) << "never registered";
  EXPECT_EQ(mode->valet_by_race(kB, true), none);
  EXPECT_EQ(mode->valet_by_race(kB, false), valets[1]);
  EXPECT_EQ(mode->count_alive_valets(), 1);
  EXPECT_TRUE(mode->any_valet_alive());
  valets[0]->set_hp(0.0, false);
  EXPECT_FALSE(mode->any_valet_alive());
  EXPECT_TRUE(mode->any_valet());
}

TEST_F(PartyQueriesTest, TheLastAliveMember) {
  const struct {
    const char* what;
    std::vector<double> valet_hp;  // in turn order
    double player_hp;              // below 0: no player
    int expected;                  // a valet's index, -1 the player, -2 none
  } cases[] = {
      {"all valets at 0 HP: the player", {0.0, 0.0}, 100.0, -1},
      {"two alive: the later in turn order", {30.0, 30.0}, 100.0, 1},
      {"the later one dead", {30.0, 0.0}, 100.0, 0},
      {"nobody alive", {0.0}, 0.5, -2},
      {"no valets and no player", {}, -1.0, -2},
  };
  // Valets go before the player: with both valets at 30 HP the answer is index 1, though the
  // player has 100. The player is the answer only when no valet is alive, and then needs at least
  // 1 HP, so 0.5 gives none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Valets, units and the player reference are kept separately, so all three are cleared to stop
    // one case's party from answering for the next.
    mode->valet_order.clear();
    mode->units.clear();
    mode->player_ref.reset();
    std::shared_ptr<test_unit_t> player;
    if (c.player_hp >= 0.0) player = add_unit(unit::type_word::kPlayer, c.player_hp);
    const int32_t races[] = {kA, kB};
    std::vector<valet_ptr> valets;
    for (size_t n = 0; n < c.valet_hp.size(); ++n) {
      valets.push_back(make_valet(races[n], static_cast<uint32_t>(n + 1)));
      valets.back()->set_hp(c.valet_hp[n], false);
    }
    mode->add_valets(valets);
    // Stays null for -2, which stands for no living member.
    std::shared_ptr<unit::unit_t> expected;
    if (c.expected >= 0) expected = valets[static_cast<size_t>(c.expected)];
    if (c.expected == -1) expected = player;
    EXPECT_EQ(mode->last_alive_member(), expected);
  }
}

TEST_F(PartyQueriesTest, TurnOrderAndTheUnitBefore) {
  const auto player = add_unit(unit::type_word::kPlayer);
  const auto enemy = add_unit(unit::type_word::kOrdinary);
  std::vector<valet_ptr> valets = add_valets({kA, kB});
  const valet_ptr stray = make_valet(kC, 9);  // never registered
  // The player's number is -1 whatever fallback is passed; a unit outside the turn order, such as
  // an enemy, gets the fallback itself.
  EXPECT_EQ(mode->turn_order_of(*player, 77), -1);
  EXPECT_EQ(mode->turn_order_of(*enemy, 77), 77);
  EXPECT_EQ(mode->turn_order_of(*valets[1], 77), static_cast<int32_t>(valets[1]->order));
  EXPECT_EQ(mode->turn_order_of(*stray, 77), 77) << "a valet never registered takes the fallback";

  // Going back, the second valet leads to the first and the first to the player, where the line
  // ends. Enemies are not part of it.
  EXPECT_EQ(mode->previous_of_unit(*valets[1]), valets[0]);
  EXPECT_EQ(mode->previous_of_unit(*valets[0]), player);
  EXPECT_EQ(mode->previous_of_unit(*enemy), nullptr);
  EXPECT_EQ(mode->previous_of_unit(*player), nullptr);
}

// ---- Enemies and the boss ----

TEST_F(PartyQueriesTest, EnemiesRemainOnTheFirstTurnEvenWithNone) {
  // On turn 1 the answer is true although no unit exists yet; from turn 2 it depends on the units
  // present.
  mode->turn = 1;
  EXPECT_TRUE(mode->enemies_remain());
  EXPECT_TRUE(mode->is_stay_enemy());
  mode->turn = 2;
  EXPECT_FALSE(mode->enemies_remain());
  add_unit(unit::type_word::kPlayer);
  EXPECT_FALSE(mode->enemies_remain()) << "the party is no enemy";
  const auto enemy = add_unit(unit::type_word::kOrdinary, 0.5);
  EXPECT_FALSE(mode->enemies_remain()) << "below 1 HP";
  enemy->hp_value = 1.0;
  EXPECT_TRUE(mode->enemies_remain());
}

TEST_F(PartyQueriesTest, TheBossQueryReadsTheLatestResultFirst) {
  // The result section is global, so it is emptied first. With an empty result the units on the
  // floor decide.
  data::result_section().for_write() = {};
  EXPECT_FALSE(mode->is_boss_alive());
  const auto boss = add_unit(unit::type_word::kBoss, 0.5);
  EXPECT_FALSE(mode->is_boss_alive()) << "below 1 HP";
  boss->hp_value = 1.0;
  EXPECT_TRUE(mode->is_boss_alive());
  // The boss still has 1 HP here, yet the answer is false, so the stored result is read before the
  // units. Below, the marker gives true although the boss is at 0 HP.
  data::result_section().for_write() = {4, static_cast<int32_t>(0x80000001u), 0, false};
  EXPECT_FALSE(mode->is_boss_alive()) << "the result's boss flag answers";
  data::result_section().for_write().marker = true;
  boss->hp_value = 0.0;
  EXPECT_TRUE(mode->is_boss_alive());
  // Emptied again because the section outlives this test and would answer for later ones.
  data::result_section().for_write() = {};
}

// ---- The warp anchor ----

TEST_F(PartyQueriesTest, TheWarpAnchorAmongAnchorTraps) {
  // The codes have the top bit set and do not fit a positive int32_t, so they are written unsigned
  // and cast; as int32_t they are negative.
  constexpr int32_t kNext = static_cast<int32_t>(0x80000001u), kSkip = static_cast<int32_t>(0x80000002u);
  constexpr int32_t kExit2 = static_cast<int32_t>(0x80000005u), kExit = static_cast<int32_t>(0x80000003u);
  struct trap_t {
    int32_t race, code;
  };
  // A skip beats a next in either order, while an exit takes the place of an earlier next and
  // stops the walk. For next, exit, skip the next at 0 is taken, the exit at 1 replaces it, and
  // the skip at 2 is not reached, so index 1 is chosen.
  const struct {
    const char* what;
    std::vector<trap_t> traps;  // in `lowers` order
    int chosen;                 // index, -1 none
  } cases[] = {
      {"next first, skip later: skip", {{kAnchor, kNext}, {kAnchor, kSkip}}, 1},
      {"skip first, next later: still skip", {{kAnchor, kSkip}, {kAnchor, kNext}}, 0},
      {"an exit before them wins", {{kAnchor, kExit2}, {kAnchor, kNext}, {kAnchor, kSkip}}, 0},
      {"an exit after a next ends the walk", {{kAnchor, kNext}, {kAnchor, kExit}, {kAnchor, kSkip}}, 1},
      {"the last next counts", {{kAnchor, kNext}, {kAnchor, kNext}}, 1},
      {"other sub-kinds and codes are skipped", {{kPlainTrap, kExit}, {kAnchor, 7}}, -1},
      {"no traps", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh index for each case; otherwise the traps of earlier cases would be walked too.
    mode->lowers = battle::cell_index_t{};
    std::vector<std::shared_ptr<unit::ltrap_t>> traps;
    int32_t x = 1;
    for (const trap_t& t : c.traps) traps.push_back(add_trap(t.race, t.code, x++));
    const battle::warp_anchor_t found = mode->warp_anchor();
    if (c.chosen < 0) {
      EXPECT_EQ(found.object, nullptr);
      // What a query without a match returns: no object, state -1 and code 0. A match sets state 4
      // and takes the trap's own code.
      EXPECT_EQ(found.state, -1);
      EXPECT_EQ(found.code, 0);
    } else {
      const auto& trap = traps[static_cast<size_t>(c.chosen)];
      EXPECT_EQ(found.object, trap);
      EXPECT_EQ(found.state, 4);
      EXPECT_EQ(found.code, trap->no);
    }
  }
  // A request's value and flag are kept; a request that already holds skip
  // lets no next anchor count.
  mode->lowers = battle::cell_index_t{};
  add_trap(kAnchor, kNext, 1);
  const battle::warp_anchor_t found = mode->find_warp_anchor({nullptr, 2, kSkip, 42, true});
  // The request comes back unchanged, with state 2 and not 4, because the next trap could not
  // replace the skip it already held.
  EXPECT_EQ(found.object, nullptr);
  EXPECT_EQ(found.state, 2);
  EXPECT_EQ(found.code, kSkip);
  EXPECT_EQ(found.value, 42);
  EXPECT_TRUE(found.flag);
}

// ---- Floor-start conditions ----

class FloorStartConditions : public PartyQueriesTest {
 protected:
  void SetUp() override {
    PartyQueriesTest::SetUp();
    // The rules table is reached by reference and both hooks below capture `this`, so they may run
    // only while this fixture exists.
    auto& rules = battle::rules_table();
    // Effect code, condition (first parameter) and the three amounts after it.
    const int32_t rows[][5] = {
        {4, kHaste, 5, 6, 7},
        {3, kGuard, 1, 1, 1},      // no condition grant
        {4, 0x30000099, 1, 1, 1},  // no condition record
        {4, kGuard, 8, 9, 10},
    };
    // The first number becomes the row's type and the other four its parameters 0 to 3. The first
    // row thus has type 4, kHaste as parameter 0 and the amounts 5, 6 and 7 as parameters 1 to 3.
    for (const auto& r : rows) {
      data_test::record_t& made = rows_.emplace_back(data::skill_layout{}, kFloorStartSkill | 0x800000);
      made.set(data::skill_layout::type, r[0]);
      for (int n = 0; n < 4; ++n) made.set(data::skill_layout::int_param, r[n + 1], static_cast<size_t>(n));
    }
    // Returns all four rows unfiltered, so passing over the wrong type and the condition without a
    // record is left to the code under test. The views point into the bytes of `rows_`, which must
    // therefore outlive them.
    rules.skill_rows = [this](const data::skill_record_t& skill) {
      EXPECT_EQ(skill.id(), kFloorStartSkill);
      std::vector<data::skill_record_t> views;
      for (const data_test::record_t& r : rows_)
        views.emplace_back(reinterpret_cast<const uint8_t*>(r.bytes().data()));
      return views;
    };
    // Only notes the call and reports success; the unit itself is not changed.
    rules.apply_condition = [this](unit::unit_t& unit, const data::condition_record_t& condition,
                                   int32_t amount) {
      applied.push_back({unit.id(), condition.id(), amount});
      return true;
    };
  }
  struct applied_t {
    uint32_t unit;
    int32_t condition, amount;
    bool operator==(const applied_t&) const = default;
  };
  std::vector<applied_t> applied;
  // A deque, since adding a row at the end leaves references to the earlier ones valid.
  std::deque<data_test::record_t> rows_;
};

TEST_F(FloorStartConditions, ScriptValue22AppliesThemToThePlayerOnce) {
  const auto player = add_unit(unit::type_word::kPlayer);
  player->has_own = false;
  std::vector<valet_ptr> valets = add_valets({kA});
  data::set_ivalue(data::kForceMonsterFloor, 1);

  mode->refresh_party_conditions(nullptr, {});
  const uint32_t id = player->id();
  // Of the four rows the two in the middle drop out. The player takes the first amount of the
  // others, 5 and 8, in row order.
  EXPECT_EQ(applied, (std::vector<applied_t>{{id, kHaste, 5}, {id, kGuard, 8}})) << "the valet takes none";
  // The call sets the value to -1, which is what makes the conditions apply only once.
  EXPECT_EQ(data::get_ivalue(data::kForceMonsterFloor), -1);
  ASSERT_NE(screen->find("set_conditions"), nullptr);
  // rfind with position 0 tests for a prefix: the command's arguments must begin with the player's
  // id.
  EXPECT_EQ(screen->find("set_conditions")->arguments.rfind(std::to_string(id), 0), 0u)
      << screen->find("set_conditions")->arguments;

  // The notes are cleared and the commands counted so far are kept, so the second call can be
  // judged by itself.
  applied.clear();
  const size_t shown = count_of("set_conditions");
  // Set to true beforehand so that finding it false afterwards proves the call wrote the status.
  data::status().bytes.present = true;
  mode->refresh_party_conditions(nullptr, {});
  EXPECT_TRUE(applied.empty()) << "-1 skips them";
  EXPECT_EQ(count_of("set_conditions"), shown) << "nothing changed, nothing shown";
  EXPECT_FALSE(data::status().bytes.present) << "the status is written anew";
}

// The amounts come from the first row, 5, 6 and 7. The boss case also carries the ordinary bit and
// still takes 7, so the boss bit has to win over it.
TEST_F(FloorStartConditions, EachClassTakesItsAmount) {
  const struct {
    uint32_t type;
    int32_t amount;
  } cases[] = {
      {unit::type_word::kPlayer, 5},
      {unit::type_word::kOrdinary, 6},
      {unit::type_word::kOrdinary | unit::type_word::kBoss, 7},
  };
  const auto node = screen->tail_b();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    applied.clear();
    // Set again for each case, so that none depends on what the call before left in the variable.
    data::set_ivalue(data::kForceMonsterFloor, 3);
    const auto target = add_unit(c.type);
    mode->refresh_conditions(*target, node, true);
    ASSERT_FALSE(applied.empty());
    EXPECT_EQ(applied.front().amount, c.amount);
  }
  applied.clear();
  data::set_ivalue(data::kForceMonsterFloor, 3);
  // The last argument marks the floor start. With false nothing is applied and the script value
  // stays at 3, still waiting for a floor start.
  mode->refresh_conditions(*add_unit(unit::type_word::kPlayer), node, false);
  EXPECT_TRUE(applied.empty()) << "only the floor start applies them";
  EXPECT_EQ(data::get_ivalue(data::kForceMonsterFloor), 3);
}

// ---- Screen helpers ----

TEST_F(PartyQueriesTest, TheFooterFollowsTheEntrysNode) {
  const auto enemy = add_unit(unit::type_word::kOrdinary, 12.0);
  battle::entry_t entry{enemy, screen->tail_b()};
  // Kept for comparison, because refresh_footer replaces the node inside the entry it is given.
  const auto before = entry.node;
  mode->refresh_footer(entry);
  ASSERT_NE(screen->find("footer_update"), nullptr);
  EXPECT_NE(entry.node, before) << "the footer update is the new node";

  // An entry without a node sends no command, so the count stays at the 1 from the call above and
  // the node stays null.
  battle::entry_t no_node{enemy, nullptr};
  mode->refresh_footer(no_node);
  EXPECT_EQ(count_of("footer_update"), 1u);
  EXPECT_EQ(no_node.node, nullptr);

  mode->show_unit_after(*enemy, {});
  const auto* shown = screen->find("show_actor");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->queue, 'b') << "started on the second queue";
}

}  // namespace party_queries_test
