// The battle's game-state interface on the scene fixture: the fallbacks
// without a player, the points, skill use at once or through the turn, the
// devil skills, the facing arrow, the party change, and the camp's link to
// the running floor.
#include "battle/io/battle_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/camp_link.h"
#include "battle/io/facing_arrow.h"
#include "battle/io/io_link.h"
#include "battle/rules/use.h"
#include "battle/scene/scene_fixture.h"
#include "battle/unit/player_points.h"
#include "battle/unit/valet_generation.h"
#include "battle/unit/valet_unit.h"
#include "data/data_io.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "stratum/grid/grid_size.h"
#include "support/battle_texts.h"

namespace battle_io_test {

using namespace scene_fixture;
namespace camp = plovik::camp;

// A skill record written by the test: +83 byte, +6 devil cost, type, +32 and +52.
struct skill_bytes_t {
  // The record is built on the skill layout with the given id. Tests then set single fields on
  // `record` before they ask for a view.
  explicit skill_bytes_t(int32_t id) : record(data::skill_layout{}, id) {}
  // The view is made from a pointer into this object's own bytes, so the holder must outlive it.
  // That is why each test keeps its `skill_bytes_t` as a named local and doesn't build one inside
  // the call.
  data::skill_record_t view() const {
    return data::skill_record_t(reinterpret_cast<const uint8_t*>(record.bytes().data()));
  }
  data_test::record_t record;
};

// Fixture for the battle interface tests. The rules table, the party, the stored valets and the
// battle holder are shared by the whole process, so every test starts from cleared data and puts
// the table back at its end. Tests can therefore replace single rules freely.
class BattleIoTest : public SceneTest {
 protected:
  // The base set-up runs first, so the copy of the rules table holds whatever the scene fixture
  // left in it. Saving earlier would make the restore bring back an older table.
  void SetUp() override {
    SceneTest::SetUp();
    saved_rules_ = battle::rules_table();
    clean_state();
  }
  // This undoes `SetUp` in reverse: the link and the holder let go of the battle and the rules are
  // put back while the scene still exists, and the base fixture is torn down last.
  void TearDown() override {
    clean_state();
    battle::install_camp_link(nullptr);
    battle::battle_holder.reset();
    battle::rules_table() = saved_rules_;
    SceneTest::TearDown();
  }
  // Called on both sides of a test, so neither a leftover party nor the solo floor flag set by one
  // test reaches the next.
  static void clean_state() {
    data::party_for_write().clear();
    data::valet_section().for_write().clear();
    data::set_dung2(nullptr);
    data::floor_context().floor_flag = false;
  }

  // Every call builds a new interface over the same mode and whichever controller exists at that
  // moment. What has to last from one `io()` call to the next must therefore live in the mode or
  // in the global data, not in the interface.
  battle::io_t io() { return battle::io_t(*mode_, controller().get()); }

  // A valet of that race on the floor at the cell, registered in the turn order.
  std::shared_ptr<battle::unit::valet_unit_t> put_valet(int32_t race, grid_point_t at, uint32_t order) {
    battle::unit::unit_init_t init = battle::unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), data::find_unit_record(race), at.x, at.y, 4,
        battle::unit::type_word::kValet, {1u, 2u, 3u, 4u});
    // The order has to be in the init data before the unit is constructed from it. The party
    // change test later watches this number move from 1 to 0.
    init.valet_order = order;
    auto made = std::make_shared<battle::unit::valet_unit_t>(init);
    // The valet goes into the unit map under its id and is also handed to `add_valet`. The party
    // change tests look at both sides, through `units.count` and `valet_alive`.
    mode_->units[made->id()] = made;
    mode_->add_valet(made);
    return made;
  }
  // Stores a valet as owned without placing a unit on the floor. The map key and `unit_id` are the
  // same id, so a lookup by either finds the same valet.
  static void own_valet(int32_t id, int32_t level) {
    data::valet_t record;
    record.level = level;
    record.unit_id = id;
    data::valet_section().for_write()[id] = record;
  }

  // Full copy of the rules table taken in `SetUp`. `TearDown` writes it back, which also drops the
  // lambdas that refer to a finished test's locals.
  battle::rules_table_t saved_rules_;
};

