/*
 * Checks what a bag row shows in the list and which details it asks for when the cursor rests on
 * it. A row is built from an item and its place in the bag; details() combines them with a mode
 * and with a view that says who the active player is and which viewers exist. describe() turns the
 * resulting requests into short strings, so a case can compare kind, order and numbers in one go.
 * The item tables must be mounted before a row is made, and the bag is shared game data that has
 * to be refilled for each case.
 */
#include "camp/menus/item_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../data/game_fixture.h"
#include "data/inventory.h"
#include "plib/pdl.h"

namespace item_rows_test {

using namespace plovik::camp;
using plovik::data::item_t;
using S = plovik::data::skill_layout;

constexpr int32_t kHero = game_test::kHero;
constexpr int32_t kValet = game_test::kValet;
constexpr int32_t kPotion = game_test::kPotion;  // type 6, stacks of 3
constexpr int32_t kHerb = game_test::kHerb;      // type 10
constexpr int32_t kOdd = game_test::kOdd;        // type 6, does not stack
constexpr int32_t kSword = game_test::kSword;    // weapon the hero can wear
constexpr int32_t kAxe = game_test::kAxe;        // weapon the hero cannot wear
constexpr int32_t kArmor = game_test::kArmor;
constexpr int32_t kHone = 0x02000010;     // type 10: raises the worn weapon 5 levels
constexpr int32_t kMystery = 0x02000011;  // type 6, unidentified until known, has a skill
constexpr int32_t kValetIcon = 0x33;
constexpr int32_t kPotionIcon = 0x1A;

// A bag row whose own choices (enabled, decide) do not matter here.
class bag_row_t : public packed_items_item_data_t {
 public:
  // Item and index are given separately and need not agree: one case passes an index past the end
  // of the bag to act as a list item from elsewhere.
  bag_row_t(const item_t& item, int32_t index, int32_t forced_mode = 0)
      : packed_items_item_data_t(nullptr, &plovik::data::bag_section(), item, index),
        forced_mode(forced_mode) {}
  bool enabled() const override { return true; }
  void on_cursor(handles_t&) const override {}
  // 0 means the row has no wish of its own, so the mode passed to details() stands. Any other
  // value replaces it.
  void adjust_mode(int32_t& mode) const override {
    if (forced_mode != 0) mode = forced_mode;
  }
  int32_t decide(itemlike_menu_t&, menu2::CMenu2Item&, const plovik::inputter::state_t&,
                 bool) const override {
    return kStay;
  }
  std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<bag_row_t>(*this); }
  int32_t forced_mode;
};

// State 2 makes the item identified; the tests pass 1 where they want it unidentified. The second
// argument shares one field: it is the wearer for equipment and the count for other items. Its
// default of 1 would make the hero the wearer of a weapon, so the equipment cases give the owner
// explicitly. A level is set for equipment only.
item_t made(int32_t id, int32_t count_or_owner = 1, int32_t level = 0) {
  item_t item(id, 2);
  item.count_or_owner = count_or_owner;
  if (item.is_equipment()) item.set_level(level);
  return item;
}

// The pointer is checked because building a std::string from a null one is undefined. The size is
// passed along so that the length does not depend on a terminator.
std::string text(const plovik::string_t& s) { return std::string(s.c_str() ? s.c_str() : "", s.size()); }

// A request as "kind id level owner value".
std::string describe(const item_detail_t& d) {
  // The value field is read by kind: for a comparison it is printed as the sign, which is 1 for a
  // raised copy, and for a balloon it is the number of levels added.
  switch (d.kind) {
    case item_detail_t::kItemSkillPreview:
      return "item-skill " + std::to_string(d.skill) + " " + std::to_string(d.own);
    case item_detail_t::kSkillPreview:
      return "skill " + std::to_string(d.skill);
    case item_detail_t::kCompare:
      return "compare " + std::to_string(d.item.id) + " L" + std::to_string(d.item.level()) + " owner" +
             std::to_string(d.item.count_or_owner) + " sign" + std::to_string(d.value);
    case item_detail_t::kBalloon:
      return "balloon " + std::to_string(d.item.id) + " +" + std::to_string(d.value);
  }
  // A kind the switch does not know turns into "?", which matches no expected string and so fails
  // the case.
  return "?";
}

