/*
 * Checks how a submenu of item commands turns a command's numeric answer into saving, closing, a
 * sound and an explanatory notice. The fixture opens a two-command menu as a child of the command
 * menu; deciding a row reaches act(), which asks a recording state object for the answer. The
 * tests then compare what the menu, the state, the save callback and the screen recorded. The menu
 * keeps a reference to the fixture's state object, so a menu that is still open is closed before
 * the fixture goes.
 */
#include "camp/menus/itemlike_submenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../options_fixture.h"
#include "camp/camp_services.h"
#include "data/data_io.h"
#include "framework/sound/play_sound_effect.h"

namespace itemlike_submenu_test {

using namespace camp_test;
namespace camp = plovik::camp;

enum : int32_t { kUse = 10, kDrop = 11 };

// The state the commands act on: equipping answers what the test chose.
struct answering_io_t : plovik::data::io_t {
  int32_t equip(int32_t index) override {
    asked.push_back(index);
    return answer;
  }
  int32_t answer = 0;
  std::vector<int32_t> asked;
};

// The row the submenu was opened for.
struct bag_row_t : camp::itemlike_data_t {
  camp::shortcut_key_t key() const override { return {1, 0}; }
  plovik::string_t label() const override { return plovik::string_t("sword"); }
  plovik::string_t count_text() const override { return {}; }
  bool enabled() const override { return true; }
  void show_details(handles_t&, int32_t) const override {}
  void on_cursor(handles_t&) const override {}
  int32_t decide(camp::itemlike_menu_t&, menu2::CMenu2Item&, const plovik::inputter::state_t&,
                 bool) const override {
    return camp::kStay;
  }
  std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<bag_row_t>(*this); }
};

// Two commands and a caption row without a value; both commands equip
// through the state and refuse with "se003" as the item commands do.
class command_menu_t : public camp::itemlike_submenu_ex {
 public:
  // build() runs in the constructor body, once the base class and the io reference are set, so the
  // list exists as soon as the object does. A virtual call made here resolves to this class's own
  // build().
  command_menu_t(const std::shared_ptr<command_menu_t>& self, system_t& system, const chain_t& chain,
                 const camp::itemlike_data_t& row, answering_io_t& io)
      : itemlike_submenu_ex(self, system, chain, row), io(io) {
    build();
  }
  void build() override {
    make_submenu(20, {100, 100}, -1, [](widget_t& list) {
      list.add_item("Use", any::CAny(int32_t{kUse}));
      list.add_item("Drop", any::CAny(int32_t{kDrop}));
    });
  }
  // The sound belongs to kRefused alone; any other answer is passed back silently, and the
  // returned number is what the cases below vary.
  int32_t act(int32_t id, plovik::inputter::state_t&, bool) override {
    acted.push_back(id);
    const int32_t r = io.equip(id);
    if (r == camp::kRefused) PlaySoundEffect("se003", 100, 0.0);
    return r;
  }
  // Adds one handle per call, so the size of the handle list counts the explanations asked for.
  void cursor_text(int32_t id, handles_t& handles) override {
    explained.push_back(id);
    handles.push_back(std::make_shared<int>(id));
  }

  answering_io_t& io;
  std::vector<int32_t> acted, explained;
};

class ItemlikeSubmenu : public options_fixture_t {
 protected:
  void SetUp() override {
    options_fixture_t::SetUp();
    // Table 3 is keyed by command id: when command 11 is not carried out, the notice expected is
    // "cannot drop".
    test_support::set_battle_texts({{3, {{kUse, {"cannot use"}}, {kDrop, {"cannot drop"}}}}});
    // Only flag 1 follows saving_allowed; asking for another flag gives false.
    camp::services().system_flag = [this](int32_t flag) { return flag == 1 && saving_allowed; };
    camp::services().save_script_data = [this](const char*, const std::string&) { ++saves; };
  }