// ---- The slots the battle inherits ----

TEST_F(BattleIoTest, InheritedSlotsAnswerAsTheCampsInterface) {
  data::reset_variables();
  data::set_ivalue(data::kActivePlayer, kPlayerRace);
  battle::io_t slots = io();
  // An interface made from the stored data alone serves as the reference: the inherited slots must
  // give the same answers with a battle around them.
  const std::shared_ptr<data::io_t> outside = data::make_data_io();
  EXPECT_EQ(slots.active_player(), outside->active_player());
  camp::level_info_t ours, theirs;
  slots.player_level_info(ours);
  outside->player_level_info(theirs);
  EXPECT_EQ(ours.unit_id, theirs.unit_id);
  EXPECT_EQ(ours.level, theirs.level);
  EXPECT_EQ(ours.remaining, theirs.remaining);

  // The camp's status body reads the stats through the battle's slots: the
  // player unit's base stats and passive bonus.
  camp::status_display_t status;
  slots.player_status(status, nullptr, 0, 0);
  const auto& base = player_->base_stats();
  const auto bonus = player_->passive_stat_bonus(base);
  // Base and bonus are added before the cast cuts the fraction. With parts of 3.6 and 0.6 the sum
  // 4.2 gives 4, while cutting each part first would give 3.
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(status.stats[i], static_cast<int32_t>(base[i] + 0.0 + bonus[i])) << i;
}

// ---- Points and the fallbacks without a player ----

TEST_F(BattleIoTest, HitPointsFromThePlayerUnitOrTheStoredValue) {
  battle::io_t slots = io();
  camp::hp_pair_t hp;
  slots.player_hp(hp);
  EXPECT_EQ(hp.maximum, player_->max_hp());
  EXPECT_EQ(hp.current, player_->clamp_to_hp(player_->max_hp()));

  // The interface built above is used again after the player is gone, so the slot has to look for
  // the player on each call and can't rely on what it found when it was made.
  remove_player();
  struct case_t {
    double stored;
    camp::hp_pair_t expected;
  };
  // Without a player one field carries the stored value and the other is 0. A stored 30.0 comes
  // back as 30.0, while -5.0 is raised to 0.0.
  for (const case_t& c : {case_t{30.0, {0.0, 30.0}}, case_t{-5.0, {0.0, 0.0}}, case_t{0.0, {0.0, 0.0}}}) {
    data::status().for_write().hp = c.stored;
    slots.player_hp(hp);
    EXPECT_EQ(hp.current, c.expected.current) << c.stored;
    EXPECT_EQ(hp.maximum, c.expected.maximum) << c.stored;
  }
}

// The maximum is script integer 14, and the stored points are held between 0 and it: 25 against 10
// reads 10 of 10, and -3 reads 0 of 10. With fewer than 15 integers there is no index 14, so both
// values are 0.
TEST_F(BattleIoTest, MagicPointsAreLimitedByScriptIntegerFourteen) {
  struct case_t {
    const char* name;
    bool fifteen_integers;
    int32_t maximum;
    int32_t stored;
    bool player;
    camp::point_pair_t expected;
  };
  const case_t cases[] = {
      {"fewer than 15 integers", false, 0, 25, true, {0, 0}},
      {"stored above the maximum", true, 10, 25, true, {10, 10}},
      {"stored inside", true, 10, 4, true, {4, 10}},
      {"stored below 0", true, 10, -3, true, {0, 10}},
      {"no player", true, 10, 4, false, {0, 4}},
  };
  // The case without a player must stay last, because the removed player is not put back for a
  // later pass.
  for (const case_t& c : cases) {
    data::reset_variables();
    if (c.fifteen_integers) data::set_ivalue(14, c.maximum);
    // Checks the arrangement itself: after the reset the list is too short, and writing index 14
    // makes it at least 15 long.
    ASSERT_EQ(data::ivalues().size() >= 15, c.fifteen_integers) << c.name;
    battle::unit::set_player_mp(c.stored);
    if (!c.player) remove_player();
    camp::point_pair_t mp;
    io().player_points(mp);
    // Without a player the current value is 0 and the stored 4 appears as the maximum, so script
    // integer 14, here 10, plays no part.
    EXPECT_EQ(mp.current, c.expected.current) << c.name;
    EXPECT_EQ(mp.maximum, c.expected.maximum) << c.name;
  }
}

