/*
 * Runs both directions of trade in a shop: sell_menu_t covers goods the player pays for,
 * buy_menu_t covers bag items the player gives up for money. A price is the change in the player's
 * money, so goods that cost something have a negative price and bag items that bring money a
 * positive one. Deciding a list row opens a submenu whose build works out the largest possible
 * quantity, or a message if there is none, and whose decide carries out the trade. The new amount
 * is written to the money viewer once, after the last piece or stack.
 */
#include "camp/trade/shop_menus.h"

#include <algorithm>
#include <string>

#include "camp/balloons/balloon_viewer.h"
#include "camp/camp_services.h"
#include "camp/facilities/facilities.h"
#include "camp/viewers/money_viewer.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/script_variables.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/pre_shared.h"
#include "widget/menu/menu.h"

namespace plovik::camp {

namespace {

constexpr int32_t kSingleSubType = 5;
constexpr uint32_t kMessageRowFlags = 2;
constexpr int32_t kRowLimit = 10;
constexpr int32_t kGoodsTextSize = 20;
constexpr int32_t kPurchaseTextSize = 25;
constexpr int32_t kMoneyCapConfig = 8;
constexpr int32_t kMoneyCap = 99999999;
constexpr int32_t kGoodsCaption = 176;
constexpr int32_t kExchangeCaption = 177;
constexpr int32_t kPurchaseCaption = 178;

void play(const char* name) { PlaySoundEffect(name, 100, 0.0); }

std::string text_of(int32_t id) { return battle::text(0, id).to_std_string(); }

// "%s %u/%u": the list's name, the bag's entries and its limit.
string_t bag_title(int32_t id) {
  const data::inventory_t& bag = data::bag();
  return string_t::printf("%s %u/%u", battle::text(0, id).c_str(), static_cast<unsigned>(bag.size()),
                          static_cast<unsigned>(bag.limit));
}

// The back row is the one that carries a boolean. Quantities carry integers and a message row
// carries an empty value, so the kind of the value alone tells the rows apart.
bool is_back(const any::CAny& value) { return value.kind() == any::CAny::kind_t::boolean; }

}  // namespace

// ---------------------------------------------------------------- prices

int32_t goods_price(data::unit_record_t record, int32_t mode) {
  if (!record) return 0;
  // The word packs two prices: the low 21 bits for mode 0, in tens, and the upper 11 bits for the
  // other modes. With 0x00600032 mode 0 gives -(50 * 10) = -500 and another mode gives -3.
  const int32_t word = record.weapon_mask_or_price();
  if (mode == 0) {
    const int32_t type = record.type();
    // Outside types 6 to 11 the mode 0 price is 0. The other modes read their field without
    // looking at the type.
    if (type < 6 || type > 11) return 0;
    // Shifting left as unsigned and back as signed drops the upper 11 bits and extends the sign of
    // the 21-bit field.
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(word) << 11) >> 11;
    return -(low * 10);
  }
  return -(word >> 21);
}

bool is_single_purchase(data::unit_record_t record) {
  return record && data::is_stacking_type(record.type()) && record.sub_type() == kSingleSubType;
}

// The record's consumable value serves as a bit mask into the script variable kSellFlags. One
// shared bit is enough: flags 6 and mask 4 give 4, so the item counts as bought.
// sell_menu_t::decide sets these bits.
bool single_purchase_bought(data::unit_record_t record) {
  const uint32_t mask = static_cast<uint32_t>(record.consumable_value());
  return (static_cast<uint32_t>(data::get_ivalue(data::kSellFlags)) & mask) != 0;
}

// ---------------------------------------------------------------- shared

std::weak_ptr<trade_menu_t>& current_trade_menu() {
  // Held weakly, so this does not keep a closed menu alive; a reader has to lock it and expect
  // null. Each trade submenu's build replaces it.
  static std::weak_ptr<trade_menu_t> current;
  return current;
}

bool& quantities_listed() {
  // Cleared at the start of each build and set by make_quantities once real quantities are listed,
  // so after a submenu is opened it tells whether it offers a trade or just a message.
  static bool listed = false;
  return listed;
}

void trade_menu_t::data_t::show_details(handles_t& handles, int32_t mode) const {
  // An item without a price gets no money preview, while its item details are still shown.
  if (price != 0 && system)
    if (auto* viewer = dynamic_cast<money_viewer_t*>(system->money_viewer.get()))
      handles.push_back(viewer->preview(price));
  item_data_t::show_details(handles, mode);
}

