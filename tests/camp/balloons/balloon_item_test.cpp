/*
 * Tests the viewer's pages for items and skills, the skill summaries, the shortcut marks and the
 * phrases for passives. The fixture mounts small unit, passive and skill tables, installs format
 * texts and names, and then starts the system. A test asks the viewer for a page and compares the
 * text parts, in the order they were added, with the expected rows, indents and strings. Items,
 * their passives and their skills are joined by id, so one constant can stand in several tables
 * and in the name texts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "../viewer_fixture.h"
#include "camp/balloons/balloon_viewer.h"
#include "camp/system.h"
#include "data/game_state.h"
#include "data/item.h"
#include "data/tables.h"
#include "support/battle_texts.h"

namespace camp_test {
namespace balloon_item_test {

using data_test::fld0;
using data_test::record_t;
using plovik::camp::balloon_viewer_t;
using plovik::data::item_t;

// row, indent, alignment, text
using part_t = std::tuple<int32_t, double, int32_t, std::string>;
using parts_t = std::vector<part_t>;

constexpr int32_t kSword = 0x30000001;     // weapon: power 12, +5 on its stat, 25% of stat 2
constexpr int32_t kShield = 0x30000002;    // protector of the sealing kind, power -3
constexpr int32_t kDart = 0x30000003;      // thrown weapon, no bonus
constexpr int32_t kRing = 0x30000004;      // accessory: +2 on stat 0
constexpr int32_t kScroll = 0x30000010;    // skill item
constexpr int32_t kHerb = 0x30000011;      // stacks of 3
constexpr int32_t kGem = 0x30000012;       // stacks of 3, counted by the category's word
constexpr int32_t kPebble = 0x30000013;    // stacks of 1
constexpr int32_t kStone = 0x30000014;     // type 6: power 7.9
constexpr int32_t kMystery = 0x30000015;   // never identified on its own
constexpr int32_t kCategory = 0x21000062;  // the category whose count has its own wording
constexpr int32_t kFoe = 0x22000001;       // a name passives refer to

constexpr int32_t kFire = 0x31000001;     // two attack rows, the first left out
constexpr int32_t kHeal = 0x31000002;     // recovery of stat 2
constexpr int32_t kGuard = 0x31000003;    // recovery of stat 4: the force mark
constexpr int32_t kMend = 0x31000004;     // recovery of stat 1 by its amount alone
constexpr int32_t kRush = 0x31000005;     // attack marked 0x10, with a multiplier, prefixed
constexpr int32_t kPoke = 0x31000006;     // attack marked 0x04, a tie in its rounding
constexpr int32_t kSpark = 0x31000007;    // attack marked 0x08 at the same rate as its type
constexpr int32_t kNothing = 0x31000008;  // no row that qualifies
constexpr int32_t kBolt = 0x31000009;     // type 2 marked 0x40: amounts ignored

record_t unit(int32_t id, int32_t type) {
  using L = plovik::data::unit_layout;
  // The flag lets the pages show a name without further steps; a record that needs other flags
  // sets the field again and thereby replaces this value.
  return record_t(L{}, id).set(L::type, type).set(L::item_flags, plovik::data::kUnitAlwaysIdentified);
}

// Bonus fields: four 4-bit fields (bit 3 on, bit 2 a rate, bits 0-1 the
// stat) for the amounts at +48 to +60.
record_t equipment(int32_t id, int32_t type, float power, uint32_t fields, std::vector<float> amounts) {
  using L = plovik::data::unit_layout;
  // For the sword the fields are 0x9 | (0xE << 4). The low field 1001 is on, no rate, stat 1, and
  // takes the amount 5: "B+5". The next one, 1110, is on, a rate, stat 2, and takes 0.25: "C25%".
  record_t r = unit(id, type);
  // The power has index 0 of the same array as the first three bonus amounts, so amount i goes to
  // index i + 1.
  r.set(L::base, power, 0).set(L::grow_id_or_bonus, static_cast<int32_t>(fields));
  for (size_t i = 0; i < amounts.size() && i < 3; ++i) r.set(L::base, amounts[i], i + 1);
  // The fourth amount has a field of its own outside the base array.
  if (amounts.size() > 3) r.set(L::fourth_amount, amounts[3]);
  return r;
}

record_t stack(int32_t id, int32_t type, int32_t count, int32_t category = 0) {
  using L = plovik::data::unit_layout;
  // The same field holds the stack limit or the weapon kind, so a count has this meaning for
  // stackable types.
  return unit(id, type).set(L::stack_limit_or_weapon_kind, count).set(L::category, category);
}

record_t passive(int32_t id, int32_t kind, int32_t key, float a = 0, float b = 0, int32_t mode = 0) {
  using L = plovik::data::passive_layout;
  // Which amount matters depends on the kind: the element rates of kind 5 are given in the second
  // one, while the sword's kind 57 and kind 97 rows use the first.
  return record_t(L{}, id)
      .set(L::kind, kind)
      .set(L::key, key)
      .set(L::target, mode)
      .set(L::first_amount, a)
      .set(L::second_amount, b);
}

// An effect row: type, the bytes at +32 to +35, the stat at +36 and the amounts p, q and m.
record_t skill_row(int32_t id, int32_t type, uint32_t marks, int32_t stat, float p, float q, float m) {
  using L = plovik::data::skill_layout;
  // The marks fill the first param as one 32-bit value, so 0x30 is the byte at +32 and 0x1000 sets
  // a bit in the byte at +33.
  return record_t(L{}, id)
      .set(L::type, type)
      .set(L::param, static_cast<int32_t>(marks), 0)
      .set(L::param, stat, 1)
      .set(L::amount, p, 0)
      .set(L::amount, q, 1)
      .set(L::amount, m, 2);
}

// The skills: a head record each (its type and marks), then its effect rows.
std::vector<record_t> skill_table() {
  using plovik::data::kSkillRowBit;
  // A head has the plain skill id, under which the tests look a skill up; its amounts stay 0
  // because they come from the rows.
  auto head = [](int32_t id, int32_t type = 0, uint32_t marks = 0) {
    return skill_row(id, type, marks, 0, 0, 0, 0);
  };
  // The extra bit keeps effect rows apart from heads with the same skill id. One skill may have
  // several rows, as Fire does.
  auto row = [](int32_t id, int32_t type, uint32_t marks, int32_t stat, float p, float q, float m) {
    return skill_row(id | kSkillRowBit, type, marks, stat, p, q, m);
  };
  // The scroll uses the id of its item record, which is how the item page reaches a skill to
  // summarise.
  return {head(kScroll),
          row(kScroll, 3, 0, 1, 0.5f, 0, 1),
          head(kFire),
          head(kHeal),
          head(kGuard),
          head(kMend),
          head(kRush, 2, 0x040000),
          head(kPoke),
          head(kSpark),
          head(kNothing),
          head(kBolt, 2, 0x40),
          row(kFire, 2, 0x30, 0, 9, 0, 1),
          row(kFire, 2, 0, 0, 1.5f, 0, 1),
          row(kHeal, 3, 0, 2, 0.5f, 30, 1),
          row(kGuard, 3, 0, 4, 1, 30, 1),
          row(kMend, 3, 0, 1, 1, -12.5f, 1),
          row(kRush, 2, 0x1000, 0, 1.25f, 0, 1.5f),
          row(kPoke, 2, 0x04, 0, 0.125f, 0, 1),
          row(kSpark, 2, 0x08, 0, 1, 0, 1),
          row(kNothing, 2, 0x0800, 0, 1, 0, 1),
          row(kNothing, 3, 0, 5, 1, 0, 1),
          row(kBolt, 2, 0, 0, 3, 7, 2)};
}

// The game state the item pages ask for.
struct balloon_io_t : viewer_io_t {
  void player_base_stats(plovik::camp::stats_t& out) override { out = {0, 40, 80, 0}; }
  void skill_text(plovik::string_t& out, int32_t skill) override {
    // Only one skill gets a text here; for the others the empty string adds no lines to the page.
    out = skill == kHeal ? "Learned/at level 3" : "";
  }
};

class BalloonPages : public viewer_fixture_t {
 protected:
  void SetUp() override {
    viewer_fixture_t::SetUp();
    // The answers above replace the fixture's own, in both places that refer to them, before the
    // system starts.
    io = std::make_shared<balloon_io_t>();
    link.io = io;
    using U = plovik::data::unit_layout;
    // The shield's and the orb's flags are set a second time. For the orb the value 0 takes away
    // the mark of an item that is identified without help, which the unidentified case needs.
    mount_tables(
        {{"btUnit",
          fld0({equipment(kSword, 7, 12, 0x9 | (0xE << 4), {5, 0.25f}),
                equipment(kShield, 8, -3, 0, {}).set(U::item_flags, 0x01 | plovik::data::kUnitSealingKind),
                equipment(kDart, 7, 4, 0, {}).set(U::weapon_flags, 0x10), equipment(kRing, 9, 0, 0x8, {2}),
                stack(kScroll, 10, 1), stack(kHerb, 11, 3), stack(kGem, 11, 3, kCategory),
                stack(kPebble, 11, 1), equipment(kStone, 6, 7.9f, 0, {}),
                stack(kMystery, 11, 1).set(U::item_flags, 0)})},
         {"btPassive", fld0({passive(kSword, 21, 0), passive(kSword, 21, 0), passive(kSword, 2, 0x24000001),
                             passive(kSword, 5, 0, 0, 0.2f, 1), passive(kSword, 5, 1, 0, 0.2f, 1),
                             passive(kSword, 5, 2, 0, 0.2f, 1), passive(kSword, 57, kFoe, 1),
                             passive(kSword, 97, 1, -1), passive(kShield, 5, 1, 0, -0.1f, 1),
                             passive(kShield, 5, 2, 0, 0.3f, 1), passive(kShield, 15, 0)})},
         {"btSkill", fld0(skill_table())}});
    // Group 0 holds wordings and formats, group 1 the names by id, followed by the description and
    // a reading shown in brackets, and group 3 the element names that the key of a kind 5 passive
    // selects. The texts stay in a member so that a test can change one of them and install the
    // whole set again.
    texts_ = {{0,
               {{9, {"+"}},
                {10, {"-"}},
                {11, {":"}},
                {143, {"???"}},
                {181, {"[%d]"}},
                {182, {"(%s)"}},
                {251, {" x%d"}},
                {252, {" %d pieces"}},
                {253, {"%d(%d)%s%d"}},
                {254, {"%s%d[](%d|%d)%s%+d[]"}},
                {255, {"ATK "}},
                {256, {"DEF "}},
                {257, {"THR "}},
                {258, {"="}},
                {263, {"all"}},
                {264, {"> "}},
                {265, {", "}},
                {266, {"seals"}},
                {268, {"slays %s"}},
                {270, {"keen"}},
                {272, {"sealed"}},
                {278, {"steady"}},
                {282, {"less %s"}},
                {298, {"", "", "", "", "", "", "", "burns"}},
                {321, {"Hit"}},
                {325, {"P"}},
                {326, {"Pierce"}},
                {327, {"A"}},
                {328, {"B"}},
                {329, {"C"}},
                {330, {"D"}}}},
              {1,
               {{kSword, {"Sword", "A blade/of steel", "keen"}},
                {kShield, {"Shield", "Round"}},
                {kDart, {"Dart", "Sharp"}},
                {kRing, {"Ring", "Shiny"}},
                {kScroll, {"Scroll", "Read it"}},
                {kHerb, {"Herb", "Green"}},
                {kGem, {"Gem", "Red"}},
                {kPebble, {"Pebble", "Grey"}},
                {kStone, {"Stone", "Heavy"}},
                {kMystery, {"Orb", "Secret"}},
                {kCategory, {"Gems"}},
                {kFoe, {"Wolves"}},
                {kFire, {"Fire", "Burns/foes", "homura"}},
                {kHeal, {"Heal", "Mends"}}}},
              {3, {{0, {"Fi"}}, {1, {"Wa"}}, {2, {"Wi"}}}}};
    test_support::set_battle_texts(texts_);
    system = start();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->balloon_viewer, nullptr);
  }

  balloon_viewer_t& viewer() { return *system->balloon_viewer; }

  // The parts of the page a handle keeps.
  parts_t parts_of(const std::shared_ptr<void>& handle) {
    // Unlike a sorted list, this keeps the order in which the page received its parts, so the
    // expected lists check that order too.
    parts_t out;
    // A page names its owner weakly; it matches while the handle is held by the caller.
    for (const auto& [key, entry] : viewer().pages) {
      if (entry.owner.lock() != handle) continue;
      for (const auto& part : entry.parts)
        if (auto* text = dynamic_cast<balloon_viewer_t::text_part_t*>(part.get()))
          out.emplace_back(text->row, text->indent, text->alignment, text->text.to_std_string());
    }
    return out;
  }

  void replace_text(int32_t group, int32_t id, std::vector<std::string> texts) {
    // Changes the kept copy first, since installing takes a complete set of texts rather than a
    // single entry.
    texts_[group][id] = std::move(texts);
    test_support::set_battle_texts(texts_);
  }

  static void set_shortcut(size_t slot, int32_t id, int32_t detail) {
    // Slots count from 0 while the page shows them from 1: slot 2 gives "[3]", and slot 9, the
    // tenth, gives "[0]".
    plovik::data::shortcut_section().for_write()[slot] = {id, detail};
  }

  test_support::battle_texts_t texts_;
  plovik::camp::system_t* system = nullptr;
};

item_t identified(int32_t id) { return item_t(plovik::data::find_unit_record(id), 2); }

TEST_F(BalloonPages, ItemPages) {
  // The detail word is 2 to equal the level the sword gets below; the shortcut mark needs the id
  // and this word to match.
  set_shortcut(2, kSword, 2);
  set_shortcut(9, kHerb, 0);
  set_shortcut(4, kRing, 0);
  struct case_t {
    const char* name;
    item_t item;
    int32_t delta;
    parts_t parts;
  };
  item_t sword = identified(kSword);
  sword.set_level(2);
  item_t sealed_shield = identified(kShield);
  // This flag belongs to the single item, not to its record: it colours the name and adds "sealed"
  // to the phrases, while "seals" comes from the record's kind.
  sealed_shield.flags |= plovik::data::kItemSealed;
  item_t herbs = identified(kHerb);
  // The page still says " x3": the line shows the number in the record, not the 2 this item holds.
  herbs.set_count(2);
  // Rows are fixed by content: title on 1, description from 5, power or count on 13, phrases on
  // 17. A description of one line therefore leaves row 9 empty. In the power text 19 is 7 + 12,
  // and a preview of +3 makes it 7 + 12 + 3 = 22; the dart's preview is 0 + 4 - 1 = 3. For a
  // negative power the sign is a text of its own, so the shield's -3 is written as "-" and 3. The
  // sword's three elements share the rate 20% and are joined; the shield's two differ and stay
  // apart.
  const case_t cases[] = {
      {"a refined weapon: status, shortcut, power with its bonuses, element rates collapsed, passives",
       sword,
       0,
       {{1, 0.0, -1, "{00}Sword +2(keen)[3]"},
        {5, 2.0, -1, "A blade"},
        {9, 2.0, -1, "of steel"},
        {13, 2.0, -1, "ATK 19(7)+12B+5 C25% FiWaWi=20% "},
        {17, 2.0, -1, "> keen, keen, burns, slays Wolves, less Gems"}}},
      {"a refine preview colours the new total and the increase",
       sword,
       3,
       {{1, 0.0, -1, "{00}Sword +2(keen)[3]"},
        {5, 2.0, -1, "A blade"},
        {9, 2.0, -1, "of steel"},
        {13, 2.0, -1, "ATK [3f7fff]22[](7|12)[3f7fff]+3[]B+5 C25% FiWaWi=20% "},
        {17, 2.0, -1, "> keen, keen, burns, slays Wolves, less Gems"}}},
      {"a lowering preview is red",
       identified(kDart),
       -1,
       {{1, 0.0, -1, "{00}Dart"}, {5, 2.0, -1, "Sharp"}, {13, 2.0, -1, "THR [ff3f3f]3[](0|4)[ff3f3f]-1[]"}}},
      {"a sealed protector of the sealing kind: negative power, element rates one by one, fixed phrases",
       sealed_shield,
       0,
       {{1, 0.0, -1, "{00}[ff8080]Shield[]"},
        {5, 2.0, -1, "Round"},
        {13, 2.0, -1, "DEF -3(0)-3Wa=-10% Wi=30% "},
        {17, 2.0, -1, "> steady, seals, sealed"}}},
      {"an accessory: its bonus text alone, and the shortcut without a level",
       identified(kRing),
       0,
       {{1, 0.0, -1, "{00}Ring[5]"}, {5, 2.0, -1, "Shiny"}, {13, 2.0, -1, "A+2  "}}},
      {"type 6 shows its power",
       identified(kStone),
       0,
       {{1, 0.0, -1, "{00}Stone"}, {5, 2.0, -1, "Heavy"}, {13, 2.0, -1, "ATK 7"}}},
      {"a stack of three; the tenth shortcut slot shows 0",
       herbs,
       0,
       {{1, 0.0, -1, "{00}Herb[0]"}, {5, 2.0, -1, "Green"}, {13, 2.0, -1, " x3"}}},
      {"the category with its own count wording",
       identified(kGem),
       0,
       {{1, 0.0, -1, "{00}Gem"}, {5, 2.0, -1, "Red"}, {13, 2.0, -1, " 3 pieces"}}},
      {"a stack of one has no count line",
       identified(kPebble),
       0,
       {{1, 0.0, -1, "{00}Pebble"}, {5, 2.0, -1, "Grey"}}},
      {"a skill item carries the skill's summary",
       identified(kScroll),
       0,
       {{1, 0.0, -1, "{00}Scroll"}, {5, 2.0, -1, "Read it"}, {1, 89.0, 1, "[3f7f3f]A[]:0.5"}}},
      {"an unidentified item shows its long text alone",
       item_t(plovik::data::find_unit_record(kMystery), 1),
       0,
       {{1, 0.0, -1, "{00}???"}}},
      {"an empty item", item_t(), 0, {}},
  };
  // The handle is a temporary that lives until the end of the whole expression, long enough for
  // parts_of to find its page.
  for (const case_t& c : cases) EXPECT_EQ(parts_of(viewer().item(c.item, c.delta)), c.parts) << c.name;
}

TEST_F(BalloonPages, FormatTextsWithOtherConversionsAreShownAsWritten) {
  // Each replacement has conversions that do not fit the values the page has for it, such as a
  // number where the name's reading is a string. Filling it in printf style would be undefined
  // behaviour, so the text appears unformatted and the value is left out.
  replace_text(0, 182, {"(%d)"});
  replace_text(0, 253, {"%s%s"});
  replace_text(0, 251, {" x%s"});
  replace_text(0, 268, {"slays %d"});
  replace_text(0, 181, {"[%n]"});
  set_shortcut(0, kHerb, 0);
  item_t herbs = identified(kHerb);
  // This sword has no level set and no matching shortcut, so neither "+2" nor a slot mark
  // surrounds the reading.
  EXPECT_EQ(parts_of(viewer().item(identified(kSword), 0)),
            (parts_t{{1, 0.0, -1, "{00}Sword(%d)"},
                     {5, 2.0, -1, "A blade"},
                     {9, 2.0, -1, "of steel"},
                     {13, 2.0, -1, "ATK %s%sB+5 C25% FiWaWi=20% "},
                     {17, 2.0, -1, "> keen, keen, burns, slays %d, less Gems"}}));
  EXPECT_EQ(parts_of(viewer().item(herbs, 0)),
            (parts_t{{1, 0.0, -1, "{00}Herb[%n]"}, {5, 2.0, -1, "Green"}, {13, 2.0, -1, " x%s"}}));
}

TEST_F(BalloonPages, ShortcutTextMatchesBothWordsOfAKey) {
  set_shortcut(0, kFire, 0);
  // Slot 8 holds the sword with the detail 4: the key {kSword, 4} finds it, while {kSword, 0} does
  // not, nor does Fire with the detail 1.
  set_shortcut(8, kSword, 4);
  set_shortcut(9, kHeal, 0);
  const std::tuple<int32_t, int32_t, std::string> cases[] = {
      {kFire, 0, "[1]"}, {kSword, 4, "[9]"}, {kHeal, 0, "[0]"},
      {kSword, 0, ""},   {kFire, 1, ""},     {kGem, 0, ""},
  };
  for (const auto& [id, detail, expected] : cases)
    EXPECT_EQ(balloon_viewer_t::shortcut_text({id, detail}).to_std_string(), expected) << id << "/" << detail;
}

TEST_F(BalloonPages, SkillSummaries) {
  struct case_t {
    int32_t skill;
    bool flag;
    std::string summary;  // empty: no part
  };
  // The summary joins a coloured mark, a rate after ":" and a signed amount. Heal has the rate 0.5
  // and the amount 30, hence ":0.5+30"; Mend's -12.5 brings its own sign. Rush is wrapped in
  // brackets because its multiplier 1.5 follows the whole. Poke's 0.125 is 12.5 hundredths, a tie
  // that goes to the even 12. With the flag set, Heal falls back to a rate of 1 and loses its 30.
  const case_t cases[] = {
      {kFire, false, "[ff4020]B[]:1.5"},                       // the first row is left out by its 0x30 marks
      {kHeal, false, "[ff4020]B[]:0.5+30"},                    // recovery of stat 2 with an amount
      {kGuard, false, "[4020ff]D[]:1+30"},                     // the force mark writes a rate of 1
      {kMend, false, "[3f7f3f]A[]-12.5"},                      // a rate of 1 beside an amount is left out
      {kRush, false, "([037251]P[]:[3f7f3f]Hit[]:1.25):1.5"},  // prefix and multiplier
      {kPoke, false, "[3f7f3f]Pierce[]:0.12"},                 // 12.5 hundredths round to even
      {kSpark, false, "[3f7f3f]A[]:1"},
      {kNothing, false, ""},
      {kHeal, true, "[ff4020]B[]:1"},  // the flag drops every amount
  };
  for (const case_t& c : cases) {
    balloon_viewer_t::parts_t parts;
    // The page is built by hand around a local list, so the summary can be tested without a page
    // in the viewer. The owner is a dummy object.
    balloon_viewer_t::page_t page{std::make_shared<int>(0), &parts};
    balloon_viewer_t::add_skill_summary(page, plovik::data::find_skill_record(c.skill), c.flag);
    parts_t got;
    for (const auto& part : parts)
      if (auto* text = dynamic_cast<balloon_viewer_t::text_part_t*>(part.get()))
        got.emplace_back(text->row, text->indent, text->alignment, text->text.to_std_string());
    // Without a qualifying row there must be no part at all, not one with an empty text.
    const parts_t expected = c.summary.empty() ? parts_t{} : parts_t{{1, 89.0, 1, c.summary}};
    EXPECT_EQ(got, expected) << std::hex << c.skill;
  }
}

TEST_F(BalloonPages, SkillPages) {
  set_shortcut(9, kFire, 0);
  // Fire's key equals slot 9, so its title ends in "[0]"; the key for Heal is in no slot and adds
  // nothing.
  const balloon_viewer_t::shortcut_key_t fire_key = {kFire, 0};
  const balloon_viewer_t::shortcut_key_t other_key = {kHeal, 0};
  struct case_t {
    const char* name;
    int32_t id;
    const balloon_viewer_t::shortcut_key_t* key;
    bool with_record;
    parts_t parts;
  };
  // The summary shares row 1 with the title, set to the right at indent 89. The game's own lines
  // go on below the description: after "Mends" on row 5 they take rows 9 and 13. A null key gives
  // no slot mark even though Fire is in a slot. Bolt has no name text, so its page holds the
  // summary alone, and its row's 3, 7 and 2 do not appear in it.
  const case_t cases[] = {
      {"reading, tenth slot, split description and the summary",
       kFire,
       &fire_key,
       true,
       {{1, 0.0, -1, "Fire(homura)[0]"},
        {5, 2.0, -1, "Burns"},
        {9, 2.0, -1, "foes"},
        {1, 89.0, 1, "[ff4020]B[]:1.5"}}},
      {"the game's own text follows the description",
       kHeal,
       &other_key,
       true,
       {{1, 0.0, -1, "Heal"},
        {5, 2.0, -1, "Mends"},
        {1, 89.0, 1, "[ff4020]B[]:0.5+30"},
        {9, 2.0, -1, "Learned"},
        {13, 2.0, -1, "at level 3"}}},
      {"no record: no summary",
       kFire,
       nullptr,
       false,
       {{1, 0.0, -1, "Fire(homura)"}, {5, 2.0, -1, "Burns"}, {9, 2.0, -1, "foes"}}},
      {"type 2 marked 0x40 summarises without amounts",
       kBolt,
       nullptr,
       true,
       {{1, 89.0, 1, "[ff4020]B[]:1"}}},
  };
  for (const case_t& c : cases) {
    const plovik::data::skill_record_t record =
        c.with_record ? plovik::data::find_skill_record(c.id) : plovik::data::skill_record_t();
    EXPECT_EQ(parts_of(viewer().skill(c.id, c.key, record)), c.parts) << c.name;
  }
}

// A passive set made of rows of our own, in the order given.
class passive_rows_t {
 public:
  passive_rows_t& add(record_t row, uint32_t count = 1) {
    rows_.push_back(std::move(row));
    counts_.push_back(count);
    return *this;
  }
  plovik::data::passive_set_t set() const {
    plovik::data::passive_set_t set;
    for (size_t i = 0; i < rows_.size(); ++i) {
      // The record is made from a pointer to the bytes of a row held in this object, so keep the
      // object alive as long as the set is used, as the test below does.
      const plovik::data::passive_record_t row(reinterpret_cast<const uint8_t*>(rows_[i].bytes().data()));
      // The set accepts several entries of one kind, which the pairs of opposite signs below rely
      // on.
      set.emplace(
          plovik::info::passive{row.kind()},
          plovik::data::passive_entry_t{plovik::data::passive_t{row.id(), row.key(), row}, counts_[i]});
    }
    return set;
  }

 private:
  // The two lists run in parallel: counts_[i] belongs to rows_[i], and add() extends both
  // together.
  std::vector<record_t> rows_;
  std::vector<uint32_t> counts_;
};

record_t option_passive(int32_t kind, int32_t option, float a) {
  // The option goes into the first value field; with kind 115 it selects the name in the phrase,
  // for example 1 for "Gems".
  return passive(1, kind, 0, a).set(plovik::data::passive_layout::value, option, 0);
}

// Kinds come in a fixed order; entries of one kind in the set's order.
TEST_F(BalloonPages, PassivePhrasesFollowTheOrderOfTheirKinds) {
  // Index 7 keeps its wording and index 12 is added: the key 0x24000001 gives "burns" for kind 2
  // but "resists fire" for kind 3, so the index depends on the kind as well.
  texts_[0][298] = {"", "", "", "", "", "", "", "burns", "", "", "", "", "resists fire"};
  for (const auto& [id, text] : std::vector<std::pair<int32_t, std::string>>{
           {259, "any"},     {260, "x"},    {261, "y"},    {267, "p267"},  {269, "p269"},   {273, "p273"},
           {274, "p274"},    {275, "p275"}, {276, "p276"}, {277, "p277"},  {279, "p279"},   {280, "p280"},
           {281, "more %s"}, {283, "p283"}, {284, "p284"}, {285, "+%s"},   {286, "-%s"},    {287, "p287"},
           {288, "p288"},    {289, "%s+"},  {290, "%s-"},  {291, "%s up"}, {292, "%s down"}})
    texts_[0][id] = {text};
  test_support::set_battle_texts(texts_);

  // The kinds are added in the reverse of the order expected below, which is not their numeric
  // order either: 21, 3, 19, 57, 20 and so on up to 107. Rows of one kind keep their order, so
  // kind 13 gives p288 for 1 and then p287 for -1.
  passive_rows_t rows;
  rows.add(passive(1, 107, 0))
      .add(passive(1, 12, 0))
      .add(passive(1, 14, 0))
      .add(passive(1, 16, 0))
      .add(passive(1, 65, 0))
      .add(passive(1, 13, 0, 1))
      .add(passive(1, 13, 0, -1))
      .add(passive(1, 105, 0, 1, -1))
      .add(passive(1, 15, 0))
      .add(passive(1, 10, 0, 0, 0, -1))
      .add(passive(1, 10, 0, 0, 0, 1))
      .add(option_passive(115, 0, -1))
      .add(option_passive(115, 1, 1))
      .add(passive(1, 72, 0x7123, 0, 1))  // no name: nothing
      .add(passive(1, 72, kFoe, 0, -1))
      .add(passive(1, 72, static_cast<int32_t>(0x80000000u), 0, 1))
      .add(passive(1, 9, 0, 0, -1))
      .add(passive(1, 9, 0, 0, 1))
      .add(passive(1, 97, 2, 1, -1))
      .add(passive(1, 20, 0))
      .add(passive(1, 57, kFoe, 0, 0))  // no amount: nothing
      .add(passive(1, 57, kFoe, 0, 1), 2)
      .add(passive(1, 19, 0))
      .add(passive(1, 3, 0x24000001))
      .add(passive(1, 21, 0), 2);
  // A count of 2 repeats "keen" but not "slays Wolves". Kind 57 speaks if either amount is set:
  // the second one here, the first on the sword, and nothing when both are 0. Kinds 97 and 105
  // write two phrases here because their two amounts have opposite signs. Option 0 of kind 115 has
  // no name in these texts, which leaves the bare " down".
  EXPECT_EQ(
      balloon_viewer_t::passive_text(item_t(), rows.set()).to_std_string(),
      "> keen, keen, resists fire, p267, slays Wolves, p269, more all, less all, p284, p283, -Wolves, +any, "
      " down, Gems up, p280, p279, steady, x+, y-, p288, p287, p277, p275, p274, p276, p273");
}

}  // namespace
}  // namespace camp_test