TEST_F(BattleIoTest, SlotsWithoutAPlayerAnswerTheirFallbacks) {
  remove_player();
  battle::io_t slots = io();
  EXPECT_TRUE(slots.in_battle());
  EXPECT_FALSE(slots.player_has_passive37());
  EXPECT_FALSE(slots.player_has_passive107());
  camp::underfoot_t under;
  slots.underfoot(under);
  EXPECT_TRUE(under.empty());
  // The marker and the devil info start out non-null. The null checks after the calls thus prove
  // that the slots clear their output and don't merely leave it alone.
  camp::handle_t marker = std::make_shared<int>(0);
  slots.show_marker(marker);
  EXPECT_EQ(marker, nullptr);
  std::shared_ptr<const plovik::info::devilinf_t> devil = std::make_shared<plovik::info::devilinf_t>();
  slots.devil_info(devil);
  EXPECT_EQ(devil, nullptr);
  skill_bytes_t skill(0x11000001);
  EXPECT_FALSE(slots.skill_available(0x11000001));
  EXPECT_FALSE(slots.can_use_skill(skill.view()));
  EXPECT_FALSE(slots.can_use_devil_skill(skill.view()));
  plovik::inputter::state_t input;
  // A well-formed skill is passed, so the refusal comes from the lack of a player and not from a
  // bad record.
  EXPECT_EQ(slots.use_skill(skill.view(), input), camp::kRefused);
  EXPECT_EQ(slots.skill_preview(skill.view()).handle, nullptr);
}

TEST_F(BattleIoTest, UnderfootListsItemsAndHiddenTraps) {
  put_object(item_race(6), kPlayerCell);
  put_object(kTrap, kPlayerCell);
  put_object(kVisibleTrap, kPlayerCell);  // shown: not listed
  put_object(kZone4, kPlayerCell);        // a hidden zone
  put_object(trap_race(0x44), kPlayerCell);
  put_object(item_race(7), grid_point_t{7, 6});  // the next cell
  camp::underfoot_t under;
  io().underfoot(under);
  ASSERT_EQ(under.items.size(), 1u);
  EXPECT_EQ(under.items[0]->id, item_race(6));
  std::vector<int32_t> ids = under.object_skills;
  // The order in which the objects are found is not part of the contract, so the ids are sorted
  // before they are compared.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int32_t>{kTrap, trap_race(0x44), kZone4}));

  camp::unit_lists_t lists;
  io().unit_lists(lists);
  // The two lists agree with the underfoot answer: one item, and the three hidden objects. The
  // visible trap and the item on the next cell are in neither.
  EXPECT_EQ(lists.first.size(), 1u);
  EXPECT_EQ(lists.second.size(), 3u);
}

// ---- Using a skill ----

