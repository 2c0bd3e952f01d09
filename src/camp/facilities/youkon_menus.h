// The youkon menus: the submenu of one valet (distribute, return, back), the
// yes/no confirmation that precedes a change to a valet and reports it
// afterwards, and the youkon table the valet menus show beside the balloon.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "camp/menus/menu_node.h"
#include "camp/valets/valet_menus.h"

namespace plovik::camp {

// Command ids of the youkon submenu (also their labels) and the texts of the
// youkon list.
enum : int32_t {
  kDistributeYoukon = 75,
  kReturnYoukon = 74,
  kYoukonCommand = 72,
  kYoukonCaption = 204,
  kNoValetsText = 175,
};

// Shows the valet's youkon table for youkon index `index` (4: all) with
// pending `values` (null: none) and a try-out `change`, while the handle
// lives. The valet figures fill this hook with their youkon table; while it
// is empty nothing is shown.
using youkon_figure_fn = std::function<std::shared_ptr<void>(system_t& system, int32_t valet, int32_t index,
                                                             const int32_t* values, int32_t change)>;
youkon_figure_fn& youkon_figure();
std::shared_ptr<void> show_youkon_table(system_t& system, int32_t valet, int32_t index,
                                         const int32_t* values, int32_t change);

// Asks the question of group 0 text `format` (one %s: the valet's name);
// on yes runs `action` and reports the valet's change, then ends `menu`
// when `close` is set or rebuilds it once the report is read; on no
// rebuilds it (close clear) or leaves it waiting.
void confirm_valet_action(int32_t format, int32_t valet, std::function<void()> action, bool close,
                          menu_node_t& menu);

// Drops the input the list has queued and not yet acted on.
void reset_input_state(widget_t& widget);

// Every youkon point of the valet back into the pool, which keeps within its
// limit (config 162): points above it are lost.
void return_youkon(int32_t valet);

// The youkon list: every valet with its youkon total; deciding one opens its
// youkon submenu.
class youkon_menu_t {
 public:
  class data_t : public base_valets_menu_t::data_t {
   public:
    data_t(system_t* system, std::weak_ptr<itemlike_menu_t> list, int32_t valet)
        : base_valets_menu_t::data_t(system, std::move(list), valet), youkon_valet(valet) {}

    string_t label() const override;
    string_t count_text() const override;
    bool enabled() const override { return true; }
    // Party members in orange.
    uint32_t colour(bool enabled) const override;
    // The valet's balloon, its youkon try-out page and its youkon table.
    void show(handles_t& handles, balloon_viewer_t* viewer) const override;
    int32_t decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& input,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;

    int32_t youkon_valet;
  };

  class plugin_t : public base_valets_menu_t::plugin_t {
   public:
    // Shows the party's youkon on a youkon viewer while the list lives.
    explicit plugin_t(system_t* system);

    string_t title() override;
    string_t caption() override;
    int32_t empty_text_id() override { return kNoValetsText; }
    void position(point_t& where) override;
    bool with_back_row() override { return true; }
    std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t valet_id) override;

    std::shared_ptr<void> youkon_column;
  };
};

// Makes the youkon list as command 72 opens it.
menu_node_t::factory_fn youkon_list(system_t& system);

class youkon_sub_menu_t : public menu_node_t {
 public:
  static constexpr int32_t kTextSize = 25;

  youkon_sub_menu_t(const std::shared_ptr<youkon_sub_menu_t>& self, system_t& system, const chain_t& chain,
                    int32_t valet);

  void build() override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;

  int32_t valet;
  point_t position;
};

}  // namespace plovik::camp