void trade_menu_t::data_t::show_quantity_details(handles_t& handles, int32_t quantity) const {
  if (system)
    if (auto* viewer = dynamic_cast<money_viewer_t*>(system->money_viewer.get()))
      handles.push_back(viewer->preview(static_cast<int32_t>(int64_t{quantity} * price)));
  item_data_t::show_details(handles, quantity_mode());
}

trade_menu_t::trade_menu_t(const std::shared_ptr<trade_menu_t>& self, system_t& owner, const chain_t& chain,
                           const data_t& opened_for)
    : itemlike_submenu_t(self, owner, chain, opened_for), base(submenu_position(0, 0)) {}

menu2::Input_ID trade_menu_t::filter_input(menu2::Input_ID id, bool, bool) {
  switch (static_cast<int32_t>(id)) {
    case 3:
      return static_cast<menu2::Input_ID>(10);
    case 4:
      return static_cast<menu2::Input_ID>(9);
    default:
      return static_cast<menu2::Input_ID>(0);
  }
}

// The back row previews a change of 0, and a quantity row previews its total. A message row holds
// neither a boolean nor an integer, so nothing is added for it.
void trade_menu_t::cursor_moved(const any::CAny* value, handles_t& handles) {
  if (!value || !system_alive()) return;
  if (is_back(*value)) {
    if (money_viewer_t* viewer = money()) handles.push_back(viewer->preview(0));
    if (system->balloon_viewer) handles.push_back(system->balloon_viewer->help(kBackRowId));
  } else if (value->is_integer()) {
    const int64_t k = value->int64_value();
    trade_row().show_quantity_details(handles, k > 0 ? static_cast<int32_t>(k) : 1);
  }
}

// Null when the system is gone or its viewer is of another class, so callers have to test the
// result before using it.
money_viewer_t* trade_menu_t::money() const {
  return system_alive() ? dynamic_cast<money_viewer_t*>(system->money_viewer.get()) : nullptr;
}

// Null when the current facility is not a shop. Callers then skip the bought or sold flag and
// carry on with the trade.
shop_t* trade_menu_t::shop() const {
  return system_alive() ? dynamic_cast<shop_t*>(system->facilitator.get()) : nullptr;
}

int32_t trade_menu_t::open_quantities(itemlike_menu_t& menu, const inputter::state_t& input,
                                      const menu_node_t::factory_fn& factory) {
  // The list's decide takes the input after a result of 0.
  inputter::state_t taken = input;
  if (!menu.open_child(taken, factory)) {
    play("se003");
    return kRefused;
  }
  // The submenu's build has run by now. If it could list just a message, the refusal sound plays
  // although the submenu did open.
  play(quantities_listed() ? "se001" : "se003");
  return kStay;
}

void trade_menu_t::make_quantities(int32_t text_size, int32_t message, int32_t n, int32_t format,
                                   int32_t confirmation) {
  // The single message row carries an empty value, which leave_on treats as a cancel, so deciding
  // it trades nothing.
  if (message != 0) {
    make_submenu(text_size, point_t{}, 1, [message](widget_t& made) {
      made.add_item(text_of(message), any::CAny(), kRowColour, kMessageRowFlags);
      made.toolkit().empty_list_mark = true;
    });
    return;
  }
  // One row is added for the back entry and the height stops at ten: n = 3 gives 4 rows, n = 25
  // gives 10 although 26 entries are added. A confirmation replaces the quantity text when n is 1.
  const int32_t rows = std::min((n == 1 && confirmation != 0 ? 1 : n) + 1, kRowLimit);
  make_submenu(text_size, base, rows, [n, format, confirmation](widget_t& made) {
    if (n == 1 && confirmation != 0) {
      made.add_item(text_of(confirmation), any::CAny(int64_t{1}));
    } else {
      const string_t& pattern = battle::text(0, format);
      // Counts down, so the largest quantity is on top and 1 is right above the back row.
      for (int32_t k = n; k >= 1; --k)
        made.add_item(battle::format_text(pattern, "i", k).to_std_string(), any::CAny(int64_t{k}));
    }
    made.add_item(text_of(kBackRowId), any::CAny(true));
    // Row n - 1 is the quantity 1: with n = 3 the entries are 3, 2, 1 and back, and the cursor
    // starts on the third. With a confirmation it starts on that row.
    made.set_cursor_row(n - 1);
  });
  quantities_listed() = true;
}