TEST_F(BattleIoTest, AtOnceSkillsResolveOutsideTheTurnOthersGoToTheTurn) {
  struct case_t {
    const char* name;
    uint8_t byte83;
    bool second;
    size_t orders;
    bool at_once;  // begin_command and run_use ran
    bool played;   // orders were played and last_command is 4 without a turn
  };
  // Only bit 0x02 of byte 83 makes a skill resolve at once, and a second record in the use cancels
  // that. 0xFD sets all the other bits, which shows that none of them has the same effect.
  const case_t cases[] = {
      {"at once", 0x02, false, 2, true, true},
      {"at once, nothing resolved", 0x02, false, 0, true, false},
      {"at once bit with a second record", 0x02, true, 2, false, false},
      {"other bits", 0xFD, false, 2, false, false},
  };
  for (const case_t& c : cases) {
    rules_.calls.clear();
    rules_.turns.clear();
    played_.clear();
    size_t orders = c.orders;
    battle::rules_table().run_use = [&](battle::act::order_list_t& out, battle::unit::unit_t&,
                                        battle::logic::use_t&,
                                        std::shared_ptr<battle::logic::walk_record_t>&) {
      rules_.calls.emplace_back("run_use");
      for (size_t i = 0; i < orders; ++i) out.push_back(nullptr);
      return 0;
    };
    main_t& made = make_controller();
    // 9 is a marker that neither path writes. A later 4 proves that the command was recorded, and
    // a remaining 9 proves that nothing was touched.
    made.last_command = 9;
    battle::command_ran() = true;
    skill_bytes_t skill(0x11000002);
    // Index 7 of the flags is byte 83 of the record, and index 3, used by the preview test, is
    // byte 79. The flags therefore start at byte 76.
    skill.record.set(data::skill_layout::flags, c.byte83, 7);
    skill_bytes_t second(0x11000003);
    battle::logic::use_t use(skill.view(), {}, 0);
    if (c.second) use.skill = second.view();
    plovik::inputter::state_t input;
    input.accept_input = true;
    battle::io_t slots = io();
    // The answer is 6 on both paths, even when nothing was resolved. The caller can't tell the
    // paths apart by it, so the checks below look at the side effects.
    EXPECT_EQ(slots.run_player_use(*player_, &input, use), 6) << c.name;

    // `begin_command` is checked only for skills used at once. Whether the turn path calls it is
    // left open here.
    if (c.at_once) {
      EXPECT_EQ(rules_.count("begin_command"), 1u) << c.name;
    }
    EXPECT_EQ(rules_.count("run_use"), c.at_once ? 1u : 0u) << c.name;
    EXPECT_EQ(rules_.turns.size(), c.at_once ? 0u : 1u) << c.name;
    if (c.played) {
      ASSERT_EQ(played_.size(), 1u) << c.name;
      EXPECT_EQ(played_[0].orders, c.orders) << c.name;
      EXPECT_EQ(made.last_command, 4) << c.name;
      EXPECT_FALSE(battle::command_ran()) << c.name;
      EXPECT_FALSE(input.accept_input) << c.name;
    } else if (c.at_once) {
      EXPECT_TRUE(played_.empty()) << c.name;
      EXPECT_EQ(made.last_command, 9) << "an empty resolution leaves everything: " << c.name;
      EXPECT_TRUE(battle::command_ran()) << c.name;
      EXPECT_TRUE(input.accept_input) << c.name;
    } else {
      EXPECT_EQ(made.last_command, 4) << c.name;
      EXPECT_FALSE(input.accept_input) << "the turn took the keys: " << c.name;
    }
    // The queued orders must finish before the controller goes, and both the controller and the
    // fixture's hold on it must be gone before the next pass makes a new one.
    finish_orders();
    made.suicide();
    main_.reset();
  }
}

