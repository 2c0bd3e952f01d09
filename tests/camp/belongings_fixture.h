// A running camp over a bag of our own items: the unit and skill tables of
// a potion, a herb, a sword, items that act on a target (appraisal, two
// refining items, sending to the storage) and an item not yet identified;
// a game-state interface that records the battle's item commands; the
// belongings list opened from the first menu; the sounds heard.
#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "../data/game_fixture.h"
#include "camp/trade/belongings_menu.h"
#include "data/inventory.h"
#include "data/item.h"
#include "framework/sound/play_sound_effect.h"
#include "viewer_fixture.h"

namespace camp_test {

namespace camp = plovik::camp;
using plovik::data::item_t;

constexpr int32_t kHero = 1;
constexpr int32_t kValet = 2;
constexpr int32_t kPotion = 0x02000001;   // type 6, no use from the bag
constexpr int32_t kHerb = 0x02000002;     // type 10, sub-type 2: used at once
constexpr int32_t kSword = 0x03000001;    // weapon the hero can wear
constexpr int32_t kLens = 0x02000010;     // type 11, sub-type 1: appraises
constexpr int32_t kHone = 0x02000011;     // type 10, sub-type 4: +5 levels to a weapon
constexpr int32_t kGem = 0x02000012;      // type 10, sub-type 3: adds append 1 to a weapon
constexpr int32_t kCourier = 0x02000013;  // type 10, sub-type 6: sends to the storage
constexpr int32_t kMystery = 0x02000014;  // type 6, identified only when appraised
constexpr int32_t kAppend = 1;
constexpr int32_t kThrowSkill = 0x10000020;  // previewed by the aimed command 99

// The camp's game state with the battle's item commands recorded.
struct belongings_io_t : viewer_io_t {
  bool can_aim_item(int32_t, bool) override { return aim_allowed; }
  int32_t aim_item(int32_t index, plovik::inputter::state_t&, int32_t mode) override {
    calls.push_back("aim " + std::to_string(index) + " " + std::to_string(mode));
    return answer;
  }
  bool can_put_down(int32_t) override { return drop_allowed; }
  int32_t drop_item(int32_t index, bool& play_sound) override {
    calls.push_back("drop " + std::to_string(index));
    play_sound = !silent;
    return answer;
  }
  int32_t use_item_with(int32_t index, plovik::inputter::state_t& input, const item_t* before,
                        const item_t* target) override {
    calls.push_back("use " + std::to_string(index) + (before ? " before" : "") + (target ? " target" : ""));
    if (target) targets.push_back(*target);
    return use_answer != kAsCamp ? use_answer : viewer_io_t::use_item_with(index, input, before, target);
  }
  int32_t use_floor_item_with(const std::shared_ptr<item_t>& item, plovik::inputter::state_t&, const item_t*,
                              const item_t* target) override {
    calls.push_back("use floor " + std::to_string(item->id));
    if (target) targets.push_back(*target);
    return answer;
  }
  bool can_swap_item(int32_t index) override { return index == swappable; }
  int32_t swap_item(const std::shared_ptr<item_t>& item, bool&, int32_t index) override {
    calls.push_back("swap " + std::to_string(item->id) + " " + std::to_string(index));
    return answer;
  }
  camp::preview_t item_skill_preview(plovik::data::skill_record_t action,
                                     plovik::data::skill_record_t own) override {
    calls.push_back("preview " + std::to_string(action ? action.id() : 0) + " " +
                    std::to_string(own ? own.id() : 0));
    return {std::make_shared<int>(0), false};
  }
  void show_message(const plovik::string_t& text) override { messages.push_back(text.to_std_string()); }
  void log_message(const plovik::battle::message_t& message) override { logged.push_back(message.str()); }

