/*
 * Lets the player raise a weapon from the bag by several levels at once for money. A bag row
 * previews one level and opens refine_menu_t, whose constructor builds the list at once.
 * list_refine_costs fills costs, keyed by levels gained, and that table then serves the rows, the
 * previews and the payment. Costs are kept as negative changes, ready to be added to the money.
 * The build also sets a shared flag that tells the bag row whether levels or only a message came
 * up.
 */
#include "camp/facilities/refine_menu.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "camp/camp_services.h"
#include "camp/facilities/facilities.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/screen_flash.h"
#include "camp/viewers/status_viewer.h"
#include "data/battle/btText.h"
#include "data/camp_io.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/item.h"
#include "data/refine_prices.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/pre_shared.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr int32_t kTextSize = 20;
constexpr int32_t kRowLimit = 10;
constexpr uint32_t kMessageRowFlags = 2;
constexpr uint8_t kCompareMode = 1;
// The row modes of the item rows: the plain description; the status after
// one level more.
constexpr int32_t kPlainMode = 1;
constexpr int32_t kOneLevelUp = -1;

void play(const char* name) { PlaySoundEffect(name, 100, 0.0); }

std::string bytes(const string_t& text) { return std::string(text.c_str(), text.size()); }

// Null when there is no system, no viewer, or a viewer of another type, so callers have to test
// the result.
money_viewer_t* money_of(const system_t* system) {
  return system ? dynamic_cast<money_viewer_t*>(system->money_viewer.get()) : nullptr;
}

// Works on a copy, so previews never touch the item in the bag. The sum is taken in 64 bits and
// clamped, since adding to an extreme level could overflow.
data::item_t raised(const data::item_t& item, int32_t levels) {
  data::item_t copy = item;
  copy.set_level(
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{item.level()} + levels, INT32_MIN, INT32_MAX)));
  return copy;
}

// Caps the sum before negating, so a huge total becomes -2147483647 instead of wrapping.
int32_t negative(int64_t sum) { return static_cast<int32_t>(-std::min<int64_t>(sum, INT32_MAX)); }

bool is_close_action(int32_t r) { return r >= kStay && r <= kCloseCamp; }

}  // namespace

// Returns false only when there is no further level to list; true with empty costs means the money
// does not cover even the first one. With prices {0, 100, 250, 500}, level 1 and money 600, the
// first level costs 250 and is listed as -250; the second brings the sum to 750 and ends the list.
// With all_levels set the money is ignored and both are listed.
bool list_refine_costs(const std::vector<int32_t>& prices, const data::item_t& item, int32_t money,
                       bool all_levels, refine_costs_t& costs) {
  costs.clear();
  const int64_t size = static_cast<int64_t>(prices.size());
  const bool equipment = item.is_equipment();
  const int64_t level = equipment ? item.level() : 0;
  // The last level is size - 1: with four prices an item at level 3 has nothing left to gain.
  if (size == 0 || level + 1 >= size) return false;
  int64_t sum = 0;
  int32_t gained = 0;
  // With prices {0, 100, 250, 500} and level -2 the base price is 0, so each step costs 100
  // instead: level -1 for 100, level 0 for 200. The loop below goes on with the same sum and
  // reaches level 1 for 300.
  if (level < 0) {
    // Up to level 0, each step at the base price.
    const int64_t step = prices[0] != 0 || size < 2 ? prices[0] : prices[1];
    for (int64_t reached = level + 1; reached <= 0; ++reached) {
      sum += step;
      if (!all_levels && sum > money) return true;
      costs[++gained] = {static_cast<int32_t>(reached), negative(sum)};
    }
  }
  // Starts at 1 at the lowest, because prices[0] is used only for the steps up to level 0.
  for (int64_t i = std::max<int64_t>(1, level + 1); i < size; ++i) {
    sum += prices[static_cast<size_t>(i)];
    if (!all_levels && sum > money) break;
    costs[++gained] = {static_cast<int32_t>(i), negative(sum)};
  }
  return true;
}

std::weak_ptr<refine_menu_t>& current_refine_menu() {
  static std::weak_ptr<refine_menu_t> menu;
  return menu;
}

// Written by refine_menu_t::build and read by the bag row right after opening, which has no other
// link to the new submenu.
bool& refine_levels_listed() {
  static bool listed = false;
  return listed;
}

// ---------------------------------------------------------------- bag rows

bool refine_menu_t::data_t::refinable() const {
  // The pointers are tested before the io call, so a row without a system or list simply counts as
  // not refinable.
  return item.type() == data::kTypeWeapon && system && system->io && list &&
         system->io->can_change_level(*list, index, +1);
}