// Returns true when the value was dealt with here, and the caller then has to stop. After false
// the value is known to be an integer, which both decide methods rely on when they read it.
bool trade_menu_t::leave_on(const any::CAny& value, inputter::state_t& input, bool flag) {
  if (is_back(value)) {
    play("se002");
    close(input, kEndThis);
    return true;
  }
  if (!value.is_integer()) {
    cancel(input, flag);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- goods

string_t sell_menu_t::data_ex::count_text() const {
  // Goods prices are negative, so the sign is turned for display: -500 is shown as 500.
  return string_t::printf("    %u %6d", static_cast<unsigned>(owned()), -price);
}

int32_t sell_menu_t::data_ex::owned() const {
  // For a single purchase the script flag counts as ownership, since buying one sets that flag and
  // puts nothing in the bag.
  if (is_single_purchase(item.unit)) return single_purchase_bought(item.unit) ? 1 : 0;
  if (!counts) return 0;
  const auto found = counts->find(item.id);
  return found == counts->end() ? 0 : found->second;
}

int32_t sell_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item&, const inputter::state_t& input,
                                    bool) const {
  system_t& owner = *menu.system;
  return open_quantities(menu, input, [&owner, this](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return pre_shared::make_pre_shared<sell_menu_t>(owner, chain, *this);
  });
}

sell_menu_t::plugin_t::plugin_t(system_t* system, int32_t wanted) : itemlike_plugin_t(system), mode(wanted) {
  // The running shop's own mode wins over the one asked for, which remains in use just when there
  // is no shop.
  if (system)
    if (auto* running = dynamic_cast<shop_t*>(system->facilitator.get())) mode = running->mode;
}

string_t sell_menu_t::plugin_t::title() { return bag_title(mode == 0 ? kGoodsCommand : kExchangeCommand); }

string_t sell_menu_t::plugin_t::caption() {
  return battle::text(0, mode == 0 ? kGoodsCaption : kExchangeCaption);
}

void sell_menu_t::plugin_t::list_rows(widget_t& widget, itemlike_menu_t&) {
  auto* running = system ? dynamic_cast<shop_t*>(system->facilitator.get()) : nullptr;
  if (!running) return;
  // The bag is counted once and the rows share that result. It is a snapshot, so the owned numbers
  // do not follow later purchases until the rows are listed again.
  auto counts = std::make_shared<const counts_t>(data::bag().counts_by_id());
  for (const data::unit_record_t& record : running->goods) {
    // A new piece: equipment by its record's type, one of anything else.
    const data::item_t item(record, 0);
    add_row(widget, std::make_unique<data_ex>(system, item, goods_price(record, mode), counts));
  }
}

sell_menu_t::sell_menu_t(const std::shared_ptr<sell_menu_t>& self, system_t& owner, const chain_t& chain,
                         const trade_menu_t::data_t& opened_for)
    : trade_menu_t(self, owner, chain, opened_for) {
  build();
}

// The quantity is limited by money and by room. Without a money viewer the money counts as 0, so
// an item with a cost ends in the message about missing money.
void sell_menu_t::build() {
  quantities_listed() = false;
  current_trade_menu() = std::static_pointer_cast<trade_menu_t>(lock_self());
  money_viewer_t* viewer = money();
  const int32_t m = viewer ? viewer->value() : 0;
  const bool exchange = viewer && viewer->kind != kCurrencyMoney;
  const data::item_t& item = trade_row().item;
  const int32_t p = trade_row().price;

  int32_t c = 0;
  // A single purchase has room for one until its flag is set; the bag is not asked about it.
  if (is_single_purchase(item.unit))
    c = single_purchase_bought(item.unit) ? 0 : 1;
  else
    c = data::bag().room_for(item.id);

  int32_t message = 0;
  int32_t n = 1;
  // Room is checked before money, so the message about room wins when both are lacking.
  if (c < 1) {
    message = kNoRoomInBag;
  } else if (p < 0) {
    // With 1200 in hand, a price of -500 and room for 5, this gives min(1200 / 500, 5) = 2. An
    // item with price 0 skips this and keeps n at 1. Widening the price first keeps its negation
    // from overflowing.
    n = static_cast<int32_t>(std::min<int64_t>(m / -int64_t{p}, c));
    if (n < 1) message = exchange ? kNotEnoughCurrency : kNotEnoughMoney;
  }
  make_quantities(kGoodsTextSize, message, n, exchange ? kExchangeQuantity : kBuyQuantity, 0);
}

void sell_menu_t::decide(menu2::CMenu2Item&, const any::CAny& value, inputter::state_t& input, bool flag) {
  // Has to come first: the back row and the message row hold no integer to read.
  if (leave_on(value, input, flag)) return;
  const int64_t k = value.int64_value();
  if (k <= 0) {
    close(input, kEndThis);
    return;
  }
  money_viewer_t* viewer = money();
  if (!viewer) {
    play("se003");
    return;
  }
  const data::item_t& item = trade_row().item;
  const int64_t cost = -int64_t{trade_row().price};
  const int64_t start = viewer->value();
  int64_t m = start;
  int32_t best = kRefused;
  // Pieces are bought one at a time, with money checked before each. If the bag stops accepting
  // them midway, the player pays just for the pieces that went in.
  for (int64_t i = 0; i < k && m >= cost; ++i) {
    if (is_single_purchase(item.unit)) {
      const int32_t bits = data::get_ivalue(data::kSellFlags);
      // Existing bits are kept, as they record other single purchases. The loop ends after this
      // one, whatever quantity was asked for.
      const int32_t marked = static_cast<int32_t>(static_cast<uint32_t>(bits) |
                                                  static_cast<uint32_t>(item.unit.consumable_value()));
      if (marked != bits) data::set_ivalue(data::kSellFlags, marked);
      best = std::max(best, static_cast<int32_t>(kEndThis));
      m -= cost;
      break;
    }
    if (!io->bag_accepts(item)) break;
    const int32_t r = io->add_to_bag(item);
    best = std::max(best, r);
    // Leaving before the subtraction keeps a refused piece from being charged.
    if (r == kRefused) break;
    m -= cost;
  }
  // The viewer and the script data are updated after the loop, so they see the final amount and no
  // steps in between.
  if (m != start) {
    viewer->set_value(static_cast<int32_t>(m));
    viewer->rebuild();
    if (shop_t* running = shop()) running->bought = true;
    push_script_data();
  }
  play(best != kRefused ? "se087" : "se003");
  // The best result of the loop is passed on as how far to close; results outside this range leave
  // the submenu open.
  if (best >= kStay && best <= kCloseCamp) close(input, best);
}

// ---------------------------------------------------------------- purchases

string_t buy_menu_t::data_t::count_text() const {
  // Equipment is sold by the piece, so no count is shown. The price is already positive here and
  // needs no change of sign.
  if (item.is_equipment()) return string_t::printf("%6d", price);
  return string_t::printf("x%d %6d", item.count(), price);
}

int32_t buy_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item&, const inputter::state_t& input,
                                   bool) const {
  system_t& owner = *menu.system;
  return open_quantities(menu, input, [&owner, this](const chain_t& chain) -> std::shared_ptr<menu_node_t> {
    return pre_shared::make_pre_shared<buy_menu_t>(owner, chain, *this);
  });
}

