// The battle's throw slots on the floor controller's fixture: the throw
// records, throws from the bag and from underfoot, what a refused throw
// leaves, and the throw's safety for the camp's default action.
#include "items_fixture.h"

namespace {

using namespace items_fixture;
namespace unit = battle::unit;

// ---- The throw skill of an item ----

TEST_F(ItemsTest, ThrowSkillByTypeAndSubId) {
  // The expected skill follows the item's type, and for the two type 10 tools the sub-id as well:
  // 0x21000063 has a throw of its own, while 0x21000062 ends at the plain throw. all_skills mounts
  // no row for kBombThrow.
  struct case_t {
    int32_t item;
    int32_t expected;
  };
  for (const case_t c :
       {case_t{kHerb, kStackThrow}, case_t{kBlade, kWeaponThrow}, case_t{kOwnTool, kOwnToolThrow},
        case_t{kBombTool, kPlainThrow}, case_t{kShield, kPlainThrow}, case_t{kRing, kPlainThrow}}) {
    const data::skill_record_t skill = battle::io_t::throw_skill(c.item);
    // An item whose record is found gives a skill that tests true. The assertion stops the test
    // here, so that id() is not read from an empty record.
    ASSERT_TRUE(skill) << std::hex << c.item;
    EXPECT_EQ(skill.id(), c.expected) << std::hex << c.item;
  }
  EXPECT_FALSE(battle::io_t::throw_skill(0x01000AFF)) << "an item without a record";
}

// mount_skills rewrites the skill table, so the same tool is looked up against two tables. With
// its own throw left out the plain throw answers, and with both left out the result is an empty
// record.
TEST_F(ItemsTest, ThrowSkillFallsBackToThePlainThrowAndThenToNone) {
  mount_skills(all_skills({kOwnToolThrow}));
  ASSERT_TRUE(battle::io_t::throw_skill(kOwnTool));
  EXPECT_EQ(battle::io_t::throw_skill(kOwnTool).id(), kPlainThrow);
  mount_skills(all_skills({kOwnToolThrow, kPlainThrow}));
  EXPECT_FALSE(battle::io_t::throw_skill(kOwnTool));
}

// The ids of the three action skills are not consecutive, so a kind is mapped to its record and
// not added to a base id. A kind outside 0 to 2 yields an empty record here, which tests false.
TEST_F(ItemsTest, ActionSkillsOfTheThrowKinds) {
  EXPECT_EQ(battle::io_t::action_skill(0).id(), kAction0);
  EXPECT_EQ(battle::io_t::action_skill(1).id(), kAction1);
  EXPECT_EQ(battle::io_t::action_skill(2).id(), kAction2);
  EXPECT_FALSE(battle::io_t::action_skill(-1)) << "no record in these tables";
  EXPECT_FALSE(battle::io_t::action_skill(3));
}

// ---- Throwing from the bag ----

TEST_F(ItemsTest, ThrowFromAStackTakesOneAtATime) {
  struct case_t {
    int32_t count;
    size_t entries_left;
  };
  // A stack of 3 keeps its bag entry with 2 left. A single herb takes its entry with it, so the
  // bag ends empty.
  for (const case_t c : {case_t{3, 1}, case_t{1, 0}}) {
    SCOPED_TRACE(c.count);
    data::bag_for_write().reset(15);
    // The herb thrown in the previous case still lies on the player's cell, since the rules double
    // records the use without carrying it out. items_at returns a list of its own, so removing
    // from lowers does not disturb the loop.
    for (const auto& lying : items_at(kPlayerCell)) mode_->lowers.remove(lying->id());
    uses_.clear();
    const int32_t at = carry(item_of(kHerb, c.count));
    // The result 6 stands for a use handed to the turn, and -1 for a refusal. The last argument is
    // the throw kind, which picks the action skill.
    EXPECT_EQ(io_->aim_item(at, menu_, 0), 6);
    ASSERT_EQ(data::bag().size(), c.entries_left);
    // The emptied bag of the second case has no entry 0 to read.
    if (c.entries_left) {
      EXPECT_EQ(data::bag()[0].count(), c.count - 1);
    }
    const auto lying = items_at(kPlayerCell);
    ASSERT_EQ(lying.size(), 1u);
    EXPECT_EQ(lying[0]->item.count(), 1);
    // The use carries the thrown item, the action skill and the throw skill, and holds the figure hidden.
    ASSERT_EQ(uses_.size(), 1u);
    // This compares identity, not content: the use must point at the very object that now lies on
    // the floor.
    EXPECT_EQ(uses_[0].item.lock(), lying[0]);
    EXPECT_EQ(uses_[0].record.id(), kAction0);
    EXPECT_EQ(uses_[0].skill.id(), kStackThrow);
    EXPECT_NE(uses_[0].keep_a, nullptr);
    EXPECT_FALSE(calls("hide_actor").empty());
  }
}

TEST_F(ItemsTest, ThrowOfAnEquippedWeaponUnequipsItFirst) {
  // worn writes the race into the field that a stackable item uses for its count, which marks the
  // blade as equipped by the player.
  const int32_t at = carry(worn(kBlade, kPlayerRace));
  EXPECT_EQ(io_->aim_item(at, menu_, 1), 6);
  EXPECT_TRUE(data::bag().empty());
  const auto lying = items_at(kPlayerCell);
  ASSERT_EQ(lying.size(), 1u);
  // Owner 0 means worn by nobody. An object made from the entry as it was before the unequipping
  // would still carry kPlayerRace.
  EXPECT_EQ(lying[0]->item.owner(), 0);
  // Taking the weapon off refreshes the HP gauge, exactly once for the whole throw.
  EXPECT_EQ(calls("change_pc_hp").size(), 1u);
  ASSERT_EQ(uses_.size(), 1u);
  EXPECT_EQ(uses_[0].record.id(), kAction1);
  EXPECT_EQ(uses_[0].skill.id(), kWeaponThrow);
}

// A refused throw leaves the bag, the weapon's owner and the HP gauge as they were.
TEST_F(ItemsTest, RefusedThrowChangesNothing) {
  struct case_t {
    const char* name;
    int32_t kind;
    // Runs after the full skill table and a player are back and before the blade goes into the
    // bag, so a case spoils one condition only.
    std::function<void()> arrange;
  };
  const std::vector<case_t> cases = {
      {"kind 3", 3, [] {}},
      {"no throw skill at all", 0,
       [this] {
         // Kind 0 still finds its action skill in this table. The refusal therefore comes from the
         // missing weapon throw together with the missing plain throw.
         std::vector<record_t> skills = {throw_row(kAction0)};
         mount_skills(skills);
       }},
      {"no player", 0, [this] { remove_player(); }},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the skills that the previous case took away. It also makes the player and the
    // controller anew, so io_ points to a new object from here on.
    mount_skills(all_skills());
    data::bag_for_write().reset(15);
    // Drops the screen calls recorded so far, so that the gauge check below counts this case
    // alone.
    screen_->records.clear();
    c.arrange();
    // The blade is worn on purpose: a throw refused too late would show in its owner or in a gauge
    // call, which an unworn item could not reveal.
    const int32_t at = carry(worn(kBlade, kPlayerRace));
    const auto before = bag_items();
    battle::io_t::throw_record_t record;
    EXPECT_FALSE(io_->aim_targets_free(at, c.kind));
    EXPECT_FALSE(io_->aim_targets_occupied(at, c.kind));
    EXPECT_EQ(io_->aim_item(at, menu_, c.kind), -1);
    // The record is there to be passed in; its content after a refusal is not checked.
    EXPECT_FALSE(io_->prepare_throw(at, record, c.kind));
    EXPECT_EQ(bag_items(), before);
    EXPECT_EQ(data::bag()[static_cast<size_t>(at)].owner(), kPlayerRace);
    EXPECT_TRUE(calls("change_pc_hp").empty());
    EXPECT_TRUE(items_at(kPlayerCell).empty());
    EXPECT_TRUE(uses_.empty());
  }
}

TEST_F(ItemsTest, CanThrowChecks) {
  const int32_t herb = carry(item_of(kHerb, 2));
  const int32_t plain = carry(item_of(kPlainItem));
  const int32_t special = carry(item_of(kSpecialHerb));
  EXPECT_TRUE(io_->can_aim_item(herb, false));
  // The second argument asks for the special throw. The herb has the ordinary throwable flag 0x80
  // but not the extra bit, so it passes one question and fails the other.
  EXPECT_FALSE(io_->can_aim_item(herb, true)) << "the special throw needs +71 bit 0x04";
  EXPECT_TRUE(io_->can_aim_item(special, true));
  EXPECT_FALSE(io_->can_aim_item(plain, false)) << "not throwable";
  // The bag holds three entries, so index 99 lies outside it and is answered with false.
  EXPECT_FALSE(io_->can_aim_item(99, false));
  grant(kThrowAllowed);
  EXPECT_TRUE(io_->can_aim_item(herb, false)) << "a kind-25 row without the bit allows it";
  // Granted passives add up, so kThrowAllowed is still in force here. One kind 25 row with the bit
  // set is enough to forbid throwing, whatever the other rows say.
  grant(kNoThrow);
  EXPECT_FALSE(io_->can_aim_item(herb, false));
  EXPECT_FALSE(io_->can_act_on_floor_item(item_of(kHerb)));
}

// ---- Throwing from underfoot ----

TEST_F(ItemsTest, ThrowFromUnderfootSplitsAStack) {
  const auto stack = lay_item(item_of(kHerb, 3));
  bool play_sound = true;
  ASSERT_TRUE(io_->can_act_on_floor_item(item_of(kHerb, 3)));
  // The argument is a separate copy that describes the item. The object underfoot is found from
  // it, and the split shows on that object: 3 becomes 2, and a new object with count 1 goes to the
  // turn.
  EXPECT_EQ(io_->act_on_floor_item(std::make_shared<data::item_t>(item_of(kHerb, 3)), play_sound, menu_, 2),
            6);
  EXPECT_EQ(stack->item.count(), 2);
  ASSERT_EQ(uses_.size(), 1u);
  ASSERT_NE(uses_[0].item.lock(), nullptr);
  EXPECT_NE(uses_[0].item.lock(), stack);
  // The use refers to its item through a base type, so the cast is needed to read the count.
  EXPECT_EQ(std::static_pointer_cast<unit::litem_t>(uses_[0].item.lock())->item.count(), 1);
  EXPECT_EQ(uses_[0].record.id(), kAction2);
  EXPECT_NE(uses_[0].keep_a, nullptr);
}

TEST_F(ItemsTest, ThrowFromUnderfootOfASingleItemThrowsTheObjectItself) {
  const auto blade = lay_item(item_of(kBlade));
  bool play_sound = true;
  EXPECT_EQ(io_->act_on_floor_item(std::make_shared<data::item_t>(item_of(kBlade)), play_sound, menu_, 0), 6);
  ASSERT_EQ(uses_.size(), 1u);
  EXPECT_EQ(uses_[0].item.lock(), blade);
  // Nothing was split off or taken out of the bag, so the use has no figure to keep hidden.
  EXPECT_EQ(uses_[0].keep_a, nullptr);
  // No herb lies underfoot, so there is no object to throw. The next call names the blade that
  // does lie there, but kind 3 has no action skill.
  EXPECT_EQ(io_->act_on_floor_item(std::make_shared<data::item_t>(item_of(kHerb)), play_sound, menu_, 0), -1);
  EXPECT_EQ(io_->act_on_floor_item(std::make_shared<data::item_t>(item_of(kBlade)), play_sound, menu_, 3),
            -1);
}

// ---- Throw safety ----

class ThrowSafetyTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
    // asked for before going on.
    if (HasFatalFailure()) return;
    // The double ignores the skill and the unit and returns the groups that the test laid out. It
    // counts its calls, so a test can tell whether the targets were looked at.
    battle::rules_table().targets_of_skill = [this](const data::skill_record_t&, unit::unit_t&) {
      ++resolved_;
      return groups_;
    };
  }
  void TearDown() override {
    // The rules table outlives the test and its lambda points to this fixture, so the entry is
    // cleared first. The groups follow, because their units were built over mode_, which the base
    // fixture looks after.
    battle::rules_table().targets_of_skill = nullptr;
    groups_.clear();
    ItemsTest::TearDown();
  }
  // A unit of that type word on the cell, in a target group of its own.
  void target(uint32_t type, grid_point_t at) {
    const unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                                data::find_unit_record(kPlayerRace), at.x,
                                                                at.y, 4, type, {1u, 2u, 3u, 4u});
    auto made = std::make_shared<unit::player_unit_t>(init);
    // The units are alike but for this word, which is what the tests tell party and enemy by.
    // Setting it here makes it hold whatever the constructor did with it.
    made->type = type;
    groups_.push_back(battle::target_group_t{{{at.x, at.y}}, {made}});
  }
  std::vector<battle::target_group_t> groups_;
  int32_t resolved_ = 0;
};