TEST_F(BattleIoTest, ATurnUseDropsThePendingExtraActionWithoutPassive27) {
  // A pending extra action is set up, and the replaced rule clears it as well as counting the
  // call. The turn that follows therefore sees the flag already at 0 and starts without
  // `action_flag`.
  rules_.pc_flag = 1;
  battle::rules_table().clear_pc_flag = [this](battle::unit::player_unit_t&) {
    rules_.calls.emplace_back("clear_pc_flag");
    rules_.pc_flag = 0;
  };
  make_controller();
  skill_bytes_t skill(0x11000004);
  plovik::inputter::state_t input;
  input.accept_input = true;
  EXPECT_EQ(io().use_skill(skill.view(), input), 6);
  EXPECT_EQ(rules_.count("clear_pc_flag"), 1u);
  ASSERT_EQ(rules_.turns.size(), 1u);
  EXPECT_FALSE(rules_.turns[0].action_flag);
  // A default record has no bytes behind it. It is refused although the player and the controller
  // are both there.
  data::skill_record_t none;
  EXPECT_EQ(io().use_skill(none, input), camp::kRefused);
}

// ---- Devil skills ----

TEST_F(BattleIoTest, DevilSkillsByCostPointsAndTheEnabledByte) {
  constexpr int32_t kDevil = 0x11000010;
  // Both entries are declared outside the loop because the grants keep pointers into their bytes
  // and must not outlive them.
  data_test::record_t first(data::master_entry_layout::size), second(data::master_entry_layout::size);
  struct case_t {
    const char* name;
    int16_t cost;
    int32_t points;
    uint8_t first_flag;  // the first entry of the skill's id
    bool second_entry;   // a second entry of the id, enabled
    bool sealed;
    bool expected;
  };
  // The cost may equal the points: 5 of 5 passes and 5 of 4 fails, and cost 0 passes with no
  // points at all. When an id occurs twice, a cleared first entry refuses the skill even though
  // the second is enabled.
  const case_t cases[] = {
      {"cost 0 without points", 0, 0, 1, false, false, true},
      {"cost covered", 5, 5, 1, false, false, true},
      {"cost above the points", 5, 4, 1, false, false, false},
      {"enabled byte clear", 0, 9, 0, false, false, false},
      {"the first entry decides", 0, 9, 0, true, false, false},
      {"sealed for the player", 0, 9, 1, false, true, false},
  };
  for (const case_t& c : cases) {
    auto info = std::make_shared<plovik::info::devilinf_t>();
    first.set(data::master_entry_layout::skill, kDevil);
    second.set(data::master_entry_layout::skill, kDevil);
    info->grants.push_back(
        {data::master_entry_t(reinterpret_cast<const uint8_t*>(first.bytes().data())), c.first_flag});
    if (c.second_entry)
      info->grants.push_back(
          {data::master_entry_t(reinterpret_cast<const uint8_t*>(second.bytes().data())), 1});
    mode_->devil_cache = info;
    // Stamping the cache with the current valet generation marks the planted grants as up to date.
    // With another number they would count as stale.
    mode_->devil_generation = battle::unit::valet_generation;
    battle::unit::set_player_dp(c.points);
    battle::rules_table().skill_not_sealed = [&c](battle::unit::unit_t&, const data::skill_record_t&) {
      return !c.sealed;
    };
    skill_bytes_t skill(kDevil);
    skill.record.set(data::skill_layout::level_value, c.cost);
    EXPECT_EQ(io().can_use_devil_skill(skill.view()), c.expected) << c.name;
  }
}

// ---- The facing arrow ----

TEST_F(BattleIoTest, ArrowLengthsByFacing) {
  struct case_t {
    int32_t reach;
    float width;
    int32_t facing;
    float length;
  };
  // The same reach changes with the facing. For reach 6 and width 2.0, facing 7 gives 5.85, facing
  // 0 gives 0.8 times that, 4.68, and facing 4 gives 1.2 times that, 7.02.
  const case_t cases[] = {
      {6, 0.5f, 0, 4.0f},  {6, 0.5f, 4, 3.75f}, {6, 0.5f, 2, 5.1f},  {6, 0.5f, 6, 5.1f},
      {6, 0.5f, 1, 4.0f},  {6, 0.5f, 5, 3.75f}, {3, -0.5f, 0, 2.1f}, {6, 2.0f, 0, 4.68f},
      {6, 2.0f, 4, 7.02f}, {6, 2.0f, 7, 5.85f}, {6, 1.0f, 3, 5.85f},
  };
  for (const case_t& c : cases)
    EXPECT_NEAR(battle::facing_arrow_length(c.reach, c.width, c.facing), c.length, 1e-5)
        << c.reach << " " << c.width << " facing " << c.facing;
}