buy_menu_t::plugin_t::plugin_t(system_t* system)
    : itemlike_plugin_t(system), packed_itemlike_plugin_t(system, &data::bag_section()) {}

string_t buy_menu_t::plugin_t::title() { return bag_title(kPurchaseCommand); }

string_t buy_menu_t::plugin_t::caption() { return battle::text(0, kPurchaseCaption); }

// The two sale orders are taken out first, so they cannot appear twice, and then put back right
// behind the first key. If no key is left they go to the front, since a position after the first
// would lie past the end.
std::vector<item_sort_id> buy_menu_t::plugin_t::sort_keys() {
  std::vector<item_sort_id> keys = default_sort_keys();
  std::erase_if(keys, [](item_sort_id key) { return key == kSortSaleDown || key == kSortSaleUp; });
  keys.insert(keys.begin() + (keys.empty() ? 0 : 1), {kSortSaleDown, kSortSaleUp});
  return keys;
}

std::unique_ptr<itemlike_data_t> buy_menu_t::plugin_t::make_row(const data::item_t& item, size_t index) {
  return std::make_unique<data_t>(system, list, item, static_cast<int32_t>(index));
}

buy_menu_t::buy_menu_t(const std::shared_ptr<buy_menu_t>& self, system_t& owner, const chain_t& chain,
                       const trade_menu_t::data_t& opened_for)
    : trade_menu_t(self, owner, chain, opened_for) {
  build();
}

