// The camp's skill and shortcut lists over the sample scene: while the
// camp the script opened stands, the player opens the skill list, binds the
// charge of the basic-action group to the 2 key, looks at the devil skills,
// opens the shortcut list, finds the charge there, and leaves the camp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/camp_link.h"
#include "camp/camp_entry.h"
#include "camp/config/shortcuts_menu.h"
#include "camp/facilities/skill_menus.h"
#include "camp/menus/command_menu.h"
#include "camp/system.h"
#include "data/game_state.h"
#include "party_camp.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "script/host/script_vars.h"
#include "widget/menu/menu.h"

void register_camp();

namespace skills_road_test {

namespace camp = plovik::camp;

constexpr int kFrameLimit = 3000;
constexpr int kSettle = 10;  // frames each menu stands before the player acts
constexpr int32_t kCharge = 0x10000006;

struct skills_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  std::vector<std::string> skills;     // "label|cost|enabled" of the skill list
  std::vector<std::string> devils;     // the devil skill list
  std::vector<std::string> shortcuts;  // the shortcut list's labels
  plovik::data::shortcut_t bound{};    // the second slot after binding
  int32_t result = -1;
};
skills_road_t road;

using sample_road::key_input;
using sample_road::top_menu;

// "label|cost|enabled" per row, in UTF-8.
std::vector<std::string> rows_of(camp::widget_t& widget) {
  std::vector<std::string> out;
  for (const any::CAny& value : widget.records) {
    const auto* row = value.get_if<camp::row_value_t>();
    if (!row) continue;
    const plovik::string_t label = row->first->label();
    const plovik::string_t cost = row->first->count_text();
    out.push_back(platform::cp932_to_utf8(std::string_view(label.c_str(), label.size())) + "|" +
                  platform::cp932_to_utf8(std::string_view(cost.c_str(), cost.size())) + "|" +
                  (row->second ? "on" : "off"));
  }
  return out;
}

int row_of_skill(camp::widget_t& widget, int32_t skill) {
  for (size_t n = 0; n < widget.records.size(); ++n) {
    const auto* row = widget.records[n].get_if<camp::row_value_t>();
    const auto* entry = row ? dynamic_cast<const camp::skill_row_t*>(row->first.get()) : nullptr;
    if (entry && entry->skill_id == skill) return static_cast<int>(n);
  }
  return -1;
}

bool settled() { return ++road.wait >= kSettle; }
void next_phase() {
  ++road.phase;
  road.wait = 0;
}

void run_command(int32_t id) {
  if (auto commands = top_menu<camp::command_menu_t>()) {
    plovik::inputter::state_t input = key_input();
    camp::command_actions().at(id)(*commands, input);
  }
}

void after_drawing() {
  skills_road_t& r = road;
  ++r.frames;
  switch (r.phase) {
    case 0:  // the camp's command menu stands: open the skill list
      if (auto commands = top_menu<camp::command_menu_t>(); commands && commands->widget && settled()) {
        run_command(camp::kSkillCommand);
        next_phase();
      }
      break;
    case 1:  // the skill list: read it and put the cursor on the charge
      if (auto list = top_menu<camp::itemlike_menu_t>(); list && list->widget && settled()) {
        r.skills = rows_of(*list->widget);
        list->widget->set_cursor_row(row_of_skill(*list->widget, kCharge));
        next_phase();
      }
      break;
    case 2:  // the 2 key binds it
      if (auto list = top_menu<camp::itemlike_menu_t>(); list && settled()) {
        plovik::inputter::state_t input = key_input();
        list->use_shortcut(1, input);
        r.bound = plovik::data::shortcuts()[1];
        list->cancel(input, true);
        next_phase();
      }
      break;
    case 3:  // back on the command menu: the devil skills
      if (auto commands = top_menu<camp::command_menu_t>(); commands && settled()) {
        run_command(camp::kDevilCommand);
        next_phase();
      }
      break;
    case 4:
      if (auto list = top_menu<camp::itemlike_menu_t>(); list && list->widget && settled()) {
        r.devils = rows_of(*list->widget);
        plovik::inputter::state_t input = key_input();
        list->cancel(input, true);
        next_phase();
      }
      break;
    case 5:  // the shortcut list
      if (auto commands = top_menu<camp::command_menu_t>(); commands && settled()) {
        run_command(camp::kShortcutCommand);
        next_phase();
      }
      break;
    case 6:
      if (auto list = top_menu<camp::itemlike_menu_t>(); list && list->widget && settled()) {
        r.shortcuts = rows_of(*list->widget);
        plovik::inputter::state_t input = key_input();
        list->cancel(input, true);
        next_phase();
      }
      break;
    case 7:
      if (auto commands = top_menu<camp::command_menu_t>(); commands && settled()) {
        plovik::inputter::state_t input = key_input();
        commands->cancel(input, true);
        next_phase();
      }
      break;
    case 8:  // the scene reads "Result" once the camp has gone
      if (!camp::running_system() && GetScriptVar("Result") != -1 && settled()) {
        r.result = GetScriptVar("Result");
        sample_road::close_game();
        next_phase();
      }
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(SkillsRoad, TheSkillListBindsTheChargeAndTheShortcutListShowsIt) {
  road = skills_road_t{};
  register_camp();
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  camp::facility_makers() = camp::facility_makers_t();
  plovik::battle::camp_table() = plovik::battle::camp_table_t();

  ASSERT_LT(road.frames, kFrameLimit) << "the road stopped in phase " << road.phase;
  // Outside a battle the skills are listed and cannot be used.
  EXPECT_EQ(road.skills,
            (std::vector<std::string>{"斬りつけ|   0|off", "たいあたり|   0|off", "はじき飛ばし|   0|off",
                                      "波斬り|   0|off"}));
  EXPECT_EQ(road.bound, (plovik::data::shortcut_t{camp::kBasicActionKey, 0}));
  // A devil cost of 250 in units of 100.
  EXPECT_EQ(road.devils, std::vector<std::string>{"鬼火|   200pt|off"});
  ASSERT_EQ(road.shortcuts.size(), 10u);
  EXPECT_EQ(road.shortcuts[0], "1 {00}（空き）||off");
  EXPECT_EQ(road.shortcuts[1], "2 {00}たいあたり||off");
  EXPECT_EQ(road.result, 0);
}

}  // namespace skills_road_test