TEST_F(BattleIoTest, TheTargetPreviewOfAStraightRowAddsTheArrow) {
  // Reach 6 and width 0.5 are the values of a row in the length table above. For facing 4 that row
  // gives 3.75, the length expected here.
  skill_bytes_t row(0x11000020);
  row.record.set(data::skill_layout::type, 1)
      .set(data::skill_layout::param, 6)
      .set(data::skill_layout::amount, 0.5f);
  // The expected coordinates hold only for this facing, so a changed fixture stops the test here
  // and not at a puzzling text difference.
  ASSERT_EQ(player_->dir, 4);
  const camp::preview_t preview = io().item_skill_preview(row.view(), {});
  ASSERT_NE(preview.handle, nullptr);
  EXPECT_TRUE(preview.dim) << "facing south";
  ASSERT_NE(find("arrow_between"), nullptr);
  // From 0.35 to 3.75 cells south of the player's cell, 5 world units a cell.
  const auto& size = plovik::stratum::grid_size();
  const float x = (6.0f - static_cast<float>(size.width) * 0.5f) * 5.0f;
  // Rows grow southwards while z falls, hence the subtraction. Row 6 plus 0.35 and plus 3.75 gives
  // 6.35 and 9.75, so the two ends lie 3.4 cells, or 17 world units, apart.
  const auto z = [&size](float y) { return (static_cast<float>(size.height) * 0.5f - 1.0f - y) * 5.0f; };
  // The arguments are recorded as text, so the expected floats go through a stream too and are
  // rounded to the same default number of digits.
  std::ostringstream expected;
  expected << "(" << x << " 0 " << z(6.35f) << "), (" << x << " 0 " << z(9.75f) << "), [0.01 3.75 3.75 "
           << std::pow(0.5f, 5.0f / 6.0f) << "]";
  EXPECT_EQ(find("arrow_between")->arguments, expected.str());

  // The range preview shows no arrow.
  const size_t arrows = count("arrow_between");
  io().skill_preview(row.view());
  EXPECT_EQ(count("arrow_between"), arrows);
}

// ---- The skill previews ----

TEST_F(BattleIoTest, PreviewsDimWhenAMarkedCellLiesBelowThePlayersRow) {
  // The enemy stands in row 5, one above the player's row 6, so its own cell can't cause dimming.
  // Any dimming must come from the listed cells.
  const auto enemy = put_unit(kEnemy, {6, 5});
  struct case_t {
    const char* name;
    std::vector<battle::cell_t> cells;
    bool with_object;
    bool with_targets;
    uint8_t byte79;
    bool dim;
  };
  // Row 7 leaves the preview bright and row 8 dims it. Row 9 dims it as plain reach, even beside a
  // chosen target, but not in the last case, where byte 79 carries 0x10.
  const case_t cases[] = {
      {"reach one row below", {{6, 7}}, false, false, 0, false},
      {"reach two rows below", {{6, 7}, {6, 8}}, false, false, 0, true},
      {"the far cell is reach beside the chosen target", {{6, 5}, {6, 9}}, true, true, 0, true},
      {"only the chosen target", {{6, 5}}, true, true, 0, false},
      {"every reachable cell a target, none here", {{6, 9}}, true, false, 0x10, false},
  };
  for (const case_t& c : cases) {
    // The replaced rule returns one group with exactly the case's cells, so the result doesn't
    // depend on how a real skill would find its targets.
    battle::rules_table().skill_targets = [&c, &enemy](const data::skill_record_t&, battle::unit::unit_t&) {
      battle::preview_targets_t out;
      battle::preview_group_t group;
      group.cells = c.cells;
      if (c.with_object) group.objects.push_back(enemy);
      out.groups.push_back(group);
      return out;
    };
    skill_bytes_t row(0x11000030);
    row.record.set(data::skill_layout::flags, c.byte79, 3);
    battle::io_t slots = io();
    const camp::preview_t preview =
        c.with_targets ? slots.item_skill_preview(row.view(), {}) : slots.skill_preview(row.view());
    ASSERT_NE(preview.handle, nullptr) << c.name;
    EXPECT_EQ(preview.dim, c.dim) << c.name;
  }
}

