// A running camp for the skill and shortcut lists: a skill table, texts and
// a devil-cost divisor of the test's own, and a game-state interface that
// answers like a battle: skill lists, use answers and previews the test
// sets, each call recorded.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/data_fixture.h"
#include "camp/balloons/itemlike_balloon.h"
#include "camp/facilities/skill_menus.h"
#include "camp/menus/itemlike_menu.h"
#include "camp/menus/node.h"
#include "data/tables.h"
#include "framework/sound/play_sound_effect.h"
#include "viewer_fixture.h"

namespace camp_test {

namespace camp = plovik::camp;
using S = plovik::data::skill_layout;

// The fields are the answers, open for a test to change at any moment, and `calls` keeps the
// requests in the order they came. Questions such as can_use_skill leave no entry; uses, previews
// and clears do.
struct skill_io_t : viewer_io_t {
  bool in_battle() override { return battle; }
  void player_skills(camp::skill_list_t& out) override { out = skills; }
  void devil_skills(camp::skill_list_t& out) override { out = devils; }
  bool can_use_skill(plovik::data::skill_record_t record) override { return record && usable; }
  bool can_use_devil_skill(plovik::data::skill_record_t record) override { return record && usable; }
  int32_t use_skill(plovik::data::skill_record_t record, plovik::inputter::state_t&) override {
    // Ids are written in decimal, so kFire (0x10000010) reads "use 268435472". A null record is
    // written as 0 and refused whatever `answer` holds.
    calls.push_back("use " + std::to_string(record ? record.id() : 0));
    return record ? answer : camp::kRefused;
  }
  int32_t use_devil_skill(plovik::data::skill_record_t record, plovik::inputter::state_t&) override {
    calls.push_back("devil " + std::to_string(record ? record.id() : 0));
    return record ? answer : camp::kRefused;
  }
  // "preview id value12 range": the record as the preview got it.
  camp::preview_t skill_preview(plovik::data::skill_record_t record) override {
    calls.push_back("preview " + std::to_string(record.id()) + " " + std::to_string(record.value12()) + " " +
                    std::to_string(record.range_id()));
    return {std::make_shared<int>(0), dim};
  }
  camp::preview_t item_skill_preview(plovik::data::skill_record_t action,
                                     plovik::data::skill_record_t own) override {
    // `own` may be null and is then written as 0, while `action` is read unchecked and has to be a
    // record.
    calls.push_back("item preview " + std::to_string(action.id()) + " " + std::to_string(own ? own.id() : 0));
    return {std::make_shared<int>(0), false};
  }
  camp::handle_t clear_preview() override {
    calls.push_back("clear");
    return std::make_shared<int>(0);
  }
  // Bag items.
  bool can_equip(int32_t, bool) override { return equip_ok; }
  bool can_unequip(int32_t, bool) override { return unequip_ok; }
  int32_t item_use_count(int32_t) override { return use_state; }
  bool can_aim_item(int32_t, bool) override { return aim_ok; }
  // `mode` indexes an array of three without a check, so only 0, 1 and 2 are valid here and in
  // aim_targets_occupied.
  bool aim_targets_free(int32_t, int32_t mode) override { return free_targets[static_cast<size_t>(mode)]; }
  bool aim_targets_occupied(int32_t, int32_t mode) override {
    return occupied_targets[static_cast<size_t>(mode)];
  }
  int32_t use_item_with(int32_t index, plovik::inputter::state_t&, const plovik::data::item_t* before,
                        const plovik::data::item_t* target) override {
    // " with" tells that at least one of the two items was passed, not which one: index 4 with a
    // target gives "use item 4 with".
    calls.push_back("use item " + std::to_string(index) + (before || target ? " with" : ""));
    return item_answer;
  }
  int32_t equip(int32_t index) override {
    calls.push_back("equip " + std::to_string(index));
    return item_answer;
  }
  int32_t unequip(int32_t index) override {
    calls.push_back("unequip " + std::to_string(index));
    return item_answer;
  }
  int32_t aim_item(int32_t index, plovik::inputter::state_t&, int32_t mode) override {
    calls.push_back("aim " + std::to_string(index) + " mode " + std::to_string(mode));
    return item_answer;
  }

