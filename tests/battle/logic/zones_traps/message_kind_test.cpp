// The message rows and the registry of message arguments: which entries a
// row consumes, and how old entries leave on an injected clock.
#include "battle/logic/zones_traps/message_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/item.h"
#include "data/tables.h"
#include "zones_traps_fixture.h"

namespace message_kind_test {

using namespace zones_traps_fixture;

constexpr int32_t kPotion = 0x02000031;  // an item of the unit table
constexpr int32_t kScroll = 0x02000032;  // another item id
constexpr int32_t kSkill = 0x10000690;   // the skill id a row's registration names
const std::vector<std::string_view> kRoom = {"#####", "#111#", "#111#", "#####"};

// The registry is shared by the whole process, so the fixture empties it around each test and runs
// it on now_, which the tests advance by hand. A test calls world() first, then sets caster_, then
// registers entries and runs a row.
class MessageKindTest : public ZonesTrapsTest {
 protected:
  void SetUp() override {
    ZonesTrapsTest::SetUp();
    registry().clear();
    // set_clock returns the clock it replaces, which TearDown needs to restore it.
    previous_ = registry().set_clock([this] { return now_; });
  }
  void TearDown() override {
    registry().clear();
    // The injected clock captures this, so it must be gone before the fixture is destroyed;
    // otherwise a later call would read now_ from a dead object.
    registry().set_clock(previous_);
    ZonesTrapsTest::TearDown();
  }
  static logic::message_registry_t& registry() { return logic::message_registry(); }

  // Only kPotion gets a unit record; kScroll has none, which the registration test relies on. Text
  // group 1 holds names by id, group 2 the message lines by the number a row carries in param 0.
  void world() {
    ZonesTrapsTest::world(kRoom, {}, {race_row(kPotion, 1, 6)});
    test_support::set_battle_texts({{1, {{kCaster, {"Mage"}}, {kPotion, {"Tonic"}}}},
                                    {2,
                                     {{400, {"<unit> uses <item>."}},
                                      {401, {"<unit> sighs."}},
                                      {402, {"<unit> mixes <item> and <item2>."}}}}});
  }

  // A message row used by the caster; `item_id` stands for the item used.
  bool run_row(int32_t message, int32_t item_id = 0, int32_t row_id = kSkill) {
    // The caster is both user and target. The item goes into use_ after the kind is made and
    // before before_compute, the call that looks up entries. The result is false only for a row
    // whose message is 0 in these tests.
    auto kind = kind_of<logic::message_t>(skill_row_t(row_id).effect(69).param(0, message), caster_, caster_);
    use_->item_id = item_id;
    auto parts = all();
    return kind->before_compute(parts);
  }
  void add(int32_t subject, int32_t use, const char* text) { registry().add(subject, use, text); }

