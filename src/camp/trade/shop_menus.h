// The shop's lists and their quantity submenus: the goods the shop sells
// (paid from the facility's money viewer), the bag items the shop buys, the
// prices of both and the single-purchase items kept in integer variable 17.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "camp/menus/item_rows.h"
#include "camp/menus/itemlike_menu.h"

namespace plovik::camp {

class money_viewer_t;
class shop_t;

// Ids of the battle texts (group 0) the shop's menus show.
enum : int32_t {
  kGoodsCommand = 59,
  kPurchaseCommand = 60,
  kExchangeCommand = 66,
  kNoRoomForMoney = 153,
  kNotEnoughMoney = 154,
  kNotEnoughCurrency = 155,
  kNoRoomInBag = 156,
  kNothingToSell = 157,
  kBuyQuantity = 160,
  kSellQuantity = 161,
  kExchangeQuantity = 163,
  kSellOnlyPiece = 232,
};

// What a goods row costs (negative: money paid) in currency `mode`: mode 0
// the low 21 bits of the record's price word (signed) times ten, 0 for a
// record that is no item; modes 1 and 2 the word's top 11 bits.
int32_t goods_price(data::unit_record_t record, int32_t mode);
// Items bought once: types 6, 10 and 11 with sub-type 5.
bool is_single_purchase(data::unit_record_t record);
// Whether the item's bit (the record's word at +36) is set in variable 17.
bool single_purchase_bought(data::unit_record_t record);

class trade_menu_t : public itemlike_submenu_t {
 public:
  // An item row with a price: money paid (negative) or received per item.
  class data_t : public item_data_t {
   public:
    data_t(system_t* system, const data::item_t& item, int32_t price)
        : item_data_t(system, item), price(price) {}

    void show_details(handles_t& handles, int32_t mode) const override;
    void on_cursor(handles_t& handles) const override { show_details(handles, quantity_mode()); }
    // The payment of `quantity` items and the item's own details.
    void show_quantity_details(handles_t& handles, int32_t quantity) const;
    // The detail mode of this kind of row.
    virtual int32_t quantity_mode() const = 0;

    int32_t price;
  };

  // What the shop's providers share.
  class plugin_t {
   public:
    virtual ~plugin_t() = default;
  };

  trade_menu_t(const std::shared_ptr<trade_menu_t>& self, system_t& system, const chain_t& chain,
               const data_t& row);

  // Left and right page through the quantities.
  menu2::Input_ID filter_input(menu2::Input_ID id, bool repeat, bool by_mouse) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;

  const data_t& trade_row() const { return static_cast<const data_t&>(*row); }
  // The facility's money viewer, or null.
  money_viewer_t* money() const;
  // The running shop, or null.
  shop_t* shop() const;

  // Opens the quantity submenu `factory` makes beside the cursor of `menu`:
  // 0 when it opened, -1 (with "se003") when not.
  static int32_t open_quantities(itemlike_menu_t& menu, const inputter::state_t& input,
                                 const menu_node_t::factory_fn& factory);

  point_t base;

 protected:
  // Makes the list: one message row (`message` not 0) or the quantities n
  // down to 1 in format `format` (or the confirmation row), then "back".
  void make_quantities(int32_t text_size, int32_t message, int32_t n, int32_t format, int32_t confirmation);
  // Payload true closes this menu, an empty one (the message row) cancels:
  // true when `value` was one of those.
  bool leave_on(const any::CAny& value, inputter::state_t& input, bool flag);
};

// The quantity submenu currently built; replaced by each build.
std::weak_ptr<trade_menu_t>& current_trade_menu();
// Whether the last build listed quantities (rather than a message).
bool& quantities_listed();

// The goods list (the shop sells, the player buys) and its quantity submenu.
class sell_menu_t : public trade_menu_t {
 public:
  using counts_t = std::map<int32_t, int32_t>;

  class data_t : public trade_menu_t::data_t {
   public:
    using trade_menu_t::data_t::data_t;
    bool enabled() const override { return price < 0; }
    int32_t quantity_mode() const override { return 1; }
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };

  // A goods row that shows how many the player owns and the price.
  class data_ex : public data_t {
   public:
    data_ex(system_t* system, const data::item_t& item, int32_t price, std::shared_ptr<const counts_t> counts)
        : data_t(system, item, price), counts(std::move(counts)) {}
    string_t count_text() const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_ex>(*this); }
    // 1 or 0 for a single-purchase item, else the bag's count of the id.
    int32_t owned() const;

    std::shared_ptr<const counts_t> counts;
  };

  class plugin_t : public trade_menu_t::plugin_t, public itemlike_plugin_t {
   public:
    // A running shop's own mode replaces `mode`.
    plugin_t(system_t* system, int32_t mode);
    int32_t width() override { return 462; }
    void position(point_t& where) override { where = centred_list_position(width()); }
    string_t title() override;
    string_t caption() override;
    bool with_back_row() override { return true; }
    void list_rows(widget_t& widget, itemlike_menu_t& menu) override;

    int32_t mode;
  };

  sell_menu_t(const std::shared_ptr<sell_menu_t>& self, system_t& system, const chain_t& chain,
              const trade_menu_t::data_t& row);
  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
};

// The purchase list (the shop buys the player's bag items) and its quantity
// submenu.
class buy_menu_t : public trade_menu_t {
 public:
  class data_t : public trade_menu_t::data_t, public item_data_t::holding_t {
   public:
    data_t(system_t* system, list_t* list, const data::item_t& item, int32_t index)
        : trade_menu_t::data_t(system, item, item.sell_price()), list(list), index(index) {}
    string_t count_text() const override;
    bool enabled() const override { return price > 0; }
    int32_t quantity_mode() const override { return 3; }
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    list_t* held_list() const override { return list; }
    int32_t held_index() const override { return index; }

    list_t* list;
    int32_t index;
  };

  class plugin_t : public trade_menu_t::plugin_t, public packed_itemlike_plugin_t {
   public:
    explicit plugin_t(system_t* system);
    int32_t width() override { return 399; }
    void position(point_t& where) override { where = centred_list_position(width()); }
    string_t title() override;
    string_t caption() override;
    bool with_back_row() override { return true; }
    bool assign_shortcuts() override { return true; }
    std::vector<item_sort_id> sort_keys() override;
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& item, size_t index) override;
  };

  buy_menu_t(const std::shared_ptr<buy_menu_t>& self, system_t& system, const chain_t& chain,
             const trade_menu_t::data_t& row);
  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
};

// The lists as the command menu opens them (goods in `mode`, or the bag).
std::shared_ptr<menu_node_t> open_goods_list(system_t& system, const chain_t& chain, int32_t mode);
std::shared_ptr<menu_node_t> open_purchase_list(system_t& system, const chain_t& chain);

}  // namespace plovik::camp