// The herb's throw skill is kStackThrow, which carries the helpful bit 0x04. That alone settles
// the first question, so the target double is not called; the second question does read the
// groups.
TEST_F(ThrowSafetyTest, HelpfulThrowIsSafeWithoutLookingAtTargets) {
  const int32_t herb = carry(item_of(kHerb));
  target(unit::type_word::kValet, {kPlayerCell.x, kPlayerCell.y + 1});
  EXPECT_TRUE(io_->aim_targets_free(herb, 1));
  EXPECT_EQ(resolved_, 0);
  EXPECT_TRUE(io_->aim_targets_occupied(herb, 1)) << "a helpful throw wants a party unit";
  groups_.clear();
  target(unit::type_word::kOrdinary, {kPlayerCell.x, kPlayerCell.y + 1});
  EXPECT_FALSE(io_->aim_targets_occupied(herb, 1));
}

// One valet among the targets makes the throw unsafe, and one enemy is enough to give it a target.
// The mixed case shows that the two answers are independent: false for the first and true for the
// second.
TEST_F(ThrowSafetyTest, OffensiveThrowByItsTargets) {
  struct case_t {
    const char* name;
    std::vector<uint32_t> types;
    bool safe;
    bool has_target;
  };
  const std::vector<case_t> cases = {
      {"no targets", {}, true, false},
      {"a valet", {unit::type_word::kValet}, false, false},
      {"a valet and an enemy", {unit::type_word::kValet, unit::type_word::kOrdinary}, false, true},
      {"an enemy", {unit::type_word::kOrdinary}, true, true},
  };
  // The special herb is of type 6 like the helpful herb, yet its expected answers are those of the
  // blade.
  for (const bool special : {false, true}) {
    for (const case_t& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (special ? " (special herb)" : " (blade)"));
      data::bag_for_write().reset(15);
      const int32_t at = carry(special ? item_of(kSpecialHerb) : item_of(kBlade));
      groups_.clear();
      // Places the targets on successive cells to the right of the player, one group to a cell.
      int32_t x = kPlayerCell.x + 1;
      for (uint32_t type : c.types) target(type, {x++, kPlayerCell.y});
      EXPECT_EQ(io_->aim_targets_free(at, 1), c.safe);
      EXPECT_EQ(io_->aim_targets_occupied(at, 1), c.has_target);
    }
  }
}

// The groups are handed over nearest first, the enemy one cell away and the valet three. Kind 0
// stops at the enemy, while kind 1 goes on to the valet and finds the throw unsafe.
TEST_F(ThrowSafetyTest, KindZeroLooksOnlyAtTheNearestGroup) {
  const int32_t at = carry(item_of(kBlade));
  target(unit::type_word::kOrdinary, {kPlayerCell.x + 1, kPlayerCell.y});
  target(unit::type_word::kValet, {kPlayerCell.x + 3, kPlayerCell.y});
  EXPECT_TRUE(io_->aim_targets_free(at, 0)) << "the enemy in front stops the throw";
  EXPECT_FALSE(io_->aim_targets_free(at, 1)) << "other kinds reach every group";
  // Kind 3 has no action skill, so both questions are answered with false although an enemy stands
  // in reach.
  EXPECT_FALSE(io_->aim_targets_free(at, 3));
  EXPECT_FALSE(io_->aim_targets_occupied(at, 3));
}

}  // namespace