  bool battle = true;
  bool usable = true;
  bool dim = false;
  int32_t answer = camp::kCloseCamp;
  camp::skill_list_t skills;
  camp::skill_list_t devils;
  bool equip_ok = false;
  bool unequip_ok = false;
  int32_t use_state = 0;
  bool aim_ok = false;
  std::array<bool, 3> free_targets{};
  std::array<bool, 3> occupied_targets{};
  int32_t item_answer = camp::kDone;
  std::vector<std::string> calls;

  // The calls that acted, without the previews the cursor asked for.
  std::vector<std::string> actions() const {
    // rfind with position 0 matches only at the start of the text, so it works as a prefix test.
    // From "preview ...", "use 268435472" and "clear" only the use remains; "use item 4" stays as
    // well, since it starts with neither prefix.
    std::vector<std::string> out;
    for (const std::string& call : calls)
      if (call.rfind("preview", 0) != 0 && call.rfind("item preview", 0) != 0 && call != "clear")
        out.push_back(call);
    return out;
  }
};

// Skills of the tests.
constexpr int32_t kFire = 0x10000010;    // cost 12
constexpr int32_t kStrike = 0x10000011;  // basic action, cost 127 (shown by a text)
constexpr int32_t kDrain = 0x10000012;   // cost -3
constexpr int32_t kSwap = 0x10000013;    // repositioning, effect 55
constexpr int32_t kCall = 0x10000014;    // repositioning, another effect
constexpr int32_t kHowl = 0x12000001;    // devil cost 250
constexpr int32_t kHiss = 0x12000002;    // devil cost 50
// Has a name among the texts but no row in `skills`, for lists that hold a skill the table does
// not know.
constexpr int32_t kNoRecord = 0x10000099;

// The two flag bytes go to separate places of S::flags, so a row can set one and leave the other
// 0: kSwap and kCall pass 0x20 in the first, kStrike 0x80 in the second.
inline data_test::record_t skill_row(int32_t id, int8_t cost, uint8_t flags78 = 0, uint8_t flags80 = 0) {
  data_test::record_t r(S{}, id);
  r.set(S::count, cost).set(S::flags, flags78, 2).set(S::flags, flags80, 4);
  return r;
}

class skill_fixture_t : public viewer_fixture_t {
 protected:
  void SetUp() override {
    viewer_fixture_t::SetUp();
    // One object under two pointers: `io` for the base fixture and the link, `skill_io` for tests
    // that need the added fields. It is linked before start(), so whatever the camp asks while
    // starting already comes here.
    io = skill_io = std::make_shared<skill_io_t>();
    link.io = io;
    ClearSoundNames();
    system = start();
    ASSERT_NE(system, nullptr);
    command = facility->command.lock();
    ASSERT_NE(command, nullptr);
    texts = {{{0, 13}, "pt"},         {{0, 50}, "Skills"},  {{0, 51}, "Devils"},      {{0, 64}, "Shortcuts"},
             {{0, 78}, "Moves"},      {{0, 144}, "(none)"}, {{0, 171}, "Name`Cost"},  {{0, 174}, "Nothing"},
             {{0, 231}, "var"},       {{1, kFire}, "Fire"}, {{1, kStrike}, "Strike"}, {{1, kDrain}, "Drain"},
             {{1, kSwap}, "Swap"},    {{1, kCall}, "Call"}, {{1, kHowl}, "Howl"},     {{1, kHiss}, "Hiss"},
             {{1, kNoRecord}, "Lost"}};
    set_config({{40, 100}});
    skills = {skill_row(kFire, 12),      skill_row(kStrike, 127, 0, 0x80), skill_row(kDrain, -3),
              skill_row(kSwap, 5, 0x20), skill_row(kCall, 5, 0x20),        skill_row(kHowl, 0),
              skill_row(kHiss, 0)};
    // These positions follow the initializer above: 3 is kSwap, 4 kCall, 5 kHowl, 6 kHiss, and a
    // row inserted earlier would shift them. kSwap and kCall differ only in id and type, so a
    // difference between them in a list comes from the effect.
    skills[3].set(S::type, 55).set(S::param, 3).set(S::value12, 1).set(S::range_id, 7);
    skills[4].set(S::type, 56).set(S::param, 3).set(S::value12, 1).set(S::range_id, 7);
    skills[5].set(S::level_value, 250);
    skills[6].set(S::level_value, 50);
  }
  void TearDown() override {
    // Gives up this share of the menu before the base class takes the camp down, so that the
    // fixture does not keep the menu alive beyond it.
    command.reset();
    camp::reset_balloon_calls();
    ClearSoundNames();
    viewer_fixture_t::TearDown();
  }