  // The factory runs inside open_child, so made can be captured by reference and is filled when
  // this returns. It stays null if the factory is not run, hence the callers' assertion.
  std::shared_ptr<command_menu_t> open() {
    std::shared_ptr<command_menu_t> made;
    plovik::inputter::state_t input;
    input.accept_input = true;
    command->open_child(input, [&](const chain_t& chain) {
      made = plovik::pre_shared::make_pre_shared<command_menu_t>(*system, chain, row, io);
      return made;
    });
    return made;
  }

  bag_row_t row;
  answering_io_t io;
  bool saving_allowed = true;
  int saves = 0;
};

TEST_F(ItemlikeSubmenu, ACommandsAnswerDecidesSavingClosingAndTheExplanation) {
  struct case_t {
    int32_t answer;
    bool saved, ends;
    std::vector<std::string> notices;
    std::vector<std::string> sounds;
  };
  // -5 and 7 stand beside the named codes. -5 fails without a sound, because act() plays se003 for
  // kRefused only; 7 counts as done and is saved, yet it still shows the text and leaves the menu
  // open.
  const case_t cases[] = {
      {camp::kRefused, false, false, {"cannot drop"}, {"se003"}},
      {-5, false, false, {"cannot drop"}, {}},
      {camp::kStay, true, false, {}, {}},
      {camp::kRebuild, true, false, {}, {}},
      {camp::kEndThis, true, true, {}, {}},
      {camp::kCloseCamp, true, true, {}, {}},
      {7, true, false, {"cannot drop"}, {}},
  };
  for (const case_t& c : cases) {
    const std::string where = "answer " + std::to_string(c.answer);
    screen.notices.clear();
    saves = 0;
    heard();
    io.answer = c.answer;
    io.asked.clear();
    auto menu = open();
    ASSERT_NE(menu, nullptr) << where;
    std::weak_ptr<command_menu_t> watch = menu;
    menu.reset();
    {
      // Holding the node through decide lets its records and its emptied widget be read even after
      // an answer that ends the menu.
      auto held = watch.lock();
      decide(*held, kDrop);
      EXPECT_EQ(held->acted, std::vector<int32_t>{kDrop}) << where;
      EXPECT_EQ(io.asked, std::vector<int32_t>{kDrop}) << where;
      EXPECT_EQ(saves, c.saved ? 1 : 0) << where;
      EXPECT_EQ(held->widget == nullptr, c.ends) << where;
      EXPECT_EQ(screen.notices, c.notices) << where;
      EXPECT_EQ(heard(), c.sounds) << where;
      if (held->widget) held->suicide();
    }
  }
}

TEST_F(ItemlikeSubmenu, ADoneCommandSavesOnlyWhenSavingIsAllowedOrABattleRuns) {
  // The triple is saving allowed, battle running, save expected. A running battle saves although
  // the flag is off; with neither, the count stays 0.
  for (const auto& [allowed, battle, saved] : std::vector<std::tuple<bool, bool, bool>>{
           {true, false, true}, {false, false, false}, {false, true, true}}) {
    saving_allowed = allowed;
    link.running = battle;
    saves = 0;
    io.answer = camp::kStay;
    auto menu = open();
    ASSERT_NE(menu, nullptr);
    decide(*menu, kUse);
    EXPECT_EQ(saves, saved ? 1 : 0) << allowed << battle;
    menu->suicide();
  }
  link.running = false;
}

TEST_F(ItemlikeSubmenu, TheCursorExplainsTheCommandUnderIt) {
  auto menu = open();
  ASSERT_NE(menu, nullptr);
  menu->explained.clear();
  handles_t handles;
  const any::CAny drop(int32_t{kDrop});
  const any::CAny text(std::string("caption"));
  // The integer value gives its id 11, while the text value and the missing value both give 0: the
  // explanation is still asked for on rows that carry no command.
  menu->cursor_moved(&drop, handles);
  menu->cursor_moved(&text, handles);
  menu->cursor_moved(nullptr, handles);
  EXPECT_EQ(menu->explained, (std::vector<int32_t>{kDrop, 0, 0}));
  EXPECT_EQ(handles.size(), 3u);
  menu->suicide();
}

}  // namespace
