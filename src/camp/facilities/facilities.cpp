/*
 * Supplies the commands and the outcome of each kind of camp run. register_facilities installs the
 * makers; a made facility notes in its constructor whether a script opened it, open puts up its
 * first menu, and list_commands reports its rows through the add callback. All but the shortcut
 * facility share command_base_t's way of opening. Flags such as sold and refined gather the
 * outcome during the run. The camp, shop and refinery write it to the script variable in their
 * destructors, so the script sees it only once the last owner lets the facility go.
 */
#include "camp/facilities/facilities.h"

#include <exception>

#include "camp/camp_entry.h"
#include "camp/camp_services.h"
#include "camp/config/shortcuts_menu.h"
#include "camp/menus/command_menu.h"
#include "camp/viewers/status_viewer.h"
#include "data/queries.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/log.h"
#include "plib/pre_shared.h"

namespace plovik::camp {

namespace {

constexpr const char* kResult = "Result";

struct command_row_t {
  text_id id;
  unsigned long colour;
};

// N is deduced from the braced list at the call, so there is no row count to keep in step. Rows
// passed here are always enabled; a command that can be greyed out has to go through add directly.
template <size_t N>
void add_rows(const command_facilitator_t::add_fn& add, const command_row_t (&rows)[N]) {
  for (const command_row_t& row : rows) add(row.id, true, row.colour);
}

// The facilities opened by the script: the script keeps waiting, not running.
void opened_by_script(facilitator_t& facility) {
  facility.from_script = true;
  facility.keep_scenario = false;
}

}  // namespace

// ---- The command facilities' common part ----

std::shared_ptr<status_viewer_t> command_base_t::make_status_viewer(system_t& system) {
  return pre_shared::make_pre_shared<status_viewer_t>(system);
}

void command_base_t::open(system_t& system) {
  try {
    // Making the menu may throw; the catch below turns a standard exception into a log line and a
    // sound, so the caller of open sees no error.
    pre_shared::make_pre_shared<command_menu_t>(system, chain_t{});
  } catch (const std::exception& e) {
    LogPrintf("camp: the command menu could not be made: %s\n", e.what());
    PlaySoundEffect("se003", 100, 0.0);
  }
}

// ---- The camp ----

camp_t::camp_t(bool from_battle) {
  from_script = !from_battle;
  keep_scenario = !from_battle;
}

camp_t::~camp_t() {
  // A camp opened from a battle leaves the script variable untouched.
  if (from_script) set_script_var(kResult, result);
}

void camp_t::list_commands(io_t& io, bool several_valets, const add_fn& add) {
  if (!io.in_battle()) {
    add_rows(add, {{47, kCommandWhite}, {71, kCommandWhite}, {86, kCommandWhite}});
    // These two stay listed when their system flag is off, but disabled.
    add(55, system_flag(1), kCommandWhite);
    add(54, system_flag(0), kCommandWhite);
    return;
  }
  // Has to come before the rows: pending decides whether 49 is enabled, and underfoot_lists later
  // hands out the same record.
  io.underfoot(pending);
  const bool restricted = io.floor_flag();
  add(47, true, kCommandWhite);
  add(49, !pending.empty(), kCommandWhite);
  add(50, true, kCommandWhite);
  add(51, !restricted, kCommandWhite);
  add(78, !restricted, kCommandWhite);
  // One place in the list serves two commands, so the row count stays the same for one valet or
  // several.
  add(several_valets ? 95 : 71, !restricted, kCommandWhite);
  add(86, true, kCommandWhite);
  // In battle flag 1 picks between two commands instead of disabling one, so this row is always
  // usable.
  add(system_flag(1) ? 55 : 56, true, kCommandWhite);
}

// The pointer leads into this facility and must not outlive it; clear_underfoot overwrites the
// same record in place.
underfoot_t* camp_t::underfoot_lists() { return pending.empty() ? nullptr : &pending; }
void camp_t::clear_underfoot() { pending = underfoot_t(); }

// ---- The shop ----

shop_t::shop_t(const std::vector<int32_t>& ids, int32_t mode)
    : currency(mode), mode(mode), goods(data::shop_items(ids, mode)) {
  opened_by_script(*this);
  // An inherited field, so it cannot be set in the initialiser list.
  currency_kind = mode;
}

shop_t::~shop_t() {
  if (from_script) set_script_var(kResult, (sold ? 2 : 0) | (bought ? 1 : 0));
}

void shop_t::list_commands(io_t&, bool, const add_fn& add) {
  if (mode == 0)
    add_rows(add, {{59, kCommandYellow}, {60, kCommandYellow}, {48, kCommandWhite}, {57, kCommandWhite}});
  else
    add_rows(add, {{66, kCommandYellow}, {48, kCommandWhite}, {57, kCommandWhite}});
}

// ---- The refinery ----

refinery_t::refinery_t() { opened_by_script(*this); }

refinery_t::~refinery_t() {
  if (from_script) set_script_var(kResult, refined ? 1 : 0);
}

void refinery_t::list_commands(io_t&, bool, const add_fn& add) {
  add_rows(add, {{58, kCommandYellow}, {60, kCommandYellow}, {48, kCommandWhite}, {57, kCommandWhite}});
}

// ---- Storage, delivery and barn ----

storage_t::storage_t() { opened_by_script(*this); }
void storage_t::list_commands(io_t&, bool, const add_fn& add) {
  add_rows(add, {{61, kCommandYellow}, {62, kCommandYellow}, {48, kCommandWhite}, {57, kCommandWhite}});
}

delivery_t::delivery_t() { opened_by_script(*this); }
void delivery_t::list_commands(io_t&, bool, const add_fn& add) {
  add_rows(add, {{63, kCommandYellow}, {48, kCommandWhite}, {57, kCommandWhite}});
}

barn_t::barn_t() { opened_by_script(*this); }
void barn_t::list_commands(io_t&, bool, const add_fn& add) {
  add_rows(add, {{67, kCommandYellow},
                 {72, kCommandYellow},
                 {79, kCommandYellow},
                 {68, kCommandYellow},
                 {57, kCommandWhite}});
}

// ---- The shortcut facility ----

shortcut_t::shortcut_t(bool from_script_flag, int32_t argument) : argument(argument) {
  from_script = from_script_flag;
  keep_scenario = false;
}

void shortcut_t::open(system_t& system) {
  const shortcut_list_opener_t& opener = shortcut_list_opener();
  // An empty std::function throws when called, so it is tested first; an absent opener and a
  // failed one end in the same sound.
  if (!opener || !opener(system, argument)) PlaySoundEffect("se003", 100, 0.0);
}

shortcut_list_opener_t& shortcut_list_opener() {
  // Made on the first call, so the opener can be set at any point of startup.
  static shortcut_list_opener_t opener;
  return opener;
}

// Has to run before a facility is requested through the makers. Each call of a maker returns a new
// facility, so no flags or results carry over from an earlier run.
void register_facilities() {
  facility_makers_t& makers = facility_makers();
  makers.camp = [](bool from_battle) { return std::make_shared<camp_t>(from_battle); };
  makers.shop = [](const std::vector<int32_t>& goods, int32_t currency) {
    return std::make_shared<shop_t>(goods, currency);
  };
  makers.refinery = [] { return std::make_shared<refinery_t>(); };
  makers.storage = [] { return std::make_shared<storage_t>(); };
  makers.delivery = [] { return std::make_shared<delivery_t>(); };
  makers.barn = [] { return std::make_shared<barn_t>(); };
  shortcut_list_opener() = open_shortcut_list;
  makers.shortcut = [](bool from_script_flag, int32_t argument) {
    return std::make_shared<shortcut_t>(from_script_flag, argument);
  };
}

}  // namespace plovik::camp
