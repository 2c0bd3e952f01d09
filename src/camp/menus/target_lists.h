// The lists from which an item that acts on another item of the bag picks
// its target: appraisal, refining by an item, sending to the storage, and
// swapping the item underfoot for one of the bag. Each is a provider and a
// row type for the camp's list framework.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "camp/trade/belongings_menu.h"
#include "data/records.h"

namespace plovik::camp {

// The item that performs the action: a bag item known by id and an index
// hint, or a copy of the item lying underfoot.
struct using_item_ref_t {
  int32_t id = 0;
  int32_t index = 0;
  std::shared_ptr<data::item_t> copy;

  // (found, index): a copy counts as found with index -1; otherwise the bag
  // is searched for the id from the hint, then from the first item.
  std::pair<bool, int32_t> find() const;
};

// The lists an item of the bag opens when used; kNone acts at once.
enum class target_list_t { kNone, kAppraise, kExtra, kTransfer };
target_list_t target_list_of(const data::item_t& item, bool in_battle);

// The battle's presentation of an item used on a target (the using item's
// id, the acting unit, the target as it was); the battle installs its own.
class item_use_presenter_t {
 public:
  virtual ~item_use_presenter_t() = default;
  virtual void present(int32_t item_id, int32_t unit_id, const data::item_t& target) = 0;
};
// The installed presenter (null: nothing is shown); install null to remove.
item_use_presenter_t* item_use_presenter();
void install_item_use_presenter(item_use_presenter_t* presenter);

// The rows of the appraisal, refining and transfer lists.
class target_row_t : public belongings_item_data_t {
 public:
  target_row_t(system_t* system, list_t* list, const data::item_t& item, int32_t index,
               using_item_ref_t using_item)
      : belongings_item_data_t(system, list, item, index), using_item(std::move(using_item)) {}
  bool shortcut_allowed() const override { return false; }
  void on_cursor(handles_t& handles) const override;

  // The target in the bag, or null when the index left it.
  const data::item_t* target() const;

  using_item_ref_t using_item;
  int32_t reserved = 0;
};

// The provider of those lists.
class target_plugin_t : public belongings_plugin_t {
 public:
  target_plugin_t(system_t* system, int32_t item_id, int32_t index);
  target_plugin_t(system_t* system, std::shared_ptr<data::item_t> copy);

  string_t title() override;
  float place_x(float parent_x, float parent_width, float offset) override;
  std::vector<item_sort_id> sort_keys() override { return {}; }
  int32_t auto_sort_policy() override { return kAutoSortAlways; }
  bool rebuild_on_switch() override { return true; }
  bool assign_shortcuts() override { return false; }

  // Beside the command menu, which has no room for the list to its right.
  static constexpr float kBesideCommands = 68.0f;
  using_item_ref_t using_item;
  bool from_underfoot;
};

template <class Row>
class target_plugin_for_t final : public target_plugin_t {
 public:
  target_plugin_for_t(system_t* system, int32_t item_id, int32_t index)
      : itemlike_plugin_t(system), target_plugin_t(system, item_id, index) {}
  target_plugin_for_t(system_t* system, std::shared_ptr<data::item_t> copy)
      : itemlike_plugin_t(system), target_plugin_t(system, std::move(copy)) {}
  std::unique_ptr<itemlike_data_t> make_row(const data::item_t& item, size_t index) override {
    return std::make_unique<Row>(system, list, item, static_cast<int32_t>(index), using_item);
  }
};

struct appraise_menu_t {
  class data_t : public target_row_t {
   public:
    using target_row_t::target_row_t;
    bool enabled() const override;
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };
  using plugin_t = target_plugin_for_t<data_t>;
};

struct extra_menu_t {
  class data_t : public target_row_t {
   public:
    data_t(system_t* system, list_t* list, const data::item_t& item, int32_t index,
           using_item_ref_t using_item);
    bool enabled() const override;
    void adjust_mode(int32_t& mode) const override;
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    // The using item's skill record (null when it has none).
    data::skill_record_t skill;
  };
  using plugin_t = target_plugin_for_t<data_t>;
};

struct transfer_menu_t {
  class data_t : public target_row_t {
   public:
    using target_row_t::target_row_t;
    bool enabled() const override;
    string_t label() const override;
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    // 0 not yet worked out, -1 no, 1 yes.
    mutable int32_t cached = 0;
  };
  using plugin_t = target_plugin_for_t<data_t>;
};

struct swap_menu_t {
  class data_t : public belongings_item_data_t {
   public:
    data_t(system_t* system, list_t* list, const data::item_t& item, int32_t index,
           std::shared_ptr<data::item_t> underfoot)
        : belongings_item_data_t(system, list, item, index), underfoot(std::move(underfoot)) {}
    bool enabled() const override;
    void on_cursor(handles_t& handles) const override { show_details(handles, 3); }
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    std::shared_ptr<data::item_t> underfoot;
  };

  class plugin_t final : public belongings_plugin_t {
   public:
    plugin_t(system_t* system, std::shared_ptr<data::item_t> copy);
    string_t title() override { return name; }
    bool rebuild_on_switch() override { return true; }
    bool assign_shortcuts() override { return true; }
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& item, size_t index) override {
      return std::make_unique<data_t>(system, list, item, static_cast<int32_t>(index), underfoot);
    }

    string_t name;
    std::shared_ptr<data::item_t> underfoot;
  };
};

// The provider of the list `kind` for a bag item, or for an item underfoot.
std::unique_ptr<itemlike_plugin_t> make_target_plugin(target_list_t kind, system_t& system, int32_t item_id,
                                                      int32_t index);
std::unique_ptr<itemlike_plugin_t> make_target_plugin(target_list_t kind, system_t& system,
                                                      std::shared_ptr<data::item_t> copy);
// Opens the list `plugin` describes as a child of `parent` ("se001", or
// "se003" when no list was made); true when it opened.
bool open_target_list(menu_node_t& parent, inputter::state_t& input,
                      std::unique_ptr<itemlike_plugin_t> plugin);

}  // namespace plovik::camp
