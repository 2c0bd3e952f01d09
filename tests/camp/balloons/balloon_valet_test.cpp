/*
 * Tests the viewer's pages for valets, with their previews of more levels, a higher rank or other
 * youkon amounts, and also the gauge, the party check and the help for item commands. The fixture
 * fills tables, texts, configuration and the valet map with small numbers that can be added up by
 * hand, then starts the system. Most tests ask for a page and compare its text parts, sorted by
 * row and indent, with lists put together from shared blocks. Valet pages come back as a pair of
 * handles, the party check and command pages as a single one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "../viewer_fixture.h"
#include "camp/balloons/balloon_viewer.h"
#include "camp/system.h"
#include "data/item.h"
#include "data/level.h"
#include "data/passive_set.h"
#include "data/valet.h"
#include "data/youriki.h"
#include "support/battle_texts.h"
#include "widget/image_box.h"

namespace camp_test {
namespace balloon_valet_test {

using data_test::fld0;
using data_test::record_t;
using plovik::camp::balloon_viewer_t;
using plovik::data::master_entry_layout;

// row, indent, alignment, text
using part_t = std::tuple<int32_t, double, int32_t, std::string>;
using parts_t = std::vector<part_t>;

// Valets: one with a unit record, curve and masters; one without a unit
// record; a unit that is no valet; one with ten skills ahead.
constexpr gameid::RACE_ID kPixie{0x10000101};
// It is in the valet map but has no unit record, so nothing that depends on base values or a level
// cap can be shown for it.
constexpr gameid::RACE_ID kGhost{0x10000102};
// The reverse of the ghost: a unit record and a name, but no entry in the valet map.
constexpr gameid::RACE_ID kStranger{0x10000103};
constexpr gameid::RACE_ID kLearner{0x10000104};
constexpr int32_t kSlash = 0x1000A002;
constexpr int32_t kBlast = 0x1000A003;
constexpr int32_t kGuard = 0x1000A004;
// As the first level of a master entry this marks a skill that comes by rank; the entry's end
// level then holds the rank, 2 for Guard.
constexpr int16_t kByRank = 0x7FFF;

record_t unit(int32_t id, int32_t type = 0, int32_t category = 0) {
  using L = plovik::data::unit_layout;
  // The growth id 7 has to equal the id of the curve record below. The base values 10 to 40 differ
  // so that a mix-up of two stats would show, and the lower cap 20 is the one the pages print.
  return record_t(L{}, id)
      .set(L::type, type)
      .set(L::category, category)
      .set(L::lower_level_cap, 20)
      .set(L::higher_level_cap, 30)
      .set(L::grow_id_or_bonus, 7)
      .set(L::base, 10.0f, 0)
      .set(L::base, 20.0f, 1)
      .set(L::base, 30.0f, 2)
      .set(L::base, 40.0f, 3);
}

// Every stat grows by the level itself at each level from 2.
record_t curve() {
  using L = plovik::data::grow_layout;
  record_t r(L{}, 7);
  // The factor 1 is multiplied by the level, so reaching level 5 adds 2 + 3 + 4 + 5 = 14 to each
  // base value and reaching level 8 adds 35.
  for (size_t i = 0; i < 4; ++i) r.set(L::by_level, 1.0, i);
  return r;
}

record_t many_skills() {
  using L = plovik::data::master_layout;
  record_t r(L{}, kLearner);
  for (size_t n = 0; n < 10; ++n) {
    r.set(L::entries, n, master_entry_layout::skill, static_cast<int32_t>(0x1000B000 + n));
    // The first level 10 lies above the valet's level 5 and below its cap 20, so all ten count as
    // still ahead.
    r.set(L::entries, n, master_entry_layout::first_level, int16_t{10});
    r.set(L::entries, n, master_entry_layout::end_level, int16_t{99});
  }
  return r;
}

record_t masters() {
  using L = plovik::data::master_layout;
  record_t r(L{}, kPixie);
  const struct {
    int32_t skill;
    int16_t first;
    int16_t end;
  } entries[] = {
      {0x1000A001, 1, 99}, {kSlash, 8, 99}, {kBlast, 12, 99}, {kGuard, kByRank, 2}, {0x1000A005, 40, 99}};
  for (size_t n = 0; n < std::size(entries); ++n) {
    r.set(L::entries, n, master_entry_layout::skill, entries[n].skill);
    r.set(L::entries, n, master_entry_layout::first_level, entries[n].first);
    r.set(L::entries, n, master_entry_layout::end_level, entries[n].end);
  }
  return r;
}

record_t picture(int32_t id, float width) {
  using L = plovik::data::image_layout;
  // The left edge is not 0, so a width has to be computed as right minus left; taking the right
  // edge alone would give 10 too much.
  return record_t(L{}, id).set(L::left, 10.0f).set(L::right, 10.0f + width).set(L::bottom, 8.0f);
}

// Every level of youkon kind 3 adds 5 to the first stat.
record_t youkon_passive(int32_t level) {
  using L = plovik::data::passive_layout;
  // Each level of a youkon kind is a row with its own id, and the rows up to the current level add
  // up: level 1 gives 5, level 2 gives 10.
  return record_t(L{}, plovik::data::youkon_passive_id(3, level))
      .set(L::kind, 1)
      .set(L::target, 0)
      .set(L::first_amount, 5.0f);
}

record_t own_passive(int32_t kind, int32_t key, int32_t skill) {
  using L = plovik::data::passive_layout;
  // The row belongs to the pixie. A required skill other than 0 ties it to a skill the valet must
  // have learned, such as Blast at level 12.
  return record_t(L{}, kPixie).set(L::kind, kind).set(L::target, key).set(L::required_skill, skill);
}

record_t detailed_skill(int32_t id) {
  using L = plovik::data::skill_layout;
  // This flag marks a skill whose name is followed by the valet's passives in brackets. Slash has
  // it; Blast does not and shows its name alone.
  return record_t(L{}, id).set(L::flags, uint8_t{0x80}, 4);
}

record_t condition_skill(int32_t id, int32_t condition) {
  using L = plovik::data::skill_layout;
  // The condition goes into the first param and leads to a name in group 1, here "Sleep" for
  // 0x24000003.
  return record_t(L{}, id).set(L::type, 4).set(L::param, condition, 0);
}

// The game state's answers with a gauge pair the test sets.
struct gauge_io_t : viewer_io_t {
  // The pair is the same for whatever unit is asked for, so a test has to set it before it
  // requests the page.
  void unit_level_pair(plovik::camp::point_pair_t& out, int32_t) override { out = pair; }
  plovik::camp::point_pair_t pair;
};

class BalloonValet : public viewer_fixture_t {
 protected:
  void SetUp() override {
    viewer_fixture_t::SetUp();
    auto gauge = std::make_shared<gauge_io_t>();
    // The raw pointer keeps the derived type within reach, while io and the link share ownership
    // of the object.
    gauge_io = gauge.get();
    io = gauge;
    link.io = gauge;
    // The unit table leaves out the ghost on purpose, and the item records differ in type and
    // category so that each leads to a different detail text. The skill 0x10000063 is the one the
    // item 0x21000063 is expected to describe.
    mount_tables(
        {{"btUnit",
          fld0({unit(kPixie), unit(kStranger), unit(kLearner), unit(0x21000009, 9),
                unit(0x21000063, 10, 0x21000063), unit(0x21000062, 10, 0x21000062), unit(0x21000006, 6)})},
         {"btGrow", fld0({curve()})},
         {"btMaster", fld0({masters(), many_skills()})},
         {"btPassive",
          fld0({own_passive(2, 0x1000C001, 0), own_passive(19, 0, 0), own_passive(5, 0, 0x1000A001),
                own_passive(5, 0, kBlast), youkon_passive(1), youkon_passive(2)})},
         {"btSkill", fld0({condition_skill(0x10000063, 0x24000003), detailed_skill(kSlash)})},
         {"btImage", fld0({picture(1231, 120), picture(1232, 100), picture(1233, 4), picture(1234, 80)})}});
    test_support::set_battle_texts({{0,
                                     {{20, {"->"}},
                                      {25, {"(empty)"}},
                                      {31, {"??"}},
                                      {136, {"worn"}},
                                      {137, {"drink/it"}},
                                      {138, {"seal"}},
                                      {139, {"cures %s"}},
                                      {143, {"???"}},
                                      {204, {"YK"}},
                                      {205, {"*"}},
                                      {219, {"YR"}},
                                      {241, {"Lv"}},
                                      {29, {"", ", "}},
                                      {353, {"Heal"}},
                                      {244, {"Exp"}},
                                      {245, {"ATK"}},
                                      {246, {"DEF"}},
                                      {247, {"SPD"}},
                                      {248, {"LUK"}},
                                      {321, {"L"}},
                                      {327, {"A"}},
                                      {328, {"D"}},
                                      {329, {"S"}},
                                      {330, {"K"}},
                                      {99, {"Use", "Uses/the item"}},
                                      {102, {"Drop", "Drops it"}},
                                      {100, {"Give"}}}},
                                    {1,
                                     {{kPixie, {"Pixie", "A small fairy"}},
                                      {kGhost, {"Ghost", "Thin air"}},
                                      {kStranger, {"Stranger"}},
                                      {kSlash, {"Slash"}},
                                      {0x1000A001, {"Bite", "", "", "@Edge"}},
                                      {kBlast, {"Blast", "", "", "Boom"}},
                                      {0x1000C001, {"Fire"}},
                                      {kGuard, {"Guard"}},
                                      {0x24000003, {"Sleep"}}}}});
    set_config({{163, 50}, {171, 10}, {172, 3}});
    auto& map = plovik::data::valet_section().for_write();
    // The stranger is left out here although it has a unit record. The three valets start alike,
    // with youkon amounts that add up to 3.
    for (gameid::RACE_ID id : {kPixie, kGhost, kLearner}) {
      plovik::data::valet_t valet;
      valet.unit_id = id;
      valet.level = valet.best_level = 5;
      valet.youkon = {0, 2, 1, 0};
      map[id] = valet;
    }
    // Only the pixie gets a value, so the ghost's page shows 0.
    plovik::data::youriki_values().for_write()[kPixie] = 7;
    system = start();
    ASSERT_NE(system, nullptr);
    viewer = system->balloon_viewer.get();
    ASSERT_NE(viewer, nullptr);
  }

  // The text parts of the page a handle keeps (its first half for a valet
  // page), in the order of rows, then indents.
  parts_t parts_of(const std::shared_ptr<void>& handle, bool valet = true) {
    // A valet handle hides a pair of handles behind void. The cast has to name exactly the type
    // that was stored, and parts_of needs valet = false for handles that are no such pair.
    const std::shared_ptr<void> page =
        valet
            ? std::static_pointer_cast<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(handle)->first
            : handle;
    parts_t out;
    for (const auto& [key, entry] : viewer->pages) {
      // A stranger's pair has an empty first half. Without the check for it, an expired owner,
      // which locks to null, would compare equal to it.
      if (!page || entry.owner.lock() != page) continue;
      for (const auto& part : entry.parts)
        if (auto* text = dynamic_cast<balloon_viewer_t::text_part_t*>(part.get()))
          out.emplace_back(text->row, text->indent, text->alignment, text->text.to_std_string());
    }
    // Sorting makes the comparison independent of the order in which the page adds its parts; the
    // expected lists go through the same sort.
    std::sort(out.begin(), out.end());
    return out;
  }
  const balloon_viewer_t::turn_part_t* gauge_of(const std::shared_ptr<void>& handle) {
    // Returns a raw pointer into the page's parts, so the caller has to hold the handle for as
    // long as it uses the result.
    const auto page =
        std::static_pointer_cast<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(handle)->first;
    for (const auto& [key, entry] : viewer->pages)
      if (entry.owner.lock() == page)
        for (const auto& part : entry.parts)
          if (auto* gauge = dynamic_cast<balloon_viewer_t::turn_part_t*>(part.get())) return gauge;
    return nullptr;
  }
  static parts_t sorted(parts_t parts) {
    std::sort(parts.begin(), parts.end());
    return parts;
  }
  static parts_t with(parts_t base, const parts_t& extra) {
    // The base is a copy, so the shared blocks can be combined freely, and nested calls are fine
    // because the outermost one sorts again.
    base.insert(base.end(), extra.begin(), extra.end());
    return sorted(std::move(base));
  }

  // The lines every page of the pixie shows at level 5 and rank 0, save the
  // level block, the stats and the skills.
  static parts_t pixie_heading(const std::string& youriki = "7[] /", const std::string& youkon = "3[] / 50") {
    // The "[]" after a number closes a colour and is there even when none was opened, so "7[] /"
    // is the plain form and "[ff3f3f]4[] /" the coloured one.
    return {{1, 0.0, -1, "Pixie"},       {18, 2.0, -1, "A small fairy"},
            {5, 2.0, -1, "[3f7f3f]Lv"},  {5, 11.0, 1, "5"},
            {1, 57.0, -1, "[3f7f3f]YR"}, {1, 66.9, 1, youriki},
            {1, 71.0, 1, "12"},          {1, 75.0, -1, "*"},
            {1, 77.0, -1, "[3f7f3f]YK"}, {1, 89.0, 1, youkon}};
  }
  // Stats at level 5: the base and 2 + 3 + 4 + 5.
  static parts_t pixie_stats() {
    // With the sum 14 the base values 10, 20, 30 and 40 become 24, 34, 44 and 54.
    return {
        {1, 18.0, -1, "[3f7f3f]ATK"}, {1, 29.0, 1, "24"}, {5, 18.0, -1, "[3f7f3f]DEF"},  {5, 29.0, 1, "34"},
        {9, 18.0, -1, "[3f7f3f]SPD"}, {9, 29.0, 1, "44"}, {13, 18.0, -1, "[3f7f3f]LUK"}, {13, 29.0, 1, "54"}};
  }
  static parts_t cap_lines() {
    return {{5, 12.3, 1, "/"},
            {5, 15.0, 1, "20"},
            {9, 2.0, -1, "[3f7f3f]Exp"},
            {13, 15.0, 1, std::to_string(plovik::data::get_remain_exp(kPixie))}};
  }

  // The viewer belongs to the system and gauge_io points to the object that io shares, so these
  // plain pointers must not be deleted here.
  plovik::camp::system_t* system = nullptr;
  balloon_viewer_t* viewer = nullptr;
  gauge_io_t* gauge_io = nullptr;
};

TEST_F(BalloonValet, PlainPageShowsLevelCapStatsYourikiYoukonAndSkillsAhead) {
  // Passing no second argument is a form of its own: it shows the cap and the remaining
  // experience, while an increase of 0 does not.
  const auto page = viewer->valet(kPixie);
  // Slash and Blast come later by level, Guard by rank 2 at its fixed place;
  // the skill already known and the one past the cap are not listed.
  EXPECT_EQ(parts_of(page),
            with(with(pixie_heading(), pixie_stats()),
                 with(cap_lines(), {{5, 37.0, -1, "???"}, {9, 37.0, -1, "???"}, {9, 71.0, -1, "???"}})));
}

TEST_F(BalloonValet, LevelTryOutShowsTheNewLevelStatsAndSkillsInsteadOfTheCap) {
  // Going from level 5 to 8 adds 6 + 7 + 8 = 21, so 24 becomes 45. Blue stands for a rise, and the
  // new figures have their own column at indent 36.
  const parts_t arrows_at_8 = {{9, 6.0, -1, "[3f7fff]->"},   {9, 11.0, 1, "[3f7fff]8"},
                               {1, 29.5, -1, "[3f7fff]->"},  {1, 36.0, 1, "[3f7fff]45"},
                               {5, 29.5, -1, "[3f7fff]->"},  {5, 36.0, 1, "[3f7fff]55"},
                               {9, 29.5, -1, "[3f7fff]->"},  {9, 36.0, 1, "[3f7fff]65"},
                               {13, 29.5, -1, "[3f7fff]->"}, {13, 36.0, 1, "[3f7fff]75"}};
  EXPECT_EQ(parts_of(viewer->valet(kPixie, 3)),
            with(with(pixie_heading(), pixie_stats()),
                 with(arrows_at_8, {{5, 37.0, -1, "[3f7fff]Slash(Fire, Heal, Edge)"},
                                    {9, 37.0, -1, "???"},
                                    {9, 71.0, -1, "???"}})));

  // No levels: no preview and, with the try-out form, no cap or experience.
  EXPECT_EQ(parts_of(viewer->valet(kPixie, 0)),
            with(with(pixie_heading(), pixie_stats()),
                 {{5, 37.0, -1, "???"}, {9, 37.0, -1, "???"}, {9, 71.0, -1, "???"}}));

  // Fewer levels: red.
  const parts_t lower = parts_of(viewer->valet(kPixie, -1));
  // Level 4 lacks the 5 that level 5 added, so the first stat falls from 24 to 19.
  EXPECT_NE(std::find(lower.begin(), lower.end(), part_t{9, 11.0, 1, "[ff3f3f]4"}), lower.end());
  EXPECT_NE(std::find(lower.begin(), lower.end(), part_t{1, 36.0, 1, "[ff3f3f]19"}), lower.end());
}

TEST_F(BalloonValet, LearnedSkillsNameTheValetsOwnPassivesOfMarkedSkills) {
  const plovik::data::valet_t& pixie = *plovik::data::find_valet(kPixie);
  std::vector<std::tuple<int32_t, int32_t, std::string>> listed;
  for (const auto& entry : balloon_viewer_t::learned_skills(pixie, 12, 0, "+"))
    listed.emplace_back(entry.shown, entry.skill.skill(), entry.text.to_std_string());
  // Keys first, then names, then the "@" names; the row of a skill learned
  // only later (Blast at 12) is left out of the detail.
  EXPECT_EQ(listed, (std::vector<std::tuple<int32_t, int32_t, std::string>>{
                        {1, kSlash, "+Slash(Fire, Heal, Edge)"}, {1, kBlast, "+Blast"}, {0, kGuard, "???"}}));
}

TEST_F(BalloonValet, RankTryOutUnlocksTheRankSkillAtItsPlace) {
  // The separate type tells an increase of rank from an increase of levels, which is a plain
  // integer in the same place.
  const parts_t page = parts_of(viewer->valet(kPixie, balloon_viewer_t::rank_increase_t{2}));
  // Stats do not change with the rank here: arrows without colour.
  EXPECT_NE(std::find(page.begin(), page.end(), part_t{1, 36.0, 1, "24"}), page.end());
  EXPECT_NE(std::find(page.begin(), page.end(), part_t{9, 71.0, -1, "[3f7fff]Guard"}), page.end());
  EXPECT_NE(std::find(page.begin(), page.end(), part_t{1, 66.9, 1, "7[] /"}), page.end())
      << "the public forms spend no youriki";

  const parts_t spent =
      parts_of(viewer->raw_valet(kPixie, 0, false, {}, balloon_viewer_t::youriki_t{1, 3, true}));
  EXPECT_NE(std::find(spent.begin(), spent.end(), part_t{1, 66.9, 1, "[ff3f3f]4[] /"}), spent.end());
}

TEST_F(BalloonValet, YoukonTotalAndColourFollowTheDistribution) {
  struct case_t {
    std::array<int32_t, 4> distribution;
    bool given;
    int32_t index;
    int32_t amount;
    bool replace;
    std::string shown;
  };
  // The pixie's own amounts add up to 3. Adding 1 gives 4 in blue and taking 1 gives 2 in red.
  // With replace the distribution counts by itself, 2 + 1 = 3. Index 4 lies outside the four kinds
  // and comes with an amount of 0.
  const case_t cases[] = {
      {{0, 2, 1, 0}, true, 4, 0, true, "3[] / 50"},           // replace: the distribution alone, no colour
      {{0, 1, 0, 0}, true, 1, 1, false, "[3f7fff]4[] / 50"},  // one more
      {{0, 0, -1, 0}, true, 2, -1, false, "[ff3f3f]2[] / 50"},
      {{0, 0, 0, 0}, true, 4, 0, false, "[ff3f3f]3[] / 50"},  // nothing added counts as a fall
  };
  for (const case_t& c : cases) {
    const parts_t page = parts_of(
        viewer->valet(kPixie, c.given ? c.distribution.data() : nullptr, c.index, c.amount, c.replace));
    EXPECT_NE(std::find(page.begin(), page.end(), part_t{1, 89.0, 1, c.shown}), page.end()) << c.shown;
    // The page works on the valet's record while it computes the preview, so the amounts are
    // compared after each call.
    EXPECT_EQ(plovik::data::find_valet(kPixie)->youkon, (std::array<int32_t, 4>{0, 2, 1, 0}))
        << "the record's amounts are put back";
  }
}

TEST_F(BalloonValet, YoukonTryOutColoursTheStatsItsAmountChanges) {
  const auto stats_of = [&](const parts_t& page) {
    parts_t out;
    // Indent 36 is the column of the new stat values, which keeps the arrows and current values
    // out of the comparison.
    for (const part_t& p : page)
      if (std::get<1>(p) == 36.0) out.push_back(p);
    return out;
  };
  // One more of kind 3: the first stat rises by 5, the others stay.
  const std::array<int32_t, 4> one_more{0, 0, 0, 1};
  EXPECT_EQ(
      stats_of(parts_of(viewer->valet(kPixie, one_more.data(), 3, 1, false))),
      sorted({{1, 36.0, 1, "[3f7fff]29"}, {5, 36.0, 1, "34"}, {9, 36.0, 1, "44"}, {13, 36.0, 1, "54"}}));

  // Replacing: the valet's own amounts count as none, and the preview is
  // compared with that.
  std::array<int32_t, 4> own{0, 0, 0, 2};
  // With one level of kind 3 the first stat would be 29. Replacing treats it as none, so the page
  // starts from 24, and the two levels in the new distribution lead to 24 + 5 + 5 = 34 in blue.
  plovik::data::valet_section().for_write()[kPixie].youkon = {0, 2, 1, 1};
  const parts_t replaced = parts_of(viewer->valet(kPixie, own.data(), 4, 0, true));
  EXPECT_NE(std::find(replaced.begin(), replaced.end(), part_t{1, 29.0, 1, "24"}), replaced.end());
  EXPECT_NE(std::find(replaced.begin(), replaced.end(), part_t{1, 36.0, 1, "[3f7fff]34"}), replaced.end());
  EXPECT_EQ(plovik::data::find_valet(kPixie)->youkon, (std::array<int32_t, 4>{0, 2, 1, 1}));
}

TEST_F(BalloonValet, ValetsWithoutRecordsOrOutsideTheMap) {
  // The number of pages is taken beforehand, because other pages may exist already.
  const size_t pages = viewer->pages.size();
  const auto none = viewer->valet(kStranger);
  ASSERT_NE(none, nullptr);
  using pair_t = std::pair<std::shared_ptr<void>, std::shared_ptr<void>>;
  // The handle itself is not null even though there is no page; callers receive an empty pair.
  EXPECT_EQ(std::static_pointer_cast<pair_t>(none)->first, nullptr);
  EXPECT_EQ(viewer->pages.size(), pages) << "no page for a unit that is no valet";

  // No unit record: no cap, no stats, no preview.
  EXPECT_EQ(parts_of(viewer->valet(kGhost, 2)), sorted({{1, 0.0, -1, "Ghost"},
                                                        {18, 2.0, -1, "Thin air"},
                                                        {5, 2.0, -1, "[3f7f3f]Lv"},
                                                        {5, 11.0, 1, "5"},
                                                        {9, 6.0, -1, "[3f7fff]->"},
                                                        {9, 11.0, 1, "[3f7fff]7"},
                                                        {1, 57.0, -1, "[3f7f3f]YR"},
                                                        {1, 66.9, 1, "0[] /"},
                                                        {1, 71.0, 1, "12"},
                                                        {1, 75.0, -1, "*"},
                                                        {1, 77.0, -1, "[3f7f3f]YK"},
                                                        {1, 89.0, 1, "3[] / 50"}}));
}

TEST_F(BalloonValet, StatsHiddenShowPlaceholdersAndNoPreview) {
  io->ready = false;
  const parts_t page = parts_of(viewer->valet(kPixie, 3));
  EXPECT_NE(std::find(page.begin(), page.end(), part_t{1, 29.0, 1, "??"}), page.end());
  EXPECT_EQ(std::count_if(page.begin(), page.end(), [](const part_t& p) { return std::get<1>(p) == 36.0; }),
            0);
}

TEST_F(BalloonValet, SkillsBeyondNineContinueTheGrid) {
  std::vector<std::pair<int32_t, double>> places;
  for (const part_t& p : parts_of(viewer->valet(kLearner)))
    if (std::get<3>(p) == "???") places.emplace_back(std::get<0>(p), std::get<1>(p));
  // Sorting by indent first lists the places column by column, the order in which the grid fills;
  // parts_of sorted them by row.
  std::sort(places.begin(), places.end(),
            [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
  // A column holds three skills and the next one is 17 further right. The first column starts on
  // row 5, the later ones on row 9, so the tenth skill opens a fourth column at indent 88, row 9.
  EXPECT_EQ(places, (std::vector<std::pair<int32_t, double>>{{5, 37.0},
                                                             {9, 37.0},
                                                             {13, 37.0},
                                                             {9, 54.0},
                                                             {13, 54.0},
                                                             {17, 54.0},
                                                             {9, 71.0},
                                                             {13, 71.0},
                                                             {17, 71.0},
                                                             {9, 88.0}}));
}

TEST_F(BalloonValet, GaugeComesWithAPairAndFillsUpTo400) {
  // A pair of zeros means that there is nothing to measure, so the page gets no gauge part at all.
  gauge_io->pair = {0, 0};
  EXPECT_EQ(gauge_of(viewer->valet(kPixie)), nullptr);
  gauge_io->pair = {3, 200};
  // The handle is kept in a variable because the gauge pointer refers to a part of its page.
  const auto page = viewer->valet(kPixie);
  const auto* gauge = gauge_of(page);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(std::tie(gauge->first, gauge->second), std::make_tuple(3, 200));

  struct fill_t {
    float width;
    int32_t second;
    int32_t cut;
  };
  // The cut is width * second / 400 * 1.25, with second limited to 0 to 400. For 100 and 200 that
  // is 62.5, rounded up to 63; for 64 and 100 it is 16 * 1.25 = 20; 900 gives the same 125 as 400,
  // and -5 gives 0.
  for (const fill_t& f : {fill_t{100, 0, 0}, fill_t{100, 200, 63}, fill_t{100, 400, 125},
                          fill_t{100, 900, 125}, fill_t{100, -5, 0}, fill_t{64, 100, 20}})
    EXPECT_EQ(balloon_viewer_t::turn_part_t::fill_width(f.width, f.second), f.cut)
        << f.width << " " << f.second;
}

TEST_F(BalloonValet, GaugeIsCutToItsFillFromTheNarrowerPicture) {
  balloon_viewer_t::widgets_t widgets;
  // The narrower picture is 80 wide: 200 of 400 fills 40, cut to 50.
  balloon_viewer_t::turn_part_t(3, 200).compose(*viewer->group, widgets, *viewer);
  ASSERT_EQ(widgets.size(), 4u);
  auto* bar = dynamic_cast<plovik::widget::image_box_t*>(widgets[0].get());
  auto* frame = dynamic_cast<plovik::widget::image_box_t*>(widgets[1].get());
  auto* tip = dynamic_cast<plovik::widget::image_box_t*>(widgets[2].get());
  auto* gauge = dynamic_cast<plovik::widget::image_gauge_t*>(widgets[3].get());
  ASSERT_TRUE(bar && frame && tip && gauge);
  // The pictures are 100 and 80 wide, and the narrower one sets the scale: 80 * 200 / 400 * 1.25 =
  // 50.
  EXPECT_FLOAT_EQ(bar->local.right - bar->local.left, 50.0f);
  EXPECT_FLOAT_EQ(frame->local.right - frame->local.left, 120.0f) << "the frame stays whole";
  EXPECT_FLOAT_EQ(gauge->local.right - gauge->local.left, 50.0f);
  EXPECT_EQ(bar->position, D3DXVECTOR2(382, 10));
  // The tip sits where the cut bar ends, 382 + 50 = 432, so it moves with the fill.
  EXPECT_EQ(tip->position, D3DXVECTOR2(432, 10));
  EXPECT_EQ(gauge->value, 200.0);
  // The pair's first number is the upper end of the range and its second the value, so a value
  // above the maximum is normal here.
  EXPECT_EQ(gauge->range.maximum, 3.0);
  EXPECT_EQ(gauge->round, 0);

  // Without one of the two pictures nothing is drawn.
  mount_tables({{"btImage", fld0({picture(1232, 100)})}});
  // The old widgets have to go first, otherwise the check for an empty list would see those of the
  // first call.
  widgets.clear();
  balloon_viewer_t::turn_part_t(3, 200).compose(*viewer->group, widgets, *viewer);
  EXPECT_TRUE(widgets.empty());
}

TEST_F(BalloonValet, PartyCheckListsUpToThreePlacesAndMore) {
  // One member takes one row, with the stats without a preview and the bare youriki value, unlike
  // the "7[] /" on the valet's page.
  const parts_t pixie_line = {
      {6, 2.0, -1, "Pixie"}, {6, 18.0, -1, "[3f7f3f]L"}, {6, 23.5, 1, "5"},  {6, 28.0, -1, "[3f7f3f]A"},
      {6, 37.0, 1, "24"},    {6, 40.0, -1, "[3f7f3f]D"}, {6, 49.0, 1, "34"}, {6, 53.0, -1, "[3f7f3f]S"},
      {6, 62.0, 1, "44"},    {6, 66.0, -1, "[3f7f3f]K"}, {6, 75.0, 1, "54"}, {6, 79.0, -1, "[3f7f3f]YR"},
      {6, 88.0, 1, "7"}};
  const part_t title{1, 0.0, -1, "Use"};
  // The title is the text's first string; its help lines do not appear here. Places without a
  // member are filled with "(empty)" until there are three, on rows 6, 10 and 14.
  EXPECT_EQ(parts_of(viewer->party_check(99, {}), false),
            sorted({title, {6, 2.0, -1, "(empty)"}, {10, 2.0, -1, "(empty)"}, {14, 2.0, -1, "(empty)"}}));
  EXPECT_EQ(parts_of(viewer->party_check(99, {kPixie}), false),
            with(pixie_line, {title, {10, 2.0, -1, "(empty)"}, {14, 2.0, -1, "(empty)"}}));

  // A unit outside the valet map gets its name only; a fourth member goes on row 18.
  std::vector<int32_t> names;
  // Indent 2 is the name column, so the row numbers show that the stranger takes up a place of its
  // own and does not shift those after it.
  for (const part_t& p : parts_of(viewer->party_check(99, {kPixie, kStranger, kPixie, kPixie}), false))
    if (std::get<1>(p) == 2.0) names.push_back(std::get<0>(p));
  EXPECT_EQ(names, (std::vector<int32_t>{6, 10, 14, 18}));
}

TEST_F(BalloonValet, CommandAddsTheItemsDetailOnlyForItsCommands) {
  using plovik::data::item_t;
  // The command's own help is still split at "/" even when the flattening pattern matches it;
  // flattening applies to the item's detail, which goes on the next free row, 13, at indent 2.
  const parts_t help = {{1, 0.0, -1, "Use"}, {5, 0.0, -1, "Uses"}, {9, 0.0, -1, "the item"}};
  const item_t potion(0x21000009, 2);
  // The detail is flattened ("/" does not split it) when the pattern says so.
  test_support::set_battle_texts({{0,
                                   {{99, {"Use", "Uses/the item"}},
                                    {102, {"Drop"}},
                                    {137, {"drink/it"}},
                                    {139, {"cures %s"}},
                                    {138, {"seal"}},
                                    {230, {"/"}}}},
                                  {1, {{0x24000003, {"Sleep"}}}}});
  EXPECT_EQ(parts_of(viewer->command(99, potion), false), with(help, {{13, 2.0, -1, "drink it"}}));
  // The command 102 gives no detail for the same potion, which shows that the choice depends on
  // the command and not on the item alone.
  EXPECT_EQ(parts_of(viewer->command(102, potion), false), sorted({{1, 0.0, -1, "Drop"}}));
  // With the state 1 the item is not identified, and the page must not reveal what it does.
  EXPECT_EQ(parts_of(viewer->command(99, item_t(0x21000009, 1)), false), sorted(help)) << "unidentified";
  EXPECT_EQ(parts_of(viewer->command(99, item_t(0x21000062, 2)), false), with(help, {{13, 2.0, -1, "seal"}}));
  // The item leads to the skill record with the same low digits, 0x63, and that record's condition
  // fills the "%s" of the text.
  EXPECT_EQ(parts_of(viewer->command(99, item_t(0x21000063, 2)), false),
            with(help, {{13, 2.0, -1, "cures Sleep"}}))
      << "a skill item naming a condition";
}

}  // namespace
}  // namespace camp_test
