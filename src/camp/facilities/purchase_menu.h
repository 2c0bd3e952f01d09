// What the youriki and build-up menus share: a valet list whose rows open a
// submenu of purchasable steps (+1, +2, ...) or a message saying why none can
// be bought, and the submenu that buys a step, flashes and reports.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/itemlike_menu.h"
#include "camp/valets/valet_menus.h"

namespace plovik::camp {

class purchase_menu_t;

// Text ids the purchase menus share.
constexpr int32_t kMoneyShortText = 154;
constexpr int32_t kNoValetsListed = 175;

// Which submenu of one kind was built last and whether it listed steps.
struct purchase_state_t {
  bool has_options = false;
  std::weak_ptr<purchase_menu_t> current;
};

// The list's provider: title, caption, the empty text, the place left of
// centre and the back row.
class purchase_plugin_t : public base_valets_menu_t::plugin_t {
 public:
  purchase_plugin_t(system_t* system, int32_t title_id, int32_t caption_id)
      : base_valets_menu_t::plugin_t(system, false), title_id(title_id), caption_id(caption_id) {}

  string_t title() override;
  string_t caption() override;
  int32_t empty_text_id() override { return kNoValetsListed; }
  void position(point_t& where) override;
  bool with_back_row() override { return true; }

  int32_t title_id;
  int32_t caption_id;
};

// Party members in orange; bright when the valet can still grow.
uint32_t purchase_row_colour(int32_t valet, bool bright);

// Opens the purchase submenu `make` builds for `row` of `list`: the row turns
// green; se001 when steps are listed, else se003 and the row's displays again
// beside the message. Refused: se003 and -1.
int32_t open_purchase_submenu(itemlike_menu_t& list, menu2::CMenu2Item& item, const inputter::state_t& input,
                              const menu_node_t::factory_fn& make, const purchase_state_t& state,
                              const valetslike_menu_t::data_t& row);

class purchase_menu_t : public itemlike_submenu_t {
 public:
  static constexpr int32_t kTextSize = 20;
  static constexpr int32_t kRowLimit = 10;

  purchase_menu_t(const std::shared_ptr<purchase_menu_t>& self, system_t& system, const chain_t& chain,
                  const base_valets_menu_t::data_t& row);

  void cursor_moved(const any::CAny* value, handles_t& handles) override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;

  int32_t valet() const { return valet_id; }

  int32_t valet_id;
  handles_t held;
  point_t list_position;
  std::shared_ptr<void> balloon_handle;

 protected:
  // Starts a build: this submenu becomes the current one of `state`, which
  // has no steps yet.
  void begin_build(purchase_state_t& state);
  // Rows for `count` steps down to 1 labelled by group 0 text `format` with
  // the step count, then the back row, the cursor on one step; or the
  // message `message` alone when `count` is 0.
  void make_steps(purchase_state_t& state, int32_t format, int32_t count, int32_t message);

  // The number of steps listed.
  virtual int32_t step_count() const = 0;
  // The back row's displays; `help` adds its help page.
  virtual void show_back(bool help, handles_t& handles) = 0;
  virtual void show_step(int32_t steps, handles_t& handles) = 0;
  // Buys `steps` and brings the money viewer up to date; false when the
  // purchase is refused (nothing changed).
  virtual bool buy(int32_t steps) = 0;
  // The displays kept while the change is reported, besides the balloon.
  virtual std::shared_ptr<void> bought_figure() { return nullptr; }
};

}  // namespace plovik::camp
