// Reward layouts, the kotodama, youkon and youriki drops, the last boss of a
// race group, the signs over the player and item rot, on the populate
// fixture: a 9 x 9 room, a drop table, a floor record and a difficulty
// written here, a recording screen, a fresh dungeon record and a Lua state
// of the test's own for the scripts' kotodama question.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <lua.hpp>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle/mode/reward_lists.h"
#include "data/backuped_resource.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/youriki.h"
#include "populate_fixture.h"
#include "support/battle_screen_double.h"
#include "support/battle_texts.h"

namespace rewards_test {

using namespace populate_fixture;
using test_support::battle_screen_double_t;

// ---- Records of these tests ----

// The grade records: a weapon of grade kind k has the grade record's +20 at its +24.
constexpr std::array<int32_t, 3> kGradeRecords = {10, 20, 30};
// The index pairs this array with kGradeRecords: reward_rows writes element k both to grade record
// k and to the three weapons of kind k. The three values must stay distinct, or the weapon lists
// could not be told apart.
constexpr std::array<int32_t, 3> kWeaponKinds = {0x11, 0x22, 0x33};
// With kind 1 and n 2 this gives 0x03000112. The step of 0x10 between kinds leaves a gap after
// each group of three, so a count over weapon(k, 1) to weapon(k, 3) cannot reach into the next
// kind.
constexpr int32_t weapon(int32_t kind, int32_t n) { return 0x03000100 + kind * 0x10 + n; }  // n 1 to 3
constexpr int32_t kProtector = 0x04000101;                                                  // to 103
constexpr int32_t kAccessory = 0x04000201;                                                  // and 202
constexpr int32_t kSpecial = 0x06000101;       // to 103: sub-ids 0x21000060 to 62
constexpr int32_t kOtherKindTen = 0x06000104;  // type 10 with another sub-id: no list
// An accessory under an id of kind 1, which the reward draws pass over: were
// it taken, its low id would make it the accessory placed.
constexpr int32_t kUnitKindAccessory = 0x01000901;
constexpr int32_t kPotion = 0x02000201;
constexpr int32_t kPotion2 = 0x02000202;
// The id that the rot passives of ItemRotTest turn their targets into; it has a unit row but no
// drop row.
constexpr int32_t kRotten = 0x02000203;
constexpr int32_t kRodWeapon = 0x03000301;   // equipment whose id a rot passive names
constexpr int32_t kBonusFirst = 0x06300001;  // to 0x06300008
constexpr int32_t kInitialStack = 3;

// Races of the group tests: 16779000 and 16779001 share a group, 16779010 does not.
constexpr int32_t kGroupBoss = 16779000;
constexpr int32_t kGroupMate = 16779001;
constexpr int32_t kOtherGroup = 16779010;
constexpr int32_t kLoneBoss = 16779020;  // byte +71 without 0x20

constexpr int32_t kFloor = 5005;
// Must lie within 1 to 99, the levels the drop rows cover.
constexpr int32_t kLevel = 7;
// The low part 0x78 is 120, the base the scripts are asked about when 123 or 129 is passed in.
constexpr int32_t kKotodama123 = 0x08100078;  // the candidate of base 120
constexpr int32_t kValet = 0x21000007;

// A one-cell row that also carries a starting stack, so a test can see that a placed item took its
// count from the record.
record_t item_row(int32_t id, int32_t type) {
  using L = data::unit_layout;
  record_t r = place_row(id, type);
  r.set(L::initial_stack, kInitialStack);
  return r;
}

// Builds the extra btUnit rows handed to add_unit_rows: candidates for the reward lists, items
// that no list should take, the rot and bonus items, and the group bosses.
std::vector<record_t> reward_rows() {
  using L = data::unit_layout;
  std::vector<record_t> rows;
  for (size_t k = 0; k < 3; ++k) {
    // The weapon kind goes into a field named for a mask or a price, because that is where the
    // grade record holds it; the weapons below carry the same number in their own kind field.
    rows.push_back(place_row(kGradeRecords[k], 1).set(L::weapon_mask_or_price, kWeaponKinds[k]));
    for (int32_t n = 1; n <= 3; ++n)
      rows.push_back(item_row(weapon(static_cast<int32_t>(k), n), 7)
                         .set(L::stack_limit_or_weapon_kind, kWeaponKinds[k]));
  }
  for (int32_t n = 0; n < 3; ++n) rows.push_back(item_row(kProtector + n, 8));
  for (int32_t n = 0; n < 2; ++n) rows.push_back(item_row(kAccessory + n, 9));
  for (int32_t n = 0; n < 3; ++n) rows.push_back(item_row(kSpecial + n, 10).set(L::category, 0x21000060 + n));
  // 0x21000063 is the first value past the three special sub-ids 0x21000060 to 0x21000062, so this
  // row tests the upper edge of that range.
  rows.push_back(item_row(kOtherKindTen, 10).set(L::category, 0x21000063));
  rows.push_back(item_row(kUnitKindAccessory, 9));
  for (int32_t id : {kPotion, kPotion2, kRotten}) rows.push_back(item_row(id, 6));
  rows.push_back(item_row(kRodWeapon, 7));
  for (int32_t n = 0; n < 8; ++n) rows.push_back(item_row(kBonusFirst + n, 6));
  // The first three bosses have bit 0x20 in byte +71 and so belong to a group; kLoneBoss below
  // lacks it and is judged on its own.
  rows.push_back(place_row(kGroupBoss, 1, 1, 0, 0x20));
  rows.push_back(place_row(kGroupMate, 1, 1, 0, 0x20));
  rows.push_back(place_row(kOtherGroup, 1, 1, 0, 0x20));
  rows.push_back(place_row(kLoneBoss, 1));
  // The rows above were added by purpose, not by id, so they are put in ascending id order here.
  // The id is read from the raw bytes through a temporary record view, which must not outlive the
  // row it looks at.
  std::sort(rows.begin(), rows.end(), [](const record_t& a, const record_t& b) {
    return data::unit_record_t(reinterpret_cast<const uint8_t*>(a.bytes().data())).id() <
           data::unit_record_t(reinterpret_cast<const uint8_t*>(b.bytes().data())).id();
  });
  return rows;
}

// The reward ids of the drop table.
std::vector<int32_t> reward_ids() {
  // Gathers 20 ids: nine weapons, three protectors, two accessories, three specials and three that
  // must not be placed. set_drops gives them one common percent.
  std::vector<int32_t> ids;
  for (int32_t k = 0; k < 3; ++k)
    for (int32_t n = 1; n <= 3; ++n) ids.push_back(weapon(k, n));
  for (int32_t n = 0; n < 3; ++n) ids.push_back(kProtector + n);
  for (int32_t n = 0; n < 2; ++n) ids.push_back(kAccessory + n);
  for (int32_t n = 0; n < 3; ++n) ids.push_back(kSpecial + n);
  ids.push_back(kOtherKindTen);
  ids.push_back(kPotion);
  ids.push_back(kUnitKindAccessory);
  // Sorting puts kUnitKindAccessory first, ahead of the real accessories. If its kind were not
  // checked, it would be the accessory handed out, and the grade test would notice.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A drop row taken at `percent` on levels 1 to 99.
record_t drop_row(int32_t id, int16_t percent) {
  using L = data::dropped_layout;
  record_t r(L{}, id);
  // The one segment in slot 0 spans levels 1 to 99 with the same percent at both ends, so the
  // floor's level 7 cannot shift the chance.
  r.set(L::first_level, int16_t{100}).set(L::last_level, int16_t{100}).set(L::step, 1);
  r.set(L::segment_from_level, int16_t{1}, 0).set(L::segment_to_level, int16_t{99}, 0);
  r.set(L::segment_from_percent, percent, 0).set(L::segment_to_percent, percent, 0);
  return r;
}

// The drop fields of the floor record.
struct floor_drops_t {
  // set_floor writes the two percents to slots 0 and 1 of the floor's drop chances and the two
  // amounts to slots 0 and 1 of its youkon amounts. The defaults give no chance but non-zero
  // amounts, and the amounts are signed: one test uses -2.
  float first_percent = 0.0f;
  float second_percent = 0.0f;
  int8_t normal_amount = 3;
  int8_t special_amount = 5;
};

// What lies on the floor: race, cell, flag byte and count or level.
struct placed_t {
  // Equality compares all the fields, so two layouts are equal only if items, cells, flags,
  // counts, levels and the first appended value agree, in the same order.
  int32_t race;
  int32_t x, y;
  uint8_t flags;
  int32_t count_or_owner;
  uint32_t level_or_rot;
  int32_t append0;
  friend bool operator==(const placed_t&, const placed_t&) = default;
};

// The scripts' Lua state while a test runs.
lua_State* g_script_state = nullptr;

// Holds a battle on a 9 x 9 room whose tables each test may rewrite. Records point into loaded
// tables, so a helper that mounts or resets them must end in point_at_floor once a battle exists;
// otherwise the battle keeps a stale floor record.
class RewardsTest : public PopulateTest {
 protected:
  // The order matters: the tables and the configuration are in place before the battle is made,
  // and the script variables are set just before it because its engines are seeded from them. The
  // new battle then needs its floor record, screen and room again.
  void SetUp() override {
    PopulateTest::SetUp();
    data::reset_variables();
    difficulty_.set(data::difficulty_layout::factor92, 1.0f, 0);
    add_unit_rows(reward_rows());
    set_drops(100);
    set_floor({});
    data::floor_context() = {};
    set_config({{162, 999}, {172, 1}, {173, 100}});
    mode_.reset();
    set_variables({5, 6, 7, 8, 9, 10});
    mode_ = make_mode();
    point_at_floor();
    // The battle's screen pointer takes ownership; screen_ is a borrowed pointer for reading the
    // records and is dangling once mode_ is reset.
    screen_ = new battle_screen_double_t();
    mode_->screen.reset(screen_);
    data::set_dungeon(std::make_unique<data::dungeon_t>());
    ASSERT_TRUE(build_rectangle());
  }
  // The script hook is cleared before the Lua state is closed, so nothing can fetch a closed
  // state. The variables, floor context, texts and dungeon record are global and would otherwise
  // carry over into the next test.
  void TearDown() override {
    plovik::data::backup_script_state = nullptr;
    if (g_script_state) lua_close(g_script_state);
    g_script_state = nullptr;
    mode_.reset();
    plovik::battle::texts().reset();
    data::floor_context() = {};
    data::reset_variables();
    data::set_dungeon(nullptr);
    PopulateTest::TearDown();
  }

  // Gives all reward ids the same chance: 100 makes each a candidate, 0 leaves none, and 50 makes
  // the outcome depend on the draws.
  void set_drops(int16_t percent) {
    std::vector<record_t> rows;
    for (int32_t id : reward_ids()) rows.push_back(drop_row(id, percent));
    file("btDropped", fld0(rows));
    mount();
    data::reset_all_tables();
    if (mode_) point_at_floor();
  }
  // Rewrites btFloor with one record, or with no rows when `present` is false; the lookup in
  // point_at_floor then finds no floor record, although the serial and the level stay set.
  void set_floor(const floor_drops_t& drops, bool present = true) {
    using L = data::floor_layout;
    record_t r = battle_test::floor_row(kFloor, 0, 0, 0, "map\\test");
    r.set(L::level, kLevel);
    r.set(L::drop_percent, drops.first_percent, 0).set(L::drop_percent, drops.second_percent, 1);
    r.set(L::youkon_amount, drops.normal_amount, 0).set(L::youkon_amount, drops.special_amount, 1);
    file("btFloor", fld0(present ? std::vector<record_t>{r} : std::vector<record_t>{}));
    mount();
    data::reset_all_tables();
    if (mode_) point_at_floor();
  }
  // The configuration (the tables are loaded anew: the floor looked up again).
  void configure(std::map<size_t, game_test::config_value_t> values) {
    set_config(std::move(values));
    point_at_floor();
  }
  // Looks up again what a table reload made stale. It must follow a change of tables or
  // configuration and needs an existing battle.
  void point_at_floor() {
    mode_->floor->serial = kFloor;
    mode_->floor->record = data::find_floor_record(kFloor);
    // Set apart from the record, so the battle has level 7 even when the floor table is empty.
    mode_->floor->level = kLevel;
    // A view on difficulty_'s own bytes, not a table row. A test can therefore change a factor in
    // difficulty_ and the battle sees it without another call here.
    mode_->difficulty =
        data::difficulty_record_t(reinterpret_cast<const uint8_t*>(difficulty_.bytes().data()));
    // The texts went with the tables too.
    test_support::set_battle_texts({{1, {{kKotodama123, {"KOTO"}}}},
                                    {2,
                                     {{260, {"got <item>"}},
                                      {261, {"one youkon"}},
                                      {262, {"<num> youkon"}},
                                      {263, {"<item> rotted"}}}}});
  }

  // Scripts defining BTL_GetOpenedKotodama (or not) in a new Lua state.
  void set_scripts(const char* code) {
    // The old state is closed first, so one test can load several scripts in turn. The hook
    // returns the global pointer, not a captured one, and so follows each replacement.
    if (g_script_state) lua_close(g_script_state);
    g_script_state = luaL_newstate();
    luaL_openlibs(g_script_state);
    // A failed assertion here returns from this helper only, before the hook is set; the calling
    // test goes on.
    ASSERT_EQ(luaL_dostring(g_script_state, code), 0) << code;
    plovik::data::backup_script_state = [] { return g_script_state; };
  }
  // Reads a global the script left behind and pops it again, so the caller's stack check still
  // holds afterwards. A missing or non-numeric global reads as 0.
  lua_Number script_number(const char* name) {
    lua_getglobal(g_script_state, name);
    const lua_Number value = lua_tonumber(g_script_state, -1);
    lua_pop(g_script_state, 1);
    return value;
  }

  // Walks an area far larger than the room and keeps the objects that are items. The list is in
  // the order of the walk, not the order of placement.
  std::vector<placed_t> floor_items() {
    std::vector<placed_t> out;
    mode_->lowers.for_each_on({-1000, -1000, 1000, 1000}, [&](const unit::lower_t& o) {
      const auto* item = dynamic_cast<const unit::litem_t*>(&o);
      if (item)
        out.push_back({o.race_id(), o.area().x0, o.area().y0, item->item.flags, item->item.count_or_owner,
                       item->item.level_or_rot, item->item.append[0]});
      // False lets the walk go on to the next object; the callback is there to collect, not to
      // find one.
      return false;
    });
    return out;
  }
  void clear_floor_items() {
    std::vector<unit::unit_id_t> ids;
    // The ids are copied first because removing an object changes the list that is being walked.
    for (const auto& entry : mode_->lowers.entries()) ids.push_back(entry.object->id());
    for (unit::unit_id_t id : ids) mode_->lowers.remove(id);
  }
  // Counts the half-open id range from `first` to `first + count`: kProtector with count 3 covers
  // 0x04000101 to 0x04000103.
  static size_t count_ids(const std::vector<placed_t>& list, int32_t first, int32_t count) {
    return static_cast<size_t>(std::count_if(list.begin(), list.end(), [&](const placed_t& p) {
      return p.race >= first && p.race < first + count;
    }));
  }
  std::vector<std::string> records_named(const std::string& name) const { return screen_->calls(name); }

  // Stands for a coordinate the caller did not give; it lies far outside any cell of the room.
  static constexpr int32_t kUnset = INT_MIN;
  // Must outlive the battle's use of its difficulty, which is a view on these bytes.
  record_t difficulty_{data::difficulty_layout{}, 1};
  battle_screen_double_t* screen_ = nullptr;
};

// ---- Layouts ----

TEST_F(RewardsTest, GradeChoosesListsLimitsAndPlacementOrder) {
  // Values up to 1 act as grade 1 and values from 3 up as grade 3. The limits shift between the
  // lists but add up to nine items in each case: 3 + 2 + 1 + 3, then 3 + 3 + 2 + 1, then 2 + 2 + 2
  // + 2 + 1.
  struct case_t {
    int32_t grade_value;
    size_t weapons[3];
    size_t protectors, accessories, specials;
  } cases[] = {
      {-4, {3, 0, 0}, 2, 1, 3}, {0, {3, 0, 0}, 2, 1, 3}, {1, {3, 0, 0}, 2, 1, 3},
      {2, {3, 3, 0}, 2, 1, 0},  {3, {2, 2, 2}, 2, 1, 0}, {7, {2, 2, 2}, 2, 1, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.grade_value);
    clear_floor_items();
    // Script integer 13 holds the value the grade is taken from.
    data::set_ivalue(13, c.grade_value);
    // Kotodama base 0 and bonus percent 0 keep both extras out, so the result is 0 and what lies
    // on the floor comes from the lists.
    EXPECT_EQ(mode_->add_reward_items(4, 0, 6, 6, 0.0f), 0);
    const std::vector<placed_t> placed = floor_items();
    for (int32_t k = 0; k < 3; ++k)
      EXPECT_EQ(count_ids(placed, weapon(k, 1), 3), c.weapons[k]) << "kind " << k;
    EXPECT_EQ(count_ids(placed, kProtector, 3), c.protectors);
    EXPECT_EQ(count_ids(placed, kAccessory, 2), c.accessories);
    EXPECT_EQ(count_ids(placed, kSpecial, 3), c.specials);
    EXPECT_EQ(count_ids(placed, kOtherKindTen, 1) + count_ids(placed, kPotion, 1), 0u)
        << "no list takes these";
    EXPECT_EQ(count_ids(placed, kUnitKindAccessory, 1), 0u) << "drop ids of kind 1 take no part";
    // Lists hand out their lowest ids first: the third protector and the
    // second accessory were drawn but never placed.
    EXPECT_EQ(count_ids(placed, kProtector + 2, 1), 0u);
    EXPECT_EQ(count_ids(placed, kAccessory + 1, 1), 0u);
  }
}

TEST_F(RewardsTest, GradeListsOfferOnlyToOpenListsAndReopenBelowTheirLimits) {
  using lists_t = plovik::battle::system_t::implement_t::reward_lists_t;
  // For grade 1 the second and third weapon lists have limit 0. Indices seen here are 0 for the
  // first weapon kind, 4 for accessories and 7 for the third special sub-id.
  lists_t lists(1);
  EXPECT_EQ(lists.list_of(record(weapon(0, 1))), 0);
  EXPECT_EQ(lists.list_of(record(weapon(1, 1))), -1) << "grade 1 has one weapon list";
  EXPECT_EQ(lists.list_of(record(kSpecial + 2)), 7);
  EXPECT_EQ(lists.list_of(record(kPotion)), -1);
  lists.offer(record(kAccessory));
  lists.offer(record(kAccessory));  // the same new item is not added twice
  EXPECT_EQ(lists.lists[4].items.size(), 1u);
  // One accessory reaches the limit of 1, so reopen leaves that list shut, while it still answers
  // true because other lists have room.
  EXPECT_TRUE(lists.reopen());
  EXPECT_FALSE(lists.lists[4].open) << "the accessory list is full";
  lists.offer(record(kAccessory + 1));
  EXPECT_EQ(lists.lists[4].items.size(), 1u) << "a closed list takes nothing";
  EXPECT_FALSE(lists.lists[1].open) << "limit 0";
}

TEST_F(RewardsTest, ALayoutLeavesTheItemSourcesAsTheyWere) {
  // At 50 percent the choice hangs on the draws. With 100 percent the candidates would be the same
  // whatever the engines did, and the comparison of the two layouts would prove less.
  set_drops(50);
  data::set_ivalue(13, 3);
  configure({{162, 999}, {36, 0.5}, {37, 0.5}});
  const uint64_t ritem = mode_->ritem.state();
  const uint64_t racq = mode_->racq.state();
  mode_->add_reward_items(4, 0, 6, 6, 50.0f);
  EXPECT_EQ(mode_->ritem.state(), ritem);
  EXPECT_EQ(mode_->racq.state(), racq);
  const std::vector<placed_t> first = floor_items();
  ASSERT_FALSE(first.empty());
  // The cells must be free again, or the second layout would have to move around the first one's
  // items and could not match it.
  clear_floor_items();
  mode_->add_reward_items(4, 0, 6, 6, 50.0f);
  EXPECT_EQ(floor_items(), first);
}

TEST_F(RewardsTest, DirectionOutsideTheEightIsSouth) {
  // The drop chance is still 100, so the same candidates come up in each call and a difference
  // between two results comes from the direction.
  const auto layout = [&](int32_t direction) {
    clear_floor_items();
    mode_->add_reward_items(direction, 0, 6, 6, 0.0f);
    return floor_items();
  };
  const std::vector<placed_t> south = layout(4);
  EXPECT_NE(layout(0), south) << "the direction turns the spread";
  EXPECT_EQ(layout(9), south);
  EXPECT_EQ(layout(-1), south);
}

TEST_F(RewardsTest, UnsetCellTakesTheMiddleOfTheFirstRoom) {
  // The room runs from (2, 2) to (10, 10): its middle is (6, 6), not (4, 4).
  for (const auto& [x, z] : {std::pair{kUnset, 3}, std::pair{3, kUnset}}) {
    // One coordinate is given as 3 and the other is unset. The given one is dropped as well, since
    // the expected cell is (6, 6) both times.
    clear_floor_items();
    mode_->add_reward_items(4, 0, x, z, 0.0f);
    const std::vector<placed_t> placed = floor_items();
    ASSERT_FALSE(placed.empty());
    // The accessory is placed first and so gets the centre cell itself; later items spread around
    // it and would not show where the centre was.
    const auto accessory =
        std::find_if(placed.begin(), placed.end(), [](const placed_t& p) { return p.race == kAccessory; });
    ASSERT_NE(accessory, placed.end()) << "the first entry of the order is the accessory";
    EXPECT_EQ(std::pair(accessory->x, accessory->y), std::pair(6, 6));
  }
}

TEST_F(RewardsTest, PlacedItemsAreFinishedKnownAndFall) {
  data::set_ivalue(13, 1);
  mode_->add_reward_items(4, 0, 6, 6, 0.0f);
  const std::vector<placed_t> placed = floor_items();
  // Grade 1 gives three weapons, two protectors, one accessory and three specials.
  ASSERT_EQ(placed.size(), 9u);
  for (const placed_t& p : placed) {
    SCOPED_TRACE(p.race);
    // The mask checks three bits at once: identified must be set, and unidentified and sealed must
    // both be clear.
    EXPECT_EQ(p.flags & (data::kItemIdentified | data::kItemUnidentified | data::kItemSealed),
              data::kItemIdentified);
    const bool equipment = p.flags & data::kItemEquipment;
    // Equipment is left out of the count check, since the field holds either a count or an owner.
    if (!equipment) {
      EXPECT_EQ(p.count_or_owner, kInitialStack);
    }
  }
  EXPECT_EQ(records_named("subside").size(), placed.size()) << "every item falls";
  const std::vector<std::string> footers = records_named("footer_text");
  // Each item's footer is recognised by its object id and its short text together, in the form the
  // recording screen writes arguments.
  for (const auto& entry : mode_->lowers.entries()) {
    auto* item = dynamic_cast<unit::litem_t*>(entry.object.get());
    ASSERT_NE(item, nullptr);
    const std::string footer =
        std::to_string(item->id()) + ", \"" + item->item.short_text(true).to_std_string() + "\"";
    EXPECT_NE(std::find(footers.begin(), footers.end(), footer), footers.end()) << footer;
  }
  // An empty pointer is answered with false, not dereferenced.
  EXPECT_FALSE(mode_->finish_new_floor_item({}));
}

TEST_F(RewardsTest, BonusItemFollowsTheDifficultyFactor) {
  // With no drop candidates, whatever lies on the floor afterwards can only be the bonus item.
  set_drops(0);
  const auto bonus_count = [&](float factor, float percent) {
    using D = data::difficulty_layout;
    difficulty_.set(D::factor92, factor, 0);
    clear_floor_items();
    mode_->add_reward_items(4, 0, 6, 6, percent);
    return count_ids(floor_items(), kBonusFirst, 8);
  };
  // The chance is the percent times the factor: 2.0 x 50 is as certain as 1.0 x 100, and a factor
  // of 0 removes the bonus even at 100 percent.
  EXPECT_EQ(bonus_count(1.0f, 100.0f), 1u);
  EXPECT_EQ(bonus_count(2.0f, 50.0f), 1u);
  EXPECT_EQ(bonus_count(0.0f, 100.0f), 0u);
  EXPECT_EQ(bonus_count(1.0f, 1.0e-9f), 0u) << "below 2^-23 no bonus is asked for";
  EXPECT_EQ(floor_items().size(), 0u) << "no candidate without drops";
}

// ---- Kotodama ----

TEST_F(RewardsTest, KotodamaAsksTheScriptsAboutTheBaseOfTen) {
  // The candidate is dropped only if the function returns the number 0. Another number, an error,
  // the string '0', no result or no function all give 0. The last script sets `asked` itself, so
  // the check on it below still holds though nothing is called.
  struct case_t {
    const char* scripts;
    int32_t expected;
  } cases[] = {
      {"function BTL_GetOpenedKotodama(base) asked = base; return 0 end", kKotodama123},
      {"function BTL_GetOpenedKotodama(base) asked = base; return 1 end", 0},
      {"function BTL_GetOpenedKotodama(base) asked = base; error('broken') end", 0},
      {"function BTL_GetOpenedKotodama(base) asked = base; return '0' end", 0},
      {"function BTL_GetOpenedKotodama(base) asked = base end", 0},
      {"asked = 120", 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.scripts);
    set_scripts(c.scripts);
    // With one value already on the stack, the check for a height of 1 catches both a leftover
    // result or error message and one pop too many.
    lua_pushinteger(g_script_state, 77);  // something of the caller's on the stack
    EXPECT_EQ(mode_->kotodama_drop(123, true), c.expected);
    EXPECT_EQ(script_number("asked"), 120.0);
    EXPECT_EQ(lua_gettop(g_script_state), 1) << "the stack is put back";
  }
  // The Lua state itself still exists; what is tested is a hook that is not set. TearDown closes
  // the state.
  plovik::data::backup_script_state = nullptr;
  EXPECT_EQ(mode_->kotodama_drop(123, true), 0) << "no script state";
}

TEST_F(RewardsTest, KotodamaNeedsANameAndUnforcedTheChance) {
  // The script agrees to everything, so a result of 0 below comes from the missing name, the
  // chance or the flag.
  set_scripts("function BTL_GetOpenedKotodama(base) return 0 end");
  EXPECT_EQ(mode_->kotodama_drop(456, true), 0) << "0x081001C8 has no name";
  // These calls are not forced, so both the chance in configuration value 41 and the battle's
  // zako_kotodama flag must allow the drop. Base 129 falls back to 120 and gives the same
  // candidate as 123.
  struct case_t {
    double chance;
    bool zako;
    int32_t expected;
  } cases[] = {{1.0, true, kKotodama123}, {0.0, true, 0}, {1.0, false, 0}};
  for (const case_t& c : cases) {
    configure({{162, 999}, {41, c.chance}});
    mode_->zako_kotodama = c.zako;
    EXPECT_EQ(mode_->kotodama_drop(129, false), c.expected) << c.chance << " " << c.zako;
  }
}

TEST_F(RewardsTest, LayoutResultTellsKotodamaKindOrYoukonAmount) {
  set_drops(0);
  // The result is 1 for a kotodama, the negated amount for youkon and 0 for neither. A refused
  // kotodama gives way to youkon: amount 5 becomes -5, unless the stock is already at the maximum
  // of 999 or the floor's amount is 0. Base 0 gives neither.
  struct case_t {
    const char* scripts;
    int32_t base;
    int32_t stock;
    int8_t special_amount;
    int32_t expected;
  } cases[] = {
      {"function BTL_GetOpenedKotodama(b) return 0 end", 123, 0, 5, 1},
      {"function BTL_GetOpenedKotodama(b) return 1 end", 123, 0, 5, -5},
      {"function BTL_GetOpenedKotodama(b) return 1 end", 123, 999, 5, 0},
      {"function BTL_GetOpenedKotodama(b) return 1 end", 123, 0, 0, 0},
      {"function BTL_GetOpenedKotodama(b) return 0 end", 0, 0, 5, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scripts << " base " << c.base << " stock " << c.stock);
    set_scripts(c.scripts);
    data::set_ivalue(data::kPartyYoukon, c.stock);
    set_floor({0.0f, 0.0f, 3, c.special_amount});
    EXPECT_EQ(mode_->add_reward_items(4, c.base, 6, 6, 0.0f), c.expected);
  }
}

// ---- Youkon and youriki ----

TEST_F(RewardsTest, YoukonDropByStockSourceAndFloorChances) {
  // The drop answers a kind, not an amount: 2 for a special source, 1 for a common one, 0 for
  // none. `second` picks which of the floor's two chances a common source uses, and the stock must
  // be below the maximum, with a negative maximum counted as 0.
  struct case_t {
    const char* name;
    int32_t stock;
    int32_t maximum;
    bool special, zako, second;
    floor_drops_t drops;
    bool floor;
    int32_t expected;
  } cases[] = {
      {"full stock, special", 10, 10, true, true, false, {100, 100}, true, 0},
      {"special ignores the floor's chances", 9, 10, true, false, false, {0, 0}, true, 2},
      {"common enemies give none", 0, 999, false, false, false, {100, 100}, true, 0},
      {"first chance", 0, 999, false, true, false, {100, 0}, true, 1},
      {"second chance", 0, 999, false, true, true, {100, 0}, true, 0},
      {"second chance taken", 0, 999, false, true, true, {0, 100}, true, 1},
      {"a negative maximum is 0", 0, -5, true, true, false, {100, 100}, true, 0},
      {"no floor record", 0, 999, true, true, false, {100, 100}, false, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    configure({{162, c.maximum}});
    data::set_ivalue(data::kPartyYoukon, c.stock);
    mode_->zako_youkon = c.zako;
    // Called after configure, so the floor record with this case's chances, or its absence, is
    // what the battle looks up last.
    set_floor(c.drops, c.floor);
    EXPECT_EQ(mode_->youkon_drop(c.special, c.second), c.expected);
  }
}

TEST_F(RewardsTest, DropDrawsStepTheirOwnEngineOfTheChangedDungeonRecord) {
  // A chance of one half lets the drawn number decide the result.
  set_floor({50.0f, 50.0f});
  data::dungeon_t& run = data::dungeon();
  run.get();
  // Set by hand so that the drop's clearing of it can be seen; the values are copied after this,
  // as the state before the draw.
  run.bytes.present = true;
  const data::dungeon_values_t before = run.raw();
  const int32_t got = mode_->youkon_drop(false, false);
  EXPECT_FALSE(run.bytes.present) << "marked changed for the save";
  // Repeats the expected draw by hand: one step of an engine started from the old second value.
  // The stored state must equal the state after exactly one step.
  plovik::Xorshift::xorshift_t<32> step{before.values_e[1]};
  const uint32_t drawn = step.next();
  EXPECT_EQ(run.raw().values_e[1], step.x);
  // The draw is scaled by 2^31 and must be below the chance. With 0.5, a draw of 2^30 - 1 drops
  // and 2^30 does not.
  EXPECT_EQ(got, 0.5 > drawn / 2147483648.0 ? 1 : 0);
  EXPECT_EQ(run.raw().values_e[0], before.values_e[0]);
  EXPECT_EQ(run.raw().values_e[2], before.values_e[2]);
  EXPECT_EQ(run.raw().values_a, before.values_a) << "the run's chance engine is not touched";
}

TEST_F(RewardsTest, YoukonAmountByKind) {
  // The special amount is negative to show that it is passed on as stored. Kind 2 reads that
  // amount, kind 0 gives nothing, and kinds 1 and 5 read the normal one. Without a floor record,
  // kind 2 gives 1.
  set_floor({0, 0, 3, -2});
  EXPECT_EQ(mode_->youkon_amount(0), 0);
  EXPECT_EQ(mode_->youkon_amount(1), 3);
  EXPECT_EQ(mode_->youkon_amount(5), 3);
  EXPECT_EQ(mode_->youkon_amount(2), -2);
  set_floor({}, false);
  EXPECT_EQ(mode_->youkon_amount(2), 1);
}

TEST_F(RewardsTest, YourikiDropByValetValueAndSpecialSources) {
  // A first chance of 100 percent makes the common enemy's result depend on the valet, the value
  // and the flag.
  set_floor({100.0f, 0.0f});
  const auto enemy = put_unit(kEnemy, {3, 3});
  // A valet is required, and its value must be below the limit of 100. A mutant or a kept race
  // gives 2 even with zako_youriki off, while a common enemy needs the flag and gives 1.
  struct case_t {
    const char* name;
    int32_t valet;
    int32_t value;
    uint32_t type;
    bool zako;
    int32_t expected;
  } cases[] = {
      {"no valet", 0, 0, 0, true, 0},           {"value at the limit", kValet, 100, 0, true, 0},
      {"common enemy", kValet, 10, 0, true, 1}, {"common enemies give none", kValet, 10, 0, false, 0},
      {"mutant", kValet, 10, 0x0400, false, 2}, {"kept race", kValet, 10, 0x0004, false, 2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    data::set_valet_youriki(kValet, c.value);
    // One unit serves all the cases; its type word is overwritten each time.
    enemy->type = c.type;
    mode_->zako_youriki = c.zako;
    EXPECT_EQ(mode_->youriki_drop(c.valet, *enemy, false), c.expected);
  }
}

TEST_F(RewardsTest, LastBossOfAGroupIsCountedOnce) {
  using unit::type_word::kBoss;
  // last_of_group both reads this set and adds to it, so the order of the calls below is part of
  // the test.
  std::set<int32_t> counted;
  const auto boss = put_unit(kGroupBoss, {3, 3}, kBoss);
  // The boss asked about is already down; what decides is whether another boss of its group still
  // stands.
  boss->hp_value = 0.0;
  const auto mate = put_unit(kGroupMate, {5, 5}, kBoss);
  const auto stranger = put_unit(kOtherGroup, {7, 7}, kBoss);

  const auto plain = put_unit(kLoneBoss, {8, 3});
  EXPECT_FALSE(mode_->last_of_group(counted, *plain)) << "not a boss";
  plain->type = kBoss;
  EXPECT_TRUE(mode_->last_of_group(counted, *plain)) << "a boss of no group";
  // A boss outside any group is answered directly and leaves no entry, so asking again would not
  // be refused as a repeat.
  EXPECT_TRUE(counted.empty());

  EXPECT_FALSE(mode_->last_of_group(counted, *boss)) << "its mate stands";
  mate->type = kBoss | unit::type_word::kValet;
  EXPECT_TRUE(mode_->last_of_group(counted, *boss)) << "valets do not count";
  EXPECT_EQ(counted, std::set<int32_t>{kGroupBoss});
  EXPECT_FALSE(mode_->last_of_group(counted, *boss)) << "a group counts once";

  // Without this the earlier entry would make the answer false whatever the mate's state.
  counted.clear();
  mate->type = kBoss;
  mate->hp_value = 0.5;
  EXPECT_TRUE(mode_->last_of_group(counted, *boss)) << "below 1 HP the mate is down; the other group stands";
  // Confirms that the other group's boss really was standing, so the true answer above shows that
  // it was ignored.
  EXPECT_GE(stranger->hp_value, 1.0);

  // youriki_drop counts the battle's own set.
  mode_->zako_youriki = false;
  data::set_valet_youriki(kValet, 0);
  EXPECT_EQ(mode_->youriki_drop(kValet, *boss, false), 2);
  EXPECT_EQ(mode_->lyriki, std::set<int32_t>{kGroupBoss});
  EXPECT_EQ(mode_->youriki_drop(kValet, *boss, false), 0) << "the group was counted";
}

// ---- Signs over the player ----

TEST_F(RewardsTest, YoukonSignAndItsLogLine) {
  // The sign appears for all four amounts, even 0; the log line needs both the flag and a non-zero
  // amount, and amount 1 uses its own text without a number.
  struct case_t {
    int32_t amount;
    bool log;
    std::vector<std::string> lines;
  } cases[] = {{5, true, {"\"5 youkon\""}}, {1, true, {"\"one youkon\""}}, {5, false, {}}, {0, true, {}}};
  put_player({4, 4});
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << " " << c.log);
    screen_->records.clear();
    mode_->popup_youkon(c.amount, c.log);
    // Finishes what the screen still has pending before the records are read.
    screen_->finish_all();
    const std::vector<std::string> signs = records_named("pop_youkon");
    ASSERT_EQ(signs.size(), 1u);
    // Searching backwards from position 0 makes this a test of the beginning: the first argument
    // must be the amount.
    EXPECT_EQ(signs[0].rfind(std::to_string(c.amount) + ", ", 0), 0u) << signs[0];
    EXPECT_EQ(records_named("log"), c.lines);
    if (!c.lines.empty()) {
      // The log line must come after the wait of 0.25, so the positions of both names in the
      // overall record are compared.
      const std::vector<std::string> names = screen_->names();
      const auto wait = std::find(names.begin(), names.end(), "wait_time");
      ASSERT_NE(wait, names.end());
      EXPECT_LT(wait - names.begin(), std::find(names.begin(), names.end(), "log") - names.begin());
      EXPECT_EQ(records_named("wait_time"), std::vector<std::string>{"0.25"});
    }
  }
  // The player is held in two places, the unit list and the cached reference, and both must be
  // emptied for the battle to find none.
  mode_->units.clear();
  mode_->player_ref.reset();
  screen_->records.clear();
  mode_->popup_youkon(5, true);
  EXPECT_TRUE(screen_->records.empty()) << "nothing without a player";
}

TEST_F(RewardsTest, KotodamaSignAndItsLogLine) {
  put_player({4, 4});
  mode_->popup_kotodama(kKotodama123, true);
  screen_->finish_all();
  EXPECT_EQ(records_named("pop_kotodama").size(), 1u);
  const std::vector<std::string> lines = records_named("log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("KOTO"), std::string::npos) << lines[0];
  screen_->records.clear();
  // Id 0 still shows the sign but has no name to put in a line.
  mode_->popup_kotodama(0, true);
  EXPECT_EQ(records_named("pop_kotodama").size(), 1u);
  EXPECT_TRUE(records_named("log").empty()) << "no line for id 0";
}

// ---- Item rot ----

data::passive_record_t rot_row(record_t& row) {
  // Only a view: the row must stay where it is for as long as the view is used.
  return data::passive_record_t(reinterpret_cast<const uint8_t*>(row.bytes().data()));
}

// Adds a player who holds four rot passives. A passive names the item it works on, the item that
// one turns into, the amount added to its rot and the cap on that amount's result.
class ItemRotTest : public RewardsTest {
 protected:
  void SetUp() override {
    RewardsTest::SetUp();
    using P = data::passive_layout;
    rows_.push_back(record_t(P{}, 0x24000110));
    rows_.back().set(P::kind, 110).set(P::target, kPotion).set(P::value, kRotten, 0);
    rows_.back().set(P::first_amount, 10.0f).set(P::second_amount, 100.0f);
    // An advance of 0.25 is below the smallest step of 1, which shows the rounding up.
    rows_.push_back(record_t(P{}, 0x24000111));
    rows_.back().set(P::kind, 110).set(P::target, kPotion2).set(P::value, kRotten, 0);
    rows_.back().set(P::first_amount, 0.25f).set(P::second_amount, 50.0f);
    // An advance of 60 exceeds its own cap of 50, which shows the capping.
    rows_.push_back(record_t(P{}, 0x24000113));
    rows_.back().set(P::kind, 110).set(P::target, kBonusFirst).set(P::value, kRotten, 0);
    rows_.back().set(P::first_amount, 60.0f).set(P::second_amount, 50.0f);
    // This one names a piece of equipment, so if the rod stays unchanged it is because equipment
    // is passed over, not because no passive matches.
    rows_.push_back(record_t(P{}, 0x24000112));
    rows_.back().set(P::kind, 110).set(P::target, kRodWeapon).set(P::value, kRotten, 0);
    rows_.back().set(P::first_amount, 10.0f).set(P::second_amount, 50.0f);
    player_ = put_player({4, 4});
    // Done after the last row is added: the views point into the rows, and a growing vector could
    // move them.
    for (record_t& row : rows_) {
      const data::passive_record_t view = rot_row(row);
      player_->shared.emplace(plovik::info::passive{110}, data::passive_entry_t{{view.id(), 0, view}, 1});
    }
  }

  // The second constructor argument is 2 for an identified item and 1 for an unidentified one; the
  // difference decides whether the change is written to the log.
  static data::item_t bag_item(int32_t id, float rot, bool identified) {
    data::item_t item(id, identified ? 2 : 1);
    item.set_rot(rot);
    return item;
  }

  // Must not change while the player's passives are in use, since they look into these rows.
  // Declared before player_, it is destroyed after it.
  std::vector<record_t> rows_;
  std::shared_ptr<unit_test_support::test_unit_t> player_;
};

TEST_F(ItemRotTest, RotValue150TurnsAtOnceAndRotValue0OnlyAdvances) {
  data::inventory_t& bag = data::bag_for_write();
  // The order of insertion gives the indices checked below: 0, 2 and 3 hold potions with rot of
  // 100 or more, 1 a fresh item and 4 the rod.
  bag.insert(bag_item(kPotion, 150.0f, true));
  bag.insert(bag_item(kPotion2, 0.0f, true));
  bag.insert(bag_item(kPotion, 100.0f, true));
  bag.insert(bag_item(kPotion, 120.0f, false));
  data::item_t rod(kRodWeapon, 2);
  // Level and rot share a field, so an advance applied to the rod by mistake would show as a
  // changed level.
  rod.set_level(4);
  bag.insert(rod);

  EXPECT_TRUE(mode_->rot_items());
  const data::inventory_t& after = data::bag();
  ASSERT_EQ(after.size(), 5u);
  // The id and the looked-up unit record must change together, and the rot starts again at 0 for
  // the new item.
  for (size_t i : {0u, 2u, 3u}) {
    EXPECT_EQ(after[i].id, kRotten) << i;
    EXPECT_EQ(after[i].unit.id(), kRotten) << i;
    EXPECT_EQ(after[i].rot(), 0.0f) << i;
  }
  EXPECT_EQ(after[1].id, kPotion2);
  EXPECT_EQ(after[1].rot(), 1.0f) << "rot 0 is advanced to at least 1";
  EXPECT_EQ(after[4].id, kRodWeapon);
  EXPECT_EQ(after[4].level(), 4) << "equipment never rots";

  const std::vector<std::string> lines = records_named("log");
  EXPECT_EQ(lines.size(), 2u) << "the unidentified item turns quietly";
  for (const std::string& line : lines) EXPECT_NE(line.find("rotted"), std::string::npos) << line;
  // Three items turn in this call, yet the sound is played once.
  EXPECT_EQ(records_named("play_se"), std::vector<std::string>{"\"ef098\", 1"}) << "one sound a call";
  for (const auto& r : screen_->records) {
    if (r.name == "log" || r.name == "play_se") {
      EXPECT_NE(r.queue, 'b') << r.name;
    }
  }
}

TEST_F(ItemRotTest, AdvanceIsCappedAndAtLeastOne) {
  struct case_t {
    int32_t id;
    float rot;
    float expected;
  } cases[] = {
      {kPotion2, 0.0f, 1.0f},      // 0 + 0.25, raised to 1
      {kBonusFirst, 0.0f, 50.0f},  // 0 + 60, capped at 50
  };
  for (const case_t& c : cases) {
    data::inventory_t& bag = data::bag_for_write();
    bag.clear();
    bag.insert(bag_item(c.id, c.rot, true));
    // False means that nothing turned; the rot itself has still moved on, as the next checks show.
    EXPECT_FALSE(mode_->rot_items()) << "rot 0 never turns";
    ASSERT_EQ(data::bag()[0].id, c.id);
    EXPECT_EQ(data::bag()[0].rot(), c.expected) << c.id;
  }
}

// The passives belong to the player, so without one even a rot of 150, which would turn at once,
// is left as it is.
TEST_F(ItemRotTest, NothingWithoutAPlayer) {
  data::bag_for_write().insert(bag_item(kPotion, 150.0f, true));
  mode_->units.clear();
  mode_->player_ref.reset();
  EXPECT_FALSE(mode_->rot_items());
  EXPECT_EQ(data::bag()[0].id, kPotion);
  EXPECT_EQ(data::bag()[0].rot(), 150.0f);
}

}  // namespace rewards_test