  // Writes the skill table, difficulty records (0 and 2 with free costs, 1
  // without) and `units`, and mounts them.
  void mount(const std::vector<data_test::record_t>& units = {}) {
    using D = plovik::data::difficulty_layout;
    std::vector<data_test::record_t> difficulties;
    difficulties.push_back(data_test::record_t(D{}, 0).set(D::flag_byte, 0x02));
    difficulties.push_back(data_test::record_t(D{}, 1).set(D::flag_byte, 0x01));
    difficulties.push_back(data_test::record_t(D{}, 2).set(D::flag_byte, 0x02));
    // The table is built from `skills` as it stands at this call, so a test changes its rows first
    // and mounts afterwards. SetUp does not mount anything from this table itself.
    std::map<std::string, std::string> files{{"btSkill", data_test::fld0(skills)},
                                             {"btDifficulty", data_test::fld0(difficulties)}};
    // Without units the btUnit table is left out altogether instead of being mounted empty.
    if (!units.empty()) files["btUnit"] = data_test::fld0(units);
    mount_tables(files);
    // Mounting drops the texts read before.
    set_texts(texts);
  }

  // Opens a list of `plugin` under the command menu.
  std::shared_ptr<camp::itemlike_menu_t> open(std::unique_ptr<camp::itemlike_plugin_t> plugin) {
    std::shared_ptr<camp::itemlike_menu_t> made;
    plovik::inputter::state_t input;
    input.accept_input = true;
    // The menu needs the chain that open_child hands over, so it is made inside the callback and
    // carried out through `made`. The plugin is moved away there, so the callback can serve only
    // one call; if it never runs, the result is null.
    command->open_child(input, [&](const chain_t& chain) {
      made = camp::itemlike_menu_t::make(*system, chain, std::move(plugin),
                                         camp::itemlike_menu_t::row_decides());
      return made;
    });
    return made;
  }

  // The listed row n, or null for a row the menu added.
  static const camp::itemlike_data_t* row(widget_t& widget, size_t n) {
    // An n past the end gives null too, so a test that must tell the two cases apart has to look
    // at the number of records. The returned pointer is borrowed from the record and lasts no
    // longer than the row.
    if (n >= widget.records.size()) return nullptr;
    const auto* value = widget.records[n].get_if<camp::row_value_t>();
    return value ? value->first.get() : nullptr;
  }
  // "label|count|enabled" per listed row.
  static std::vector<std::string> listed(widget_t& widget) {
    std::vector<std::string> out;
    for (const any::CAny& value : widget.records) {
      const auto* pair = value.get_if<camp::row_value_t>();
      if (!pair) {
        // A row the menu added holds a plain number in place of a row value; a record of 3 is
        // listed as "#3".
        out.push_back("#" + std::to_string(value.int64_value()));
        continue;
      }
      const plovik::string_t label = pair->first->label();
      const plovik::string_t count = pair->first->count_text();
      out.push_back(std::string(label.c_str(), label.size()) + "|" +
                    std::string(count.c_str(), count.size()) + "|" + (pair->second ? "on" : "off"));
    }
    return out;
  }

  void decide(camp::itemlike_menu_t& menu, int32_t n, plovik::inputter::state_t& input) {
    // Takes the same way as a decision in the widget, for row n, which is not checked against the
    // number of rows. The input belongs to the caller, who can look at it afterwards.
    menu.widget->on_decided(input, menu.widget->text_cell(n), menu.widget->item_data(n), false);
  }

  // The sounds heard since the last call.
  static std::vector<std::string> heard() {
    std::vector<std::string> names;
    // A name that cannot be claimed was already taken by a sound played since the last clearing.
    // The result follows this fixed order, not the order of playing, and names a sound once
    // however often it was heard.
    for (const char* name : {"se001", "se002", "se003"})
      if (!ClaimSoundName(name)) names.push_back(name);
    // Asking claims the names that were still free, so without this the next call would report
    // them as heard.
    ClearSoundNames();
    return names;
  }

  std::shared_ptr<skill_io_t> skill_io;
  system_t* system = nullptr;
  std::shared_ptr<test_menu_t> command;
  std::vector<data_test::record_t> skills;
  std::map<std::pair<int, int>, std::string> texts;
};

}  // namespace camp_test