class ItemRows : public game_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The added units, skills, texts and images all have to be in place before mount_game() at the
    // end.
    units.push_back(game_test::unit_row(kHone, 10, 9, 0x01));
    units.push_back(game_test::unit_row(kMystery, 6, 3, 0));
    std::vector<data_test::record_t> skills;
    skills.push_back(data_test::record_t(S{}, kPotion).set(S::type, 3));
    skills.push_back(
        data_test::record_t(S{}, kHone).set(S::type, 14).set(S::param, 7).set(S::amount, 5.0f, 1));
    skills.push_back(data_test::record_t(S{}, kMystery).set(S::type, 3));
    skills.push_back(data_test::record_t(S{}, kItemActionSkill).set(S::type, 2));
    file("btSkill", data_test::fld0(skills));

    pdlWriter w(pdlWriter::object_root);
    {
      // The inner block ends the group before finish() is called on the writer that holds it. An
      // id is written as a key, followed by its array of four equal names.
      auto group1 = w.open_keyed_object("1");
      for (auto [id, name] : {std::pair{kPotion, "Potion"}, std::pair{kHerb, "Herb"}, std::pair{kOdd, "Odd"},
                              std::pair{kSword, "Sword"}, std::pair{kAxe, "Axe"}}) {
        group1.put_string(std::to_string(id));
        auto names = group1.open_array();
        for (int i = 0; i < 4; ++i) names.put_string(name);
      }
    }
    file("btText", data_test::doc_bytes(w.finish()));
    std::vector<data_test::record_t> images;
    // Icons are looked up by two kinds of id: the potion by its own, a wearer by 0x21100000
    // combined with the valet's id. In a label they appear as two hex codes, wearer first: a sword
    // on the valet gives {33}{00} and a potion gives {00}{1a}.
    for (auto [id, value] : {std::pair{kPotion, kPotionIcon}, std::pair{0x21100000 | kValet, kValetIcon}}) {
      data_test::record_t r(plovik::data::image_layout{}, id);
      r.set(plovik::data::image_layout::value, value);
      images.push_back(r);
    }
    file("btImage", data_test::fld1(images, plovik::data::image_layout::size));
    mount_game();
  }

  static void fill_bag(std::initializer_list<item_t> items) {
    plovik::data::inventory_t& bag = plovik::data::bag_for_write();
    bag.items.clear();
    for (const item_t& item : items) bag.items.push_back(item);
  }
  // The view holds the active player, then whether there is a status viewer, then whether there is
  // a balloon viewer. Comparisons need the second field and item pages the third. The default has
  // all of them.
  static std::vector<std::string> details(const bag_row_t& row, int32_t mode,
                                          item_view_t view = {kHero, true, true}) {
    std::vector<std::string> out;
    for (const item_detail_t& d : row.details(mode, view)) out.push_back(describe(d));
    return out;
  }
};

// The count is hidden only where it says nothing: a single unstackable item shows none, while a
// stackable one shows x1 even when alone. The key pairs id and level, so a sword +3 has a key of
// its own, and items without a level use 0.
TEST_F(ItemRows, LabelsCountsKeysAndShortcuts) {
  struct case_t {
    const char* what;
    item_t item;
    std::string label, count;
    shortcut_key_t key;
    bool shortcut;
  };
  item_t unknown(kMystery, 1);
  unknown.set_count(2);
  const case_t cases[] = {
      {"a stacking potion alone", made(kPotion, 1), "{00}{1a}Potion", "x1", {kPotion, 0}, true},
      {"a stack of herbs", made(kHerb, 7), "{00}{00}Herb", "x7", {kHerb, 0}, true},
      {"a single unstackable item", made(kOdd, 1), "{00}{00}Odd", "", {kOdd, 0}, true},
      {"two unstackable items", made(kOdd, 2), "{00}{00}Odd", "x2", {kOdd, 0}, true},
      {"a sword worn by a valet", made(kSword, kValet, 3), "{33}{00}Sword +3", "", {kSword, 3}, true},
      {"a sword nobody wears", made(kSword, 0, 3), "{00}{00}Sword +3", "", {kSword, 3}, true},
      {"a type 11 item", made(game_test::kScroll, 1), "", "x1", {game_test::kScroll, 0}, false},
      {"an unidentified usable item", unknown, "", "x2", {kMystery, 0}, false},
  };
  for (const case_t& c : cases) {
    const bag_row_t row(c.item, 0);
    // An empty expected label means the case does not check it; these items have no entry in the
    // texts mounted here.
    if (!c.label.empty()) {
      EXPECT_EQ(text(row.label()), c.label) << c.what;
    }
    EXPECT_EQ(text(row.count_text()), c.count) << c.what;
    EXPECT_EQ(row.key(), c.key) << c.what;
    EXPECT_EQ(row.shortcut_allowed(), c.shortcut) << c.what;
  }
}

