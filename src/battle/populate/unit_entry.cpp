// Units entering the floor: enemies and other non-party units from a unit
// record, the valets beside the player, the whole party at a floor's start,
// and the figure commands that show a new unit on the battle screen.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/populate/command_chain.h"
#include "battle/populate/party_arrival.h"
#include "battle/rules_link.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/figures.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "core/driver/driver.h"
#include "data/battle/btConfig.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "data/tables.h"
#include "plib/log.h"
#include "stratum/grid/implement.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {
namespace unit_entry_local {

using implement_t = system_t::implement_t;
using node_ptr = std::shared_ptr<driver::node_t>;

// Marks a level the caller left open; add_unit replaces it by the floor's level.
constexpr int32_t kUnsetLevel = INT32_MIN;
constexpr uint8_t kSubstituteFlag = 0x02;  // unit record byte +73: mutants take a substitute
constexpr uint8_t kRaceFlag = 0x02;        // unit record byte +70: keeps clear of room doors
constexpr int32_t kSubstituteKind = 49;
constexpr int32_t kPreloadKind = 41;
constexpr uint32_t kMutantLevelConfig = 95;
// A chain of substitutes longer than this names itself again somewhere.
constexpr int kSubstituteDepth = 8;

// The battle's four seed words rotated by the entry cell.
std::array<uint32_t, 4> rotated_words(const Xorshift::xorshift_t<128>& seeds, grid_point_t cell) {
  // Unsigned arithmetic keeps negative coordinates well defined, and the mask holds each rotation
  // to 0 to 31. Cell (3,5) rotates the words by 6, 3, 5 and 8; cell (0,0) leaves them as they are.
  const auto x = static_cast<uint32_t>(cell.x);
  const auto y = static_cast<uint32_t>(cell.y);
  return {std::rotl(seeds.x, static_cast<int>((x ^ y) & 31u)), std::rotl(seeds.y, static_cast<int>(x & 31u)),
          std::rotl(seeds.z, static_cast<int>(y & 31u)), std::rotl(seeds.w, static_cast<int>((x + y) & 31u))};
}

// Valets take the seed words unrotated, so their cell has no influence on them.
std::array<uint32_t, 4> plain_words(const Xorshift::xorshift_t<128>& seeds) {
  return {seeds.x, seeds.y, seeds.z, seeds.w};
}

// The first kind-49 row under the record's id that names a unit record.
data::unit_record_t substitute_of(data::unit_record_t record) {
  // A row of the right kind whose target has no record is passed over and the search goes on.
  for (const data::passive_record_t row : data::passive_rows(record.id())) {
    if (row.kind() != kSubstituteKind) continue;
    if (const data::unit_record_t found = data::find_unit_record(row.target())) return found;
  }
  return {};
}

// a + b held inside int32.
int32_t saturating_add(int32_t a, int32_t b) {
  // The sum is made in 64 bits because signed overflow in 32 bits is undefined; INT32_MAX plus 1
  // stays INT32_MAX.
  const int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace unit_entry_local
using namespace unit_entry_local;
using entry_chain::append;
using entry_chain::given;
using entry_chain::hide_until;

// The entry is empty when the record is missing or the unit's id is taken. With `no_figure` the
// entry holds the unit but a null node, so callers must not take a null node for a failure.
entry_t implement_t::add_unit(data::unit_record_t record, grid_point_t position, int32_t facing,
                              int32_t level_mode, int32_t level, bool boss, bool mutant, bool no_figure,
                              const after_t& after, int32_t hide_argument) {
  if (!record) return {};
  // A mutant of a record with a substitute is the substitute's unit.
  data::unit_record_t race = record;
  if (mutant) {
    // The flag is read again on each new race, so substitutes are followed in turn. Eight
    // replacements are allowed; if a ninth is found, the race reached so far is used, which keeps
    // a circular list from looping forever.
    for (int depth = 0; race.flags(unit::record_byte::kUnit73) & kSubstituteFlag; ++depth) {
      const data::unit_record_t substitute = substitute_of(race);
      if (!substitute) break;
      if (depth == kSubstituteDepth) {
        LogPrintf("add_unit: the substitutes of unit 0x%08x name each other; 0x%08x is made", record.id(),
                  race.id());
        break;
      }
      race = substitute;
    }
  }

  if (level == kUnsetLevel) level = floor->level;
  // The threshold is looked up by the floor's level, not by the level asked for, and comes before
  // the mutant bonus: a level of 12 with a threshold of 3 and a bonus of 2 makes a mutant of level
  // 17.
  if (level_mode == 1) level = saturating_add(level, data::threshold_value(difficulty, floor->level, boss));
  uint32_t origin = boss ? unit::type_word::kBoss : 0;
  if (mutant) {
    origin |= unit::type_word::kMutant | unit::type_word::kMutant2;
    level = saturating_add(level, config_int(kMutantLevelConfig, 0));
  }
  // An enemy must carry some origin: amount_for in the party queries treats a unit without origin
  // bits as one of the party.
  if (origin == 0) origin = unit::type_word::kOrdinary;
  // The clamped sums can land on INT32_MIN, the very value that means unset, so such a level is
  // moved up by one.
  if (level == kUnsetLevel) level = kUnsetLevel + 1;

  unit::unit_init_t init =
      unit::unit_init_t::from_args(this, object_counter.get(), race, position.x, position.y, facing, origin,
                                   rotated_words(seeds, position));
  // Both fields go into the init before construction, since the unit is built from it.
  init.made_new = true;
  init.start_level = level;
  auto made = std::make_shared<unit::enemy_unit_t>(init);

  // emplace refuses a taken id and leaves the unit already there, whereas the player and valet
  // entries overwrite. Returning here also skips the counter and the cache drop.
  if (!units.emplace(made->id(), made).second) {
    LogPrintf("add_unit: unit id 0x%08x is taken; the unit of 0x%08x is not entered", made->id(), race.id());
    return {};
  }
  // On wrapping round, the counter goes to 1, so it never reads 0 after a unit has been added
  // here.
  if (++units_added == 0) units_added = 1;

  // A list built earlier by get_flagged_cells lacks this unit, so it is dropped and rebuilt at the
  // next request.
  if (made->race && (made->race.flags(unit::record_byte::kUnit70) & kRaceFlag)) drop_flagged_cells();
  for (const data::passive_record_t row : made->passives_of(kPreloadKind)) {
    // Each row can name two figures; INT32_MIN in either place means none.
    for (const int32_t figure : {row.target(), row.value(0)})
      if (figure != INT32_MIN) screen->preload_figure(figure);
  }

  node_ptr node;
  if (!no_figure) {
    // With something to wait for, the figure goes to its own queue, so the wait does not hold up
    // the chain that show_unit extends.
    const bool separate = given(after);
    node = hide_until(*screen, show_enemy(*made, separate), made->id(), after, hide_argument != 0);
  }
  return {made, node};
}

// Decides whether a valet may enter: its listing must be gone or expired, and both a player and a
// record must exist. Id 0 is never refused as being on the floor. The result shares ownership of
// the player, so place_valet can safely keep a reference to it.
std::optional<implement_t::valet_entry_t> implement_t::valet_to_enter(int32_t valet_id) {
  const auto listed = valets_by_race.find(valet_id);
  const bool on_floor = valet_id != 0 && listed != valets_by_race.end() && !listed->second.expired();
  if (on_floor) return std::nullopt;
  unit_ptr leader = player();
  const data::unit_record_t record = data::find_unit_record(valet_id);
  if (!leader || !record) return std::nullopt;
  return valet_entry_t{record, std::move(leader)};
}

entry_t implement_t::place_valet(int32_t valet_id, bool behind, const after_t& after,
                                 const grid_point_t* near,
                                 const std::shared_ptr<driver::node_t>& panel_node) {
  const std::optional<valet_entry_t> entering = valet_to_enter(valet_id);
  if (!entering) return {};
  const unit::unit_t& leader = *entering->player;
  const cell_t leader_cell{leader.cells.x0, leader.cells.y0};
  const cell_t start = near ? cell_t{near->x, near->y} : leader_cell;
  // Any facing a script gave the player turns the spiral, as far as it goes.
  const auto spiral =
      static_cast<int32_t>(((static_cast<int64_t>(leader.dir) + (behind ? 4 : 6)) % 8 + 8) % 8);
  // The spiral always ends up in 0 to 7: a leader facing 4 gives (4 + 6) % 8 = 2, or 0 with
  // `behind`, and a facing of -7 with `behind` gives -3 + 8 = 5. The leader's cell is passed
  // besides the start because the two differ when `near` is given.
  const auto [cell, found] =
      call_or(rules_table().nearest_free_neighbour, std::pair<cell_t, bool>{start, false}, start, spiral,
              unit_placement(entering->record), false, &leader_cell);
  if (!found) return {};

  // One past the highest number in use puts the newcomer at the end of the chain: after 0, 1 and 4
  // it gets 5.
  const uint32_t number = valet_order.empty() ? 0 : valet_order.rbegin()->first + 1;
  unit::unit_init_t init =
      unit::unit_init_t::from_args(this, object_counter.get(), entering->record, cell.x, cell.y, leader.dir,
                                   unit::type_word::kValet, plain_words(seeds));
  init.valet_order = number;
  auto made = std::make_shared<unit::valet_unit_t>(init);

  add_valet(made);
  // Runs after add_valet so that the renumbering takes in the new valet.
  renumber_valets();
  units[made->id()] = made;
  node_ptr node = show_unit(*made);
  // The panel commands are added only when the caller supplies a node, and the wait on that node
  // goes ahead of them in the chain. HP figures lose their fraction in the casts.
  if (panel_node) {
    node = append(node, screen->wait_watch(panel_node));
    node = append(node, screen->set_valet_panel(made->id(), made->valet_id, 0));
    node = append(node, screen->change_valet_hp(made->id(), false, static_cast<int32_t>(made->shown_hp()),
                                                static_cast<int32_t>(made->max_hp())));
  }
  return {made, hide_until(*screen, node, made->id(), after, false)};
}

// Enters the player first, because place_valet needs one, and then the valets one by one. If the
// player cannot be made, the result is empty and no valet enters.
implement_t::party_entry_t implement_t::place_party(int32_t race_id, grid_point_t position, int32_t facing) {
  if (!is_set(position)) {
    // A look at rlocate's next value; the engine itself stays where it is.
    Xorshift::xorshift_t<64> peek = rlocate;
    const uint32_t drawn = peek.next();
    const stratum::implement_t* grid = stratum ? stratum->implementation() : nullptr;
    const uint32_t rooms = grid ? static_cast<uint32_t>(grid->room_rects.size()) : 0;
    if (rooms != 0) {
      const h_rect_t<int> room = grid->room_rects[drawn % rooms];
      // Each axis is filled on its own, so a given y survives an unset x. A room from x0 = 4 to x1
      // = 9 gives 4 + 5 / 2 = 6.
      if (position.x == INT32_MIN) position.x = room.x0 + (room.x1 - room.x0) / 2;
      if (position.y == INT32_MIN) position.y = room.y0 + (room.y1 - room.y0) / 2;
    } else {
      LogPrintf("place_party: the floor has no room to take the player's unset position");
    }
  }
  if (facing == -1) facing = 4;

  party_entry_t party;
  // The last argument asks for a quiet entry, so no entry voice is queued.
  party.player = add_player(race_id, position, facing, true);
  if (!party.player) return {};
  const auto& leader = static_cast<const unit::unit_t&>(*party.player.object);
  step_state = stratum::cell_index({leader.cells.x0, leader.cells.y0});

  std::vector<int32_t> order;
  const data::id_set_t& active = data::active_valets().get();
  // Valets follow the party's order first, then come active ones the party list lacks. A party of
  // 3, 1, 3 with 1, 2 and 3 active gives 3, 1, 2; the find keeps out repeats.
  for (const int32_t id : data::party())
    if (active.contains(id) && std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  for (const int32_t id : active)
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);

  // Each valet is sought around the one placed before it, which strings the party out as a line. A
  // valet that cannot enter is skipped and leaves the anchor where it was.
  grid_point_t anchor{leader.cells.x0, leader.cells.y0};
  for (const int32_t id : order) {
    entry_t valet = place_valet(id, false, {}, &anchor, {});
    if (!valet) continue;
    const auto& placed = static_cast<const unit::unit_t&>(*valet.object);
    anchor = {placed.cells.x0, placed.cells.y0};
    party.valets.emplace(id, std::move(valet));
  }

  if (cockpit_pending) {
    // The flag is cleared before the call, so the refresh is done once per request.
    cockpit_pending = false;
    refresh_cockpit(std::static_pointer_cast<unit::unit_t>(party.player.object));
  }
  return party;
}

// While intro_hold is set, figures go to driver_a in the initial mode; afterwards they join tail_a
// in the in-play mode.
std::shared_ptr<driver::node_t> implement_t::show_unit(unit::unit_t& unit) {
  if (intro_hold) return driver::push(screen->driver_a(), make_figure_of_unit(unit, figure_mode::kInitial));
  return driver::push(screen->tail_a(), make_figure_of_unit(unit, figure_mode::kInPlay));
}

std::shared_ptr<driver::node_t> implement_t::show_enemy(unit::unit_t& unit, bool separate_queue) {
  // The intro hold wins over the separate queue, so enemies placed during it are shown through the
  // same path as the party.
  if (intro_hold || !separate_queue) return show_unit(unit);
  return driver::push(screen->driver_b(), make_figure_of_unit(unit, figure_mode::kInPlay));
}

}  // namespace plovik::battle