uint32_t refine_menu_t::data_t::colour(bool enabled) const {
  return enabled && refinable() ? kRowColour : kDisabledRowColour;
}

void refine_menu_t::data_t::show_details(handles_t& handles, int32_t mode) const {
  // refinable() has already made sure that system is set, so the order of these two tests matters.
  if (!refinable() || !system->status_viewer) return item_data_t::show_details(handles, mode);
  const data::item_t next = raised(item, 1);
  handles.push_back(system->status_viewer->compare(&next, kCompareMode, 0));
  if (money_viewer_t* money = money_of(system)) {
    // All levels are listed whatever the money, so the price shows even when the player cannot pay
    // it.
    refine_costs_t costs;
    if (list_refine_costs(data::refine_price_table(), item, money->value(), true, costs) && !costs.empty())
      handles.push_back(money->preview(costs.begin()->second.second));
  }
  item_data_t::show_details(handles, kOneLevelUp);
}

int32_t refine_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item&,
                                      const inputter::state_t& input, bool) const {
  // The list hands its own frame state to its rows; opening consumes it.
  auto& state = const_cast<inputter::state_t&>(input);
  system_t& owner = *menu.system;
  // The submenu is built inside this call, so the shared flag is up to date once it returns.
  const bool opened = menu.open_child(state, [&](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return pre_shared::make_pre_shared<refine_menu_t>(owner, chain, *this);
  });
  if (!opened) {
    play("se003");
    return kRefused;
  }
  // A submenu holding only a message still counts as opened: it gets the refusal sound, but the
  // result is kStay.
  play(refine_levels_listed() ? "se001" : "se003");
  return kStay;
}

// ---------------------------------------------------------------- provider

refine_menu_t::plugin_t::plugin_t(system_t* system)
    : itemlike_plugin_t(system), belongings_plugin_t(system, &data::bag_section()) {}

string_t refine_menu_t::plugin_t::title() {
  const data::inventory_t& bag = list->get();
  // Two 32-bit numbers of ten digits with the space, the slash and the terminator need 23 bytes.
  char counts[32];
  std::snprintf(counts, sizeof counts, " %u/%u", static_cast<unsigned>(bag.size()),
                static_cast<unsigned>(bag.limit));
  return string_t((bytes(battle::text(0, kRefineCommand)) + counts).c_str());
}

std::unique_ptr<itemlike_data_t> refine_menu_t::plugin_t::make_row(const data::item_t& item, size_t index) {
  return std::make_unique<data_t>(system, list, item, static_cast<int32_t>(index));
}

// ---------------------------------------------------------------- submenu

refine_menu_t::refine_menu_t(const std::shared_ptr<refine_menu_t>& self, system_t& owner,
                             const chain_t& chain, const data_t& opener)
    : itemlike_submenu_t(self, owner, chain, opener) {
  if (owner.balloon_viewer) balloon_handle = item_balloon_page()(*owner.balloon_viewer, opener.item, 0);
  // Has to be set before build, which places the list there.
  base = submenu_position(0, 0);
  build();
}

void refine_menu_t::build() {
  // Cleared first, so each path that ends in a message leaves it false; only a finished list of
  // levels sets it again.
  refine_levels_listed() = false;
  current_refine_menu() = std::static_pointer_cast<refine_menu_t>(lock_self());
  costs.clear();
  const money_viewer_t* money = money_of(system);
  // Without a money viewer the player counts as having no money.
  const int32_t m = money ? money->value() : 0;
  const data::item_t& item = refined_row().item;
  const std::vector<int32_t>& prices = data::refine_price_table();

  // The order of the tests matters: the record is checked before the type, and costs is filled
  // only by the third test, so the fourth can tell an empty list from a missing level.
  int32_t message = 0;
  if (!item.unit)
    message = kNoRecordText;
  else if (item.type() != data::kTypeWeapon)
    message = kNotWeaponText;
  else if (!list_refine_costs(prices, item, m, false, costs))
    message = kAtLastLevelText;
  else if (costs.empty())
    message = kShortOfMoneyText;

  if (message != 0) {
    // The message row previews the price of one level.
    if (message == kShortOfMoneyText) list_refine_costs(prices, item, m, true, costs);
    make_submenu(kTextSize, {kUnset, kUnset}, 1, [message](widget_t& list) {
      list.add_item(bytes(battle::text(0, message)), any::CAny(), kRowColour, kMessageRowFlags);
      list.toolkit().empty_list_mark = true;
    });
    return;
  }
  // One more for the back row: 3 levels give 4 rows, 12 levels give 13 entries in a window of 10.
  const int32_t rows = static_cast<int32_t>(costs.size()) + 1;
  make_submenu(kTextSize, base, std::min(rows, kRowLimit), [this](widget_t& list) {
    for (const auto& [gained, cost] : costs)
      list.add_item(bytes(battle::format_text(battle::text(0, kLevelsText), "i", gained)),
                    any::CAny(int64_t{gained}), kRowColour);
    list.add_item(bytes(battle::text(0, kBackRowId)), any::CAny(true), kRowColour);
    // The index of the last level row, just above the back row: 2 for three levels.
    list.set_cursor_row(static_cast<int32_t>(costs.size()) - 1);
  });
  refine_levels_listed() = true;
}