// A negative mode asks for a raised copy: -2 on a level 3 sword compares a level 5 one with owner
// 0 and sign 1, and the balloon shows +2. At level 99 nothing can be raised, so the same mode
// falls back to the plain comparison and +0. Only the hero's own worn sword keeps him as the owner
// in the request.
TEST_F(ItemRows, DetailsByModeItemAndPlace) {
  const std::string sword = std::to_string(kSword);
  const std::string axe = std::to_string(kAxe);
  struct case_t {
    const char* what;
    std::vector<item_t> bag;
    size_t index;
    int32_t mode, forced;
    std::vector<std::string> expected;
  };
  const item_t worn = made(kSword, kHero, 3);
  const item_t loose = made(kSword, 0, 3);
  const std::vector<case_t> cases = {
      {"mode 3 on the hero's worn sword shows it worn",
       {worn, loose},
       0,
       3,
       0,
       {"compare " + sword + " L3 owner1 sign0", "balloon " + sword + " +0"}},
      {"mode 3 on a loose sword compares it as a candidate",
       {worn, loose},
       1,
       3,
       0,
       {"compare " + sword + " L3 owner0 sign0", "balloon " + sword + " +0"}},
      {"mode 3 on a valet's sword compares it as a candidate",
       {made(kSword, kValet, 2)},
       0,
       3,
       0,
       {"compare " + sword + " L2 owner" + std::to_string(kValet) + " sign0", "balloon " + sword + " +0"}},
      {"an axe the hero cannot wear shows its page only",
       {made(kAxe, 0, 1)},
       0,
       1,
       0,
       {"balloon " + axe + " +0"}},
      {"a negative mode previews the raised copy",
       {worn},
       0,
       -2,
       0,
       {"compare " + sword + " L5 owner0 sign1", "balloon " + sword + " +2"}},
      {"the row may choose the mode",
       {loose},
       0,
       3,
       -4,
       {"compare " + sword + " L7 owner0 sign1", "balloon " + sword + " +4"}},
      {"at the level cap a negative mode compares as a candidate",
       {made(kSword, 0, 99)},
       0,
       -2,
       0,
       {"compare " + sword + " L99 owner0 sign0", "balloon " + sword + " +0"}},
      {"mode 2 on a list item outside the bag shows nothing worn",
       {worn},
       5,
       2,
       0,
       {"balloon " + sword + " +0"}},
  };
  for (const case_t& c : cases) {
    // The bag is emptied here and filled item by item, because fill_bag() takes an initializer
    // list and the case holds a vector.
    fill_bag({});
    for (const item_t& item : c.bag) plovik::data::bag_for_write().items.push_back(item);
    // When the index lies outside the bag the row still gets a real item, the first one, so only
    // the place is out of range.
    const item_t& item = c.index < c.bag.size() ? c.bag[c.index] : c.bag[0];
    const bag_row_t row(item, static_cast<int32_t>(c.index), c.forced);
    EXPECT_EQ(details(row, c.mode), c.expected) << c.what;
  }
}

// The hone adds 5 levels up to the cap: a sword at 97 would reach 102 and is previewed at 99. At
// 99 the comparison is left out, while the skill and the page are still asked for.
TEST_F(ItemRows, UsableItemsPreviewTheirSkillsAndTheLevelChange) {
  const std::string sword = std::to_string(kSword);
  struct case_t {
    const char* what;
    item_t item;
    int32_t worn_level;
    std::vector<std::string> expected;
  };
  const case_t cases[] = {
      {"a potion previews the action skill with its own",
       made(kPotion),
       1,
       {"item-skill " + std::to_string(kItemActionSkill) + " " + std::to_string(kPotion),
        "balloon " + std::to_string(kPotion) + " +0"}},
      {"a hone raises the worn sword up to the cap",
       made(kHone),
       97,
       {"skill " + std::to_string(kHone), "compare " + sword + " L99 owner0 sign1",
        "balloon " + std::to_string(kHone) + " +0"}},
      {"a hone on a sword at the cap previews no level",
       made(kHone),
       99,
       {"skill " + std::to_string(kHone), "balloon " + std::to_string(kHone) + " +0"}},
      {"an unidentified item shows its page only",
       item_t(kMystery, 1),
       1,
       {"balloon " + std::to_string(kMystery) + " +0"}},
  };
  for (const case_t& c : cases) {
    // The worn armour stands before the sword, so the hone has to look for the worn weapon and
    // cannot simply take the first worn piece. The row under test is at index 2.
    fill_bag({made(kArmor, kHero, 1), made(kSword, kHero, c.worn_level), c.item});
    const bag_row_t row(c.item, 2);
    EXPECT_EQ(details(row, 3), c.expected) << c.what;
  }
}

TEST_F(ItemRows, NothingButWhatTheCampHasIsAsked) {
  fill_bag({made(kSword, kHero, 3), made(kHone)});
  // With neither viewer present there is nobody to show anything to, so even a worn sword yields
  // an empty list.
  EXPECT_TRUE(details(bag_row_t(made(kSword, kHero, 3), 0), 3, {kHero, false, false}).empty());
  EXPECT_EQ(details(bag_row_t(made(kHone), 1), 3, {kHero, false, true}),
            (std::vector<std::string>{"skill " + std::to_string(kHone),
                                      "balloon " + std::to_string(kHone) + " +0"}))
      << "no status viewer: no level preview";
  // Player 0 means nobody is active, so there is no worn weapon to raise. The skill preview
  // depends on neither viewer and remains.
  EXPECT_EQ(details(bag_row_t(made(kHone), 1), 3, {0, true, false}),
            std::vector<std::string>{"skill " + std::to_string(kHone)})
      << "no active player: no level preview";
  EXPECT_TRUE(details(bag_row_t(item_t(), 0), 3).empty()) << "an empty slot";
}

}  // namespace