  bool aim_allowed = true;
  bool drop_allowed = false;
  bool silent = false;
  // What a use answers; by default the camp's own answer.
  static constexpr int32_t kAsCamp = INT_MIN;
  int32_t use_answer = kAsCamp;
  int32_t swappable = -1;
  int32_t answer = -1;
  std::vector<std::string> calls;
  std::vector<item_t> targets;
  std::vector<std::string> messages;
  std::vector<std::wstring> logged;
};

class belongings_fixture_t : public viewer_fixture_t {
 protected:
  void SetUp() override {
    viewer_fixture_t::SetUp();
    bag_io = std::make_shared<belongings_io_t>();
    bag_io->player = kHero;
    link.io = bag_io;
    using game_test::unit_row;
    using U = plovik::data::unit_layout;
    using S = plovik::data::skill_layout;
    auto usable = [](int32_t id, int32_t type, uint8_t sub_type) {
      return unit_row(id, type, 9, 0x01).set(U::sub_type, sub_type);
    };
    mount_tables(
        {{"btUnit",
          data_test::fld0({unit_row(kHero, 0, 0, 0, 0.0f, 0x01), unit_row(kValet, 0, 0, 0, 0.0f, 0x01),
                           unit_row(kPotion, 6, 3, 0x01), usable(kHerb, 10, 2), usable(kLens, 11, 1),
                           usable(kHone, 10, 4), usable(kGem, 10, 3), usable(kCourier, 10, 6),
                           unit_row(kSword, 7, 0x01, 0x01, 1.0f), unit_row(kMystery, 6, 3, 0)})},
         {"btSkill",
          data_test::fld0(
              {data_test::record_t(S{}, kHerb).set(S::type, 3),
               data_test::record_t(S{}, kHone).set(S::type, 14).set(S::param, 7).set(S::amount, 5.0f, 1),
               data_test::record_t(S{}, kGem).set(S::type, 15).set(S::param, kAppend),
               data_test::record_t(S{}, kThrowSkill).set(S::type, 2)})}});
    set_texts({{{0, 47}, "Items"},
               {{0, 48}, "Bag"},
               {{0, 57}, "Back"},
               {{0, 96}, "Use"},
               {{0, 97}, "Equip"},
               {{0, 98}, "Unequip"},
               {{0, 99}, "Throw"},
               {{0, 100}, "Kick"},
               {{0, 101}, "Put"},
               {{0, 102}, "Drop"},
               {{0, 239}, "storage full"},
               {{0, 240}, "sealed"},
               {{1, kLens}, "Lens"},
               {{1, kCourier}, "Courier"},
               {{1, kHone}, "Hone"}});
    ClearSoundNames();
    system = start();
    ASSERT_NE(system, nullptr);
    first = facility->command.lock();
    ASSERT_NE(first, nullptr);
  }
  void TearDown() override {
    first.reset();
    ClearSoundNames();
    viewer_fixture_t::TearDown();
  }

  static item_t made(int32_t id, int32_t count_or_owner = 1) {
    item_t item(id, 2);
    item.count_or_owner = count_or_owner;
    return item;
  }
  static item_t unknown(int32_t id) {
    item_t item = made(id);
    item.flags = static_cast<uint8_t>((item.flags & ~0x10) | 0x08);
    return item;
  }
  static void fill_bag(std::initializer_list<item_t> items) {
    plovik::data::inventory_t& bag = plovik::data::bag_for_write();
    bag.items.assign(items.begin(), items.end());
  }
  static std::vector<int32_t> bag_ids() {
    std::vector<int32_t> out;
    for (const item_t& item : plovik::data::bag()) out.push_back(item.id);
    return out;
  }

  // The sounds heard since the last call.
  static std::vector<std::string> heard() {
    std::vector<std::string> names;
    for (const char* name : {"se001", "se002", "se003"})
      if (!ClaimSoundName(name)) names.push_back(name);
    ClearSoundNames();
    return names;
  }

  // Opens a list with `plugin` from the first menu.
  std::shared_ptr<camp::itemlike_menu_t> open_list(std::unique_ptr<camp::itemlike_plugin_t> plugin) {
    std::shared_ptr<camp::itemlike_menu_t> made;
    plovik::inputter::state_t input;
    input.accept_input = true;
    first->open_child(input, [&](const chain_t& chain) {
      made = camp::itemlike_menu_t::make(*system, chain, std::move(plugin),
                                         camp::itemlike_menu_t::row_decides());
      return made;
    });
    return made;
  }
  std::shared_ptr<camp::itemlike_menu_t> open_belongings(int32_t command = 48) {
    return open_list(std::make_unique<camp::belongings_menu_t::plugin_t>(system, command));
  }

  // Decides the list's row `n` as a key would.
  static void decide_row(widget_t& widget, int32_t n) {
    plovik::inputter::state_t input;
    input.accept_input = true;
    widget.on_decided(input, widget.text_cell(n), widget.item_data(n), false);
  }
  // The top camp menu.
  template <class Menu>
  static std::shared_ptr<Menu> top() {
    auto& stack = camp::camp_menu_stack();
    return stack.empty() ? nullptr : std::dynamic_pointer_cast<Menu>(stack.back().lock());
  }
  // The integer values of a command list's rows.
  static std::vector<int32_t> values(widget_t& widget) {
    std::vector<int32_t> out;
    for (const any::CAny& value : widget.records) out.push_back(static_cast<int32_t>(value.int64_value()));
    return out;
  }

  system_t* system = nullptr;
  std::shared_ptr<belongings_io_t> bag_io;
  std::shared_ptr<test_menu_t> first;
};

}  // namespace camp_test