menu2::Input_ID refine_menu_t::filter_input(menu2::Input_ID id, bool, bool) {
  switch (static_cast<int32_t>(id)) {
    case 3:
      return static_cast<menu2::Input_ID>(10);
    case 4:
      return static_cast<menu2::Input_ID>(9);
    default:
      return static_cast<menu2::Input_ID>(0);
  }
}

void refine_menu_t::decide(menu2::CMenu2Item&, const any::CAny& value, inputter::state_t& input, bool) {
  if (value.kind() == any::CAny::kind_t::boolean && value.bool_value()) {
    play("se002");
    close(input, kEndThis);
    return;
  }
  money_viewer_t* money = money_of(system);
  // A value that is not an integer becomes 0 and falls into the closing branch below.
  const int64_t chosen = value.is_integer() ? value.int64_value() : 0;
  if (chosen < 1 || chosen > INT32_MAX || !money || !io) {
    close(input, kEndThis);
    return;
  }
  const data_t& row = refined_row();
  action_result_t done;
  // The result may differ from the choice, so the payment goes by done.amount: if 3 levels were
  // chosen and 2 gained, the entry for 2 is charged. An amount of 0 has no entry and costs
  // nothing.
  io->change_level(done, *row.list, row.index, static_cast<int32_t>(chosen));
  // The price of the levels actually gained.
  if (const auto paid = costs.find(done.amount); paid != costs.end()) {
    // The entry is already negative, so adding it pays: 1000 and -250 leave 750.
    money->set_value(static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{money->value()} + paid->second.second, INT32_MIN, INT32_MAX)));
    money->rebuild();
    // The cast skips a facility of another type; for the refinery this flag becomes the script's
    // result.
    if (auto* refinery = dynamic_cast<refinery_t*>(facilitator)) refinery->refined = true;
  }
  // Leaves the submenu open for another choice.
  if (done.code == kRefused) {
    play("se003");
    return;
  }
  push_script_data();
  flash_screen(*system);
  play("se087");
  // A code outside this range keeps the submenu open after the flash.
  if (is_close_action(done.code)) close(input, done.code);
}

void refine_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  money_viewer_t* money = money_of(system);
  if (value && value->kind() == any::CAny::kind_t::boolean) {
    // A change of 0, since going back costs nothing.
    if (money) handles.push_back(money->preview(0));
    if (value->bool_value() && system->balloon_viewer)
      handles.push_back(system->balloon_viewer->help(kBackRowId));
    return;
  }
  if (!money) return;
  const int64_t c = value && value->is_integer() ? value->int64_value() : 0;
  if (c < 0) return;
  const data_t& row = refined_row();
  // The message row carries no number, so c is 0 there and the price of one level is looked up;
  // build refills costs for this when the money is short.
  const auto found = costs.find(c < 1 ? 1 : static_cast<int32_t>(std::min<int64_t>(c, INT32_MAX)));
  if (found == costs.end()) return row.item_data_t::show_details(handles, kPlainMode);
  handles.push_back(money->preview(found->second.second));
  if (row.item.type() != data::kTypeWeapon || !system->status_viewer)
    return row.item_data_t::show_details(handles, kPlainMode);
  // An item that cannot be equipped shows only its price, without a status comparison.
  if (!io || !io->can_equip(row.index, false)) return;
  const data::item_t next = raised(row.item, static_cast<int32_t>(c));
  handles.push_back(system->status_viewer->compare(&next, kCompareMode, 0));
  // The page maker may return nothing, and an empty handle is not kept.
  if (system->balloon_viewer)
    if (auto page = item_balloon_page()(*system->balloon_viewer, row.item, static_cast<int32_t>(c)))
      handles.push_back(std::move(page));
}

}  // namespace plovik::camp
