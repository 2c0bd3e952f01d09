// The party menu over the sample scene: once the party is ready the scene
// opens its camp with a second valet waiting outside the party; the party command
// fills the empty second place with her through the position list, leaving the menu asks the party
// check, and keeping the new party writes the party record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame/process.h"
#include "camp/camp_entry.h"
#include "camp/menus/command_menu.h"
#include "camp/menus/itemlike_menu.h"
#include "camp/party_check.h"
#include "camp/party_menus.h"
#include "camp/system.h"
#include "data/game_state.h"
#include "data/valet.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "widget/menu/menu.h"

void register_camp();

namespace party_road_test {

namespace camp = plovik::camp;

constexpr int kFrameLimit = 3000;
constexpr int kSettle = 10;
constexpr int32_t kHinata = 0x101, kShizuku = 0x102;

struct party_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  bool opened = false;
  std::vector<std::string> places;  // the party menu's rows after the edit, UTF-8
  bool check_opened = false;
  bool check_ok = true;
  std::vector<int32_t> party;  // the party record once the check closed
  bool back_at_commands = false;
  bool camp_closed = false;
};
party_road_t party_road;

std::string utf8(const plovik::string_t& text) { return platform::cp932_to_utf8(text.to_std_string()); }

template <class T>
std::shared_ptr<T> top_menu() {
  const auto& stack = camp::camp_menu_stack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (auto live = it->lock(); live && live->widget) return std::dynamic_pointer_cast<T>(live);
  return nullptr;
}

// The row listing `valet`, or -1.
int32_t row_of(camp::widget_t& list, int32_t valet) {
  for (size_t n = 0; n < list.records.size(); ++n) {
    const auto* row = list.records[n].get_if<camp::row_value_t>();
    if (row && row->first->key()[0] == valet) return static_cast<int32_t>(n);
  }
  return -1;
}

// Decides row `n` as the list's own decide callback would.
void decide_row(camp::menu_node_t& menu, int32_t n) {
  plovik::inputter::state_t input;
  input.accept_input = true;
  menu.widget->on_decided(input, menu.widget->text_cell(n), menu.widget->item_data(n), false);
}

void after_drawing() {
  party_road_t& s = party_road;
  if (++s.frames == 1) register_camp();
  if (s.wait > 0) {
    --s.wait;
  } else {
    plovik::inputter::state_t input;
    input.accept_input = true;
    switch (s.phase) {
      case 0:  // the party is ready and the scene has opened its camp; the second valet waits
        if (plovik::data::in_party(kHinata) && camp::running_system()) {
          EXPECT_TRUE(plovik::data::is_valet_exist(kShizuku)) << "the sample readies her beside the party";
          EXPECT_FALSE(plovik::data::in_party(kShizuku));
          s.opened = true;
          s.phase = 1;
        }
        break;
      case 1:  // the camp's command menu: the party command (with the roster)
        if (auto command = top_menu<camp::command_menu_t>()) {
          camp::command_actions().at(camp::kPartyRosterCommand)(*command, input);
          s.wait = kSettle;
          s.phase = 2;
        }
        break;
      case 2:  // the party menu: decide the empty second place
        if (auto menu = top_menu<camp::itemlike_menu_t>()) {
          decide_row(*menu, 1);
          s.wait = kSettle;
          s.phase = 3;
        }
        break;
      case 3:  // the position list: decide the new valet
        if (auto list = top_menu<camp::itemlike_menu_t>()) {
          decide_row(*list, row_of(*list->widget, kShizuku));
          s.wait = kSettle;
          s.phase = 4;
        }
        break;
      case 4:  // the party menu again: its rows, then leave it with cancel
        if (auto menu = top_menu<camp::itemlike_menu_t>()) {
          for (size_t n = 0; n < 3 && n < menu->widget->records.size(); ++n)
            if (const auto* row = menu->widget->records[n].get_if<camp::row_value_t>())
              s.places.push_back(utf8(row->first->label()) + " " + utf8(row->first->count_text()));
          menu->cancel(input, false);
          s.wait = kSettle;
          s.phase = 5;
        }
        break;
      case 5:  // the party check: keep the new party
        if (auto check = top_menu<camp::party_check_menu_t>()) {
          s.check_opened = true;
          s.check_ok = check->ok;
          decide_row(*check, 0);
        }
        s.wait = kSettle;
        s.phase = 6;
        break;
      case 6:  // back at the commands with the party written: close the camp
        s.party = plovik::data::party();
        if (auto command = top_menu<camp::command_menu_t>()) {
          s.back_at_commands = true;
          command->close(input, camp::kCloseCamp);
        }
        s.wait = kSettle;
        s.phase = 7;
        break;
      case 7:
        s.camp_closed = !CProcess::IsTop("Camp");
        sample_road::close_game();
        s.phase = 8;
        break;
      default:
        break;
    }
  }
  if (s.frames == kFrameLimit) sample_road::close_game();
}

TEST(PartyRoad, APlaceFilledThroughThePositionListIsKeptByThePartyCheck) {
  party_road = party_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  camp::release_process_body();
  const party_road_t& s = party_road;
  ASSERT_LT(s.frames, kFrameLimit) << "the road stopped in phase " << s.phase;
  EXPECT_TRUE(s.opened);
  ASSERT_EQ(s.places.size(), 3u);
  EXPECT_TRUE(s.places[1].starts_with("2`{00}シズク ")) << s.places[1];
  EXPECT_TRUE(s.places[2].starts_with("3`{00}")) << s.places[2];
  EXPECT_TRUE(s.check_opened);
  EXPECT_FALSE(s.check_ok) << "left with cancel, not OK";
  EXPECT_EQ(s.party, (std::vector<int32_t>{kHinata, kShizuku}));
  EXPECT_TRUE(s.back_at_commands);
  EXPECT_TRUE(s.camp_closed);
}

}  // namespace party_road_test
