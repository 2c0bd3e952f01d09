// The facilities a camp run can serve: the camp itself, the shop, the
// refinery, the storage, the delivery counter, the barn (each opening the
// command menu) and the shortcut facility that opens the shortcut list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "camp/facilities/facilitator.h"
#include "camp/viewers/money_viewer.h"
#include "data/camp_io.h"
#include "data/records.h"

namespace plovik::camp {

constexpr unsigned long kCommandWhite = 0xFFFFFFFFul;
constexpr unsigned long kCommandYellow = 0xFFFFFF00ul;

// A facility whose first menu is the command menu; it shows the status panel.
class command_base_t : public command_facilitator_t {
 public:
  std::shared_ptr<status_viewer_t> make_status_viewer(system_t& system) override;
  // Makes the root command menu; "se003" when it cannot be made.
  void open(system_t& system) override;
};

class camp_t : public static_youkon_facilitator_t<command_base_t> {
 public:
  explicit camp_t(bool from_battle);
  // Hands the load or save choice to the script as "Result".
  ~camp_t() override;

  bool show_help_balloons() override { return false; }
  void list_commands(io_t& io, bool several_valets, const add_fn& add) override;
  underfoot_t* underfoot_lists() override;
  void clear_underfoot() override;

  std::shared_ptr<void> shared;
  // 0 left, 1 save chosen, 2 load chosen.
  int32_t result = 0;
  underfoot_t pending;
};

class shop_t : public dynamic_money_facilitator_t<command_base_t> {
 public:
  // `ids`: unit ids (above 0xFFFFFF) and shop keys; `mode` 0 sells for money
  // from "btShop", 1 and 2 exchange from "btExchange".
  shop_t(const std::vector<int32_t>& ids, int32_t mode);
  // "Result": 1 when something was bought, 2 when sold, 3 both.
  ~shop_t() override;

  void list_commands(io_t& io, bool several_valets, const add_fn& add) override;

  int32_t currency = 0;
  int32_t mode = 0;
  bool bought = false;
  bool sold = false;
  std::vector<data::unit_record_t> goods;
};

class refinery_t : public dynamic_money_facilitator_t<command_base_t> {
 public:
  refinery_t();
  // "Result": 1 when something was refined.
  ~refinery_t() override;

  void list_commands(io_t& io, bool several_valets, const add_fn& add) override;

  int32_t currency = 0;
  bool refined = false;
};

class storage_t : public static_money_facilitator_t<command_base_t> {
 public:
  storage_t();
  void list_commands(io_t& io, bool several_valets, const add_fn& add) override;
};

class delivery_t : public static_money_facilitator_t<command_base_t> {
 public:
  delivery_t();
  void list_commands(io_t& io, bool several_valets, const add_fn& add) override;
};

class barn_t : public dynamic_youkon_facilitator_t<command_base_t> {
 public:
  barn_t();
  void list_commands(io_t& io, bool several_valets, const add_fn& add) override;
};

class shortcut_t : public facilitator_t {
 public:
  // The battle floor opens it with `from_script` false.
  shortcut_t(bool from_script, int32_t argument);
  void open(system_t& system) override;

  int32_t argument = 0;
};

// Opens the shortcut list as the root menu; true when it opened. Empty until
// the shortcut list exists.
using shortcut_list_opener_t = std::function<bool(system_t& system, int32_t argument)>;
shortcut_list_opener_t& shortcut_list_opener();

// Fills facility_makers() with the facilities above.
void register_facilities();

}  // namespace plovik::camp