void buy_menu_t::build() {
  quantities_listed() = false;
  current_trade_menu() = std::static_pointer_cast<trade_menu_t>(lock_self());
  money_viewer_t* viewer = money();
  const int64_t m = viewer ? viewer->value() : 0;
  const data::item_t& item = trade_row().item;
  const int32_t price = trade_row().price;

  // A piece of equipment counts as one. Other items are summed over the stacks with the same id,
  // so stacks of 9 and 4 allow up to 13.
  int64_t b = 1;
  if (!item.is_equipment()) {
    b = 0;
    for (const data::item_t& entry : data::bag())
      if (entry.id == item.id) b += entry.count();
  }
  int32_t message = 0;
  int32_t n = 0;
  if (b <= 0) {
    message = kNothingToSell;
  } else {
    const int64_t cap = battle::config_int(kMoneyCapConfig, kMoneyCap);
    // The money cap limits the number as well: with a cap of 99999999, 99999000 in hand and a
    // price of 250, 999 / 250 leaves room for 3. The lower bound of 0 covers money already above
    // the cap.
    n = price > 0 ? static_cast<int32_t>(std::clamp<int64_t>(std::min((cap - m) / price, b), 0, INT32_MAX))
                  : 0;
    if (n <= 0) message = kNoRoomForMoney;
  }
  // Selling one piece of equipment shows a confirmation text in place of a quantity of 1.
  const int32_t confirmation = n == 1 && item.is_equipment() ? kSellOnlyPiece : 0;
  make_quantities(kPurchaseTextSize, message, n, kSellQuantity, confirmation);
}

void buy_menu_t::decide(menu2::CMenu2Item&, const any::CAny& value, inputter::state_t& input, bool flag) {
  if (leave_on(value, input, flag)) return;
  const int64_t k = value.int64_value();
  if (k < 1) {
    close(input, kEndThis);
    return;
  }
  const auto& row_of = static_cast<const data_t&>(*row);
  money_viewer_t* viewer = money();
  const int64_t start = viewer ? viewer->value() : 0;
  int64_t m = start;
  bool sold = false;
  // Without a price, a viewer or a list nothing is taken, and the refusal at the end of the method
  // applies.
  if (row_of.price > 0 && viewer && row_of.list) {
    const int64_t price = row_of.price;
    const int64_t cap = battle::config_int(kMoneyCapConfig, kMoneyCap);
    const bool equipment = row_of.item.is_equipment();
    const int32_t id = row_of.item.id;
    list_t& list = *row_of.list;
    int64_t index = row_of.index;
    int64_t remaining = k;
    // Each turn takes from one stack. Selling 5 from stacks of 3 and 4 takes 3 from the first,
    // leaves 2 remaining and takes those from the second.
    while (cap >= price + m) {
      const size_t before = list.get().size();
      action_result_t taken;
      io->take_from_list(taken, list, static_cast<int32_t>(index), static_cast<int32_t>(remaining));
      // The amount really taken drives the count and the money, not the amount asked for.
      if (taken.amount <= 0) break;
      sold = true;
      remaining -= taken.amount;
      m += taken.amount * price;
      const data::inventory_t& bag = list.get();
      // An unchanged list size means the stack was not emptied, so there is no reason to move on
      // to another one.
      if (remaining <= 0 || bag.size() == before || equipment) break;
      // The next stack of the same item: after the emptied one, else the last one before it.
      int64_t next = -1;
      // Once the emptied entry is gone, a following entry may stand at the same index, so the
      // search starts there and not one further.
      for (size_t i = static_cast<size_t>(index); i < bag.size() && next < 0; ++i)
        if (bag[i].id == id) next = static_cast<int64_t>(i);
      // Reached without a match from index onwards, so a hit lies before it. With stacks at 2 and
      // 5 and the one at 5 emptied, this finds 2. The decrement inside the condition lets the
      // unsigned counter stop at 0.
      for (size_t i = bag.size(); i-- > 0 && next < 0;)
        if (bag[i].id == id) next = static_cast<int64_t>(i);
      if (next < 0) break;
      index = next;
    }
  }
  // The viewer needs no null test here, because m changes just inside the block that requires one.
  if (m != start) {
    viewer->set_value(static_cast<int32_t>(std::min<int64_t>(m, INT32_MAX)));
    viewer->rebuild();
  }
  // When nothing could be taken the submenu stays open, so the player can choose another quantity
  // or go back.
  if (!sold) {
    play("se003");
    return;
  }
  if (shop_t* running = shop()) running->sold = true;
  push_script_data();
  play("se087");
  close(input, kEndThis);
}

// ---------------------------------------------------------------- opening

std::shared_ptr<menu_node_t> open_goods_list(system_t& system, const chain_t& chain, int32_t mode) {
  return itemlike_menu_t::make(system, chain, std::make_unique<sell_menu_t::plugin_t>(&system, mode),
                               itemlike_menu_t::row_decides());
}

std::shared_ptr<menu_node_t> open_purchase_list(system_t& system, const chain_t& chain) {
  return itemlike_menu_t::make(system, chain, std::make_unique<buy_menu_t::plugin_t>(&system),
                               itemlike_menu_t::row_decides());
}

}  // namespace plovik::camp