  // Seconds on the injected clock; entries take this value as their registration time.
  double now_ = 100.0;
  logic::message_registry_t::clock_t previous_;
  std::shared_ptr<test_unit_t> caster_;
};

// The user's name and the item's text each get their own colour tag. The entry leaves the registry
// with the line it filled, so a second use could not show it again.
TEST_F(MessageKindTest, ARegisteredItemNameFillsTheLineOfItsSubjectAndUse) {
  world();
  caster_ = enemy({1, 1}, kCaster);
  add(kCaster, kPotion, "Tonic");
  ASSERT_TRUE(run_row(400, kPotion));
  EXPECT_EQ(lines<5>(), std::vector<std::string>{"[ff8000]Mage[] uses [ffff40]Tonic[]."});
  EXPECT_TRUE(registry().entries().empty()) << "consumed";
}

TEST_F(MessageKindTest, SubjectsAndUsesMatchByTheirKinds) {
  world();
  caster_ = enemy({1, 1}, kCaster);
  const int32_t unit_id = static_cast<int32_t>(caster_->id());
  // An entry is consumed only if both halves match. The subject may be the caster's race or its
  // unit id; the use may be the item used or, as in the row with item 0, the skill id of the row
  // itself.
  const struct {
    const char* what;
    int32_t subject;
    int32_t use;
    int32_t item_used;
    bool consumed;
  } cases[] = {
      {"the race and the item", kCaster, kPotion, kPotion, true},
      {"the unit's own id", unit_id, kPotion, kPotion, true},
      {"another item", kCaster, kScroll, kPotion, false},
      {"the row's skill id", kCaster, kSkill, 0, true},
      {"another race", kCaster + 1, kPotion, kPotion, false},
      {"a race id of another kind", kCaster | 0x01000000, kPotion, kPotion, false},
      {"another unit", unit_id + 1, kPotion, kPotion, false},
  };
  // The top byte of an id tells its kind. The cases with a unit id mean something only if the
  // caster's id really is of kind 0x20, so this is checked before the loop.
  ASSERT_EQ(static_cast<uint32_t>(unit_id) >> 24, 0x20u);
  for (const auto& c : cases) {
    registry().clear();
    add(c.subject, c.use, "Tonic");
    ASSERT_TRUE(run_row(400, c.item_used)) << c.what;
    EXPECT_EQ(registry().entries().empty(), c.consumed) << c.what;
    // A row without a matching entry still prints its line, only without the item's text; the line
    // is therefore present in each case and just its content differs.
    const std::string line = lines<5>().at(0);
    EXPECT_EQ(line.find("Tonic") != std::string::npos, c.consumed) << c.what << ": " << line;
  }
}

// Tonic is registered at 100 and Elixir at 110. At 130 Tonic is exactly 30 seconds old and stays;
// at 130.5 it is 30.5 old and leaves, while Elixir is 20.5 old and stays.
TEST_F(MessageKindTest, EntriesOlderThanThirtySecondsLeaveUnused) {
  world();
  caster_ = enemy({1, 1}, kCaster);
  add(kCaster, kPotion, "Tonic");
  now_ += 10.0;
  add(kCaster + 1, kPotion, "Elixir");

  // 30 seconds exactly: both stay, neither matches this use.
  now_ += 20.0;
  // Entries are checked for age only when a row runs, so a row that matches nothing is run here to
  // show that the limit itself is still inside.
  ASSERT_TRUE(run_row(401, kScroll));
  ASSERT_EQ(registry().entries().size(), 2u);

  // Past 30 seconds the first leaves without filling anything, although it
  // names this subject and use.
  now_ += 0.5;
  // This use would match Tonic, so its absence from the line shows that old entries leave before
  // matching begins.
  ASSERT_TRUE(run_row(400, kPotion));
  ASSERT_EQ(lines<5>().size(), 1u);
  EXPECT_EQ(lines<5>()[0].find("Tonic"), std::string::npos);
  const auto left = registry().entries();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(*left[0].text, "Elixir");
  EXPECT_EQ(left[0].registered, 110.0);
}

TEST_F(MessageKindTest, TwoArgumentsFillTheItemPlaceholdersInOrder) {
  world();
  caster_ = enemy({1, 1}, kCaster);
  // Both entries have the same subject and use: a second registration does not replace the first,
  // and the earlier one fills the first placeholder.
  add(kCaster, kPotion, "Tonic");
  add(kCaster, kPotion, "Salve");
  ASSERT_TRUE(run_row(402, kPotion));
  EXPECT_EQ(lines<5>(),
            std::vector<std::string>{"[ff8000]Mage[] mixes [ffff40]Tonic[] and [ffff40]Salve[]."});
}

// The entry is 100 seconds old when the row runs and would leave if the registry were swept. It
// stays because message 0 returns false before that step.
TEST_F(MessageKindTest, ARowWithoutAMessageDoesNothing) {
  world();
  caster_ = enemy({1, 1}, kCaster);
  add(kCaster, kPotion, "Tonic");
  now_ += 100.0;
  EXPECT_FALSE(run_row(0, kPotion));
  EXPECT_TRUE(act_->orders.empty());
  EXPECT_EQ(registry().entries().size(), 1u) << "not even the old entries are looked at";
}

TEST_F(MessageKindTest, RegisteringAnItemTakesItsDisplayName) {
  world();
  plovik::data::item_t known(plovik::data::find_unit_record(kPotion), 1);
  logic::register_message_arg(kCaster, kPotion, known);
  // The default item gets an id but no record, so it has no display name to register; the call
  // must leave the registry unchanged rather than add an empty text.
  plovik::data::item_t unknown;
  unknown.id = kScroll;
  logic::register_message_arg(kCaster, kScroll, unknown);

  const auto entries = registry().entries();
  ASSERT_EQ(entries.size(), 1u) << "an item without a record is not registered";
  EXPECT_EQ(entries[0].subject_id, kCaster);
  EXPECT_EQ(entries[0].use_id, kPotion);
  EXPECT_EQ(entries[0].placeholder, plovik::battle::placeholder_item);
  EXPECT_EQ(entries[0].registered, 100.0);
  ASSERT_NE(entries[0].colour, nullptr);
  EXPECT_EQ(*entries[0].colour, L"[ffff40]");
  ASSERT_NE(entries[0].text, nullptr);
  EXPECT_EQ(*entries[0].text, known.display_name());
  EXPECT_FALSE(entries[0].text->empty());
}

}  // namespace message_kind_test