// ---- The party change ----

TEST_F(BattleIoTest, APartyChangeOnASoloFloorOnlyMarksTheCommand) {
  data::floor_context().floor_flag = true;
  const auto valet = put_valet(kEnemy, {7, 6}, 0);
  const size_t records = screen_->records.size();
  plovik::inputter::state_t input;
  // The change would drop the only valet, but with the floor flag set the unit stays and nothing
  // new is shown. The answer is 6 all the same, as for a change that is carried out.
  EXPECT_EQ(io().apply_party_change(input, {kEnemy}, {}), 6);
  EXPECT_TRUE(battle::command_ran());
  EXPECT_EQ(mode_->units.count(valet->id()), 1u);
  EXPECT_EQ(screen_->records.size(), records);
}

TEST_F(BattleIoTest, ADroppedValetLeavesAtOnceItsFigureAndPanelAfterTheFirstQueue) {
  own_valet(kEnemy, 3);
  own_valet(kDoorShy, 4);
  const auto dropped = put_valet(kEnemy, {7, 6}, 0);
  const auto kept = put_valet(kDoorShy, {5, 6}, 1);
  // The new party is stored before the call, and the old and new lists are passed as well. The
  // slot works out who left from the two lists.
  data::party_for_write() = {kDoorShy};
  hold_screen();  // a turn still playing on the first queue
  plovik::inputter::state_t input;
  input.accept_input = true;
  EXPECT_EQ(io().apply_party_change(input, {kEnemy, kDoorShy}, {kDoorShy}), 6);

  // The local pointer keeps the dropped unit alive after the mode has let go of it, so its id can
  // still be read here.
  EXPECT_EQ(mode_->units.count(dropped->id()), 0u) << "the unit leaves at once";
  EXPECT_FALSE(mode_->valet_alive(kEnemy, false));
  EXPECT_EQ(mode_->units.count(kept->id()), 1u);
  EXPECT_EQ(kept->order, 0u) << "the kept valet takes its index in the new party";
  EXPECT_GE(data::is_valet_alive(kEnemy), 1.0) << "the stored valet is not left dead";
  EXPECT_TRUE(battle::command_ran());
  EXPECT_FALSE(input.accept_input);
  // Queue 0 means that the order has not started. The rules side is already done at this point,
  // and only the picture still waits for the turn that is playing.
  for (const char* name : {"hide_actor", "erase_actor", "remove_valet_panel"}) {
    ASSERT_NE(find(name), nullptr) << name;
    EXPECT_EQ(find(name)->queue, 0) << name << " waits for the first queue";
  }
  EXPECT_EQ(find("remove_valet_panel")->arguments, std::to_string(kEnemy));

  finish_orders();
  EXPECT_EQ(find("hide_actor")->queue, 'b');
  EXPECT_EQ(find("remove_valet_panel")->queue, 'b');
  EXPECT_EQ(find("erase_actor")->queue, 'b') << "erased after the 0.5 s wait";
}

TEST_F(BattleIoTest, TheFollowUpRecordStaysWhenTheSameValetIsChosen) {
  own_valet(kEnemy, 3);
  own_valet(kDoorShy, 4);
  put_valet(kEnemy, {7, 6}, 0);
  data::party_for_write() = {kEnemy, kDoorShy};
  struct case_t {
    const char* name;
    int32_t follow;
    bool unchanged;
  };
  // The old and new party are the same in both cases, so no valet leaves and only the follow-up
  // record can change.
  for (const case_t& c :
       {case_t{"the same valet", kDoorShy, true}, case_t{"a valet not in the party", kDiagonal, false}}) {
    data::unit_ref_t& ref = data::dung2_unit_ref();
    ref.id = c.follow;
    // The top two bits hold 01, the next field used is ten bits from bit 10 with the progress, and
    // the lowest ten bits hold the goal: 3 * 1024 + 5 = 3077 below the top bits.
    ref.packed = static_cast<int32_t>(0x40000000u | (3u << 10) | 5u);  // progress 3 of 5
    ref.previous = 77;
    // This has to be a copy. `ref` and `now` name the same stored record, so comparing those two
    // would always succeed.
    const data::unit_ref_t before = ref;
    plovik::inputter::state_t input;
    io().apply_party_change(input, {kEnemy, kDoorShy}, {kEnemy, kDoorShy});
    const data::unit_ref_t& now = data::dung2_unit_ref();
    if (c.unchanged) {
      EXPECT_EQ(now.id, before.id) << c.name;
      EXPECT_EQ(now.packed, before.packed) << c.name;
      EXPECT_EQ(now.previous, before.previous) << c.name;
    } else {
      // `kEnemy` already stands on the floor, while `kDoorShy` is only owned and in the party, and
      // it is the one chosen. The replaced id moves to `previous`, and the progress starts again
      // from 0.
      EXPECT_EQ(now.id, kDoorShy) << c.name;
      EXPECT_EQ(now.previous, kDiagonal) << c.name;
      EXPECT_EQ(static_cast<uint32_t>(now.packed) & 0xC0000000u, 0x40000000u) << c.name;
      EXPECT_EQ((static_cast<uint32_t>(now.packed) >> 10) & 0x3FFu, 0u) << "no progress: " << c.name;
    }
    finish_orders();
  }
}

// ---- The camp's link to the running floor ----

TEST_F(BattleIoTest, TheCampLinkGivesTheInterfaceOnceTheControllerExists) {
  battle::register_battle_io();
  // The holder alone makes the link report a running battle. The interface also needs a
  // controller, so there is a stage where the first is true and the second is still null.
  battle::battle_holder = std::make_shared<battle::battle_process_t>(mode_);
  battle::camp_link_t& link = battle::camp_link();
  EXPECT_TRUE(link.battle_running());
  EXPECT_EQ(link.camp_io(), nullptr) << "no controller yet";

  main_t& made = make_controller();
  // Holding this pointer matters: the next call must return the same object for as long as
  // somebody keeps it.
  const std::shared_ptr<camp::io_t> given = link.camp_io();
  ASSERT_NE(given, nullptr);
  EXPECT_TRUE(given->in_battle());
  auto* own = dynamic_cast<battle::io_t*>(given.get());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->main, &made);
  EXPECT_EQ(link.camp_io(), given) << "one interface while it is held";

  // The link has no save flag of its own here. It reads and clears the battle's `command_ran`, so
  // a command that has run is what makes a save pending.
  battle::command_ran() = true;
  EXPECT_TRUE(link.save_pending());
  link.clear_save_pending();
  EXPECT_FALSE(battle::command_ran());
  test_support::set_battle_texts({{0, {{33, {"Plain caption"}}}}});
  EXPECT_EQ(link.title(), "Plain caption") << "the floor table names no floor";

  // `given` is still held at this point, yet the link must answer null once the battle is gone and
  // must not hand out the old interface again.
  battle::battle_holder.reset();
  EXPECT_FALSE(link.battle_running());
  EXPECT_EQ(link.camp_io(), nullptr);
}

}  // namespace battle_io_test
