// Traps laid by the rules: the rings around a non-player user, the room
// traps, the configuration's trap catalogue and the decisions' verdict on
// laying more.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/display_token.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/order_tree.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/support/weighted_pick.h"
#include "battle/logic/zones_traps/zones_traps_kinds.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/queries.h"
#include "data/tables.h"
#include "plib/log.h"
#include "plib/saturate.h"
#include "plib/string_cast.h"
#include "stratum/grid/cell_rules.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/implement.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace trap_kinds_local {

constexpr uint32_t kCatalogueFirstId = 180;
// The counts are packed one byte to a ring in a 32-bit word, so signed_byte has no fifth byte to
// read.
constexpr int32_t kRings = 4;
constexpr double kDefaultAreaRatio = 0.25;
// Race flag bit 26: a trap that wakes whoever steps near it.
constexpr uint32_t kAwakeningTrapFlag = 0x4000000;

using cell_list_t = std::vector<horizontal_t<int>>;
using floor_area_t = h_rect_t<int>;

// An area in 64 bits, so that growing it never overflows.
struct wide_area_t {
  // Half-open: x1 and y1 lie just outside, as contains() tests them.
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Growing {2, 3, 4, 5} by 1 gives {1, 2, 5, 6}: the 2 by 2 area becomes 4 by 4.
  wide_area_t grown(int64_t by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
  bool contains(int64_t x, int64_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
wide_area_t to_wide(const floor_area_t& a) { return {a.x0, a.y0, a.x1, a.y1}; }
bool in_area(const floor_area_t& area, int32_t x, int32_t y) { return to_wide(area).contains(x, y); }

// Does no bounds check of its own; trap_rings clips its scan to the grid before asking.
bool open_cell(const stratum::stratum_t& floor, int32_t x, int32_t y) {
  return stratum::is_passable(floor.cell(stratum::cell_index({x, y})));
}
// The rectangle is the single cell in half-open form, hence the + 1 on both ends.
bool bare_cell(system_t::implement_t& battle, int32_t x, int32_t y) {
  return !battle.lowers.any_on({x, y, x + 1, y + 1});
}

// Byte k (0 to 3) of the word, signed.
int32_t signed_byte(int32_t word, int32_t k) {
  // The shift is done unsigned so that no sign bits move in; the cast to int8_t then restores the
  // byte's sign. For 0x00FF0203 the bytes 0 to 3 read 3, 2, -1 and 0, so a ring's count can be 127
  // at most and a negative one counts as no ring.
  return static_cast<int8_t>(static_cast<uint32_t>(word) >> (8 * k) & 0xFF);
}

// The open, bare cells of each ring around the area, row by row: a cell
// within 4 of the area belongs to the first ring k whose count (P2 byte k)
// is above 0 and whose square of k + 1 around the area holds it.
std::array<cell_list_t, kRings> trap_rings(system_t::implement_t& battle, const floor_area_t& area,
                                           int32_t counts) {
  std::array<cell_list_t, kRings> rings;
  const wide_area_t user = to_wide(area);
  // The widest square any ring can reach; the scan below covers its part on the floor.
  const wide_area_t outer = user.grown(kRings);
  // Cells off the floor are never open, so the scan keeps to the floor.
  const stratum::grid_size_t& size = stratum::grid_size();
  const int64_t y_end = std::min<int64_t>(outer.y1, size.height);
  const int64_t x_end = std::min<int64_t>(outer.x1, size.width);
  for (int64_t y = std::max<int64_t>(outer.y0, 0); y < y_end; ++y)
    for (int64_t x = std::max<int64_t>(outer.x0, 0); x < x_end; ++x) {
      // The user's own cells belong to no ring, though each grown square contains them.
      if (user.contains(x, y)) continue;
      for (int32_t k = 0; k < kRings; ++k) {
        // A ring without a count is passed over and its cells fall to the next ring that has one.
        // With counts 0x00000500 byte 0 is 0 and byte 1 is 5, so cells next to the user join those
        // two away in ring 1.
        if (signed_byte(counts, k) <= 0 || !user.grown(k + 1).contains(x, y)) continue;
        const auto cx = static_cast<int32_t>(x);
        const auto cy = static_cast<int32_t>(y);
        if (open_cell(*battle.stratum, cx, cy) && bare_cell(battle, cx, cy))
          rings[static_cast<size_t>(k)].push_back({cx, cy});
        // The larger squares hold this cell too, so without the break it would be listed again for
        // each outer ring with a count.
        break;
      }
    }
  return rings;
}

// A ring's share below 1 keeps each cell on a draw; then at most `count`
// cells stay, shuffled first when there are more.
void thin_ring(cell_list_t& cells, float share, int32_t count, Xorshift::xorshift_t<64>& engine) {
  // A share of 1 or more keeps every cell without a draw, and a share of 0 or less drops them all
  // without one. Only shares in between advance the engine, once per cell.
  if (share < 1.0f) {
    cell_list_t kept;
    kept.reserve(cells.size());
    for (const horizontal_t<int>& cell : cells)
      if (share > 0.0f && engine.next_real() < share) kept.push_back(cell);
    cells = std::move(kept);
  }
  // A negative count must become 0 before the conversion, or it would turn into a huge limit.
  const size_t limit = static_cast<size_t>(std::max(count, 0));
  if (cells.size() > limit) {
    // The cells arrive row by row, so cutting the list unshuffled would favour the rows scanned
    // first. A list within the limit costs no draws: 8 cells with a count of 3 are shuffled and
    // cut to 3, while 2 cells stay as they are.
    forward_shuffle(cells, engine);
    cells.resize(limit);
  }
}

// One weighted pick: a draw times the total against the running weights.
data::unit_record_t pick_trap(const std::vector<weighted_entry_t<data::unit_record_t>>& entries, double total,
                              Xorshift::xorshift_t<64>& engine) {
  return pick_weighted(entries, total, engine);
}

// The number of cells a share of `count` makes, rounded half to even in
// single precision; never below 0.
int32_t share_of(int32_t count, float share) {
  // 10 cells at 0.25 make 2.5, which rounds to 2; 30 cells make 7.5, which rounds to 8. A product
  // outside the int32 range saturates, and a negative one ends as 0.
  const float scaled = static_cast<float>(count) * share;
  return std::max(saturate_int32(static_cast<double>(std::nearbyint(scaled))), 0);
}

void push_unit_line5(act::action_t& act, int32_t id, unit::unit_t& unit) {
  // Id 0 means the row asks for no line.
  if (id == 0) return;
  battle::message_t message(id, 0);
  act::text_t line = to_string_t(unit::coloured_name(message, unit).str());
  if (!line.empty()) act.push_show_log<5>(std::move(line));
}

bool npc_user(const participant_t* user) {
  return user && user->unit_ptr && dynamic_cast<unit::npc_unit_t*>(user->unit_ptr) != nullptr;
}

}  // namespace trap_kinds_local
using namespace trap_kinds_local;

trap_catalogue_t trap_catalogue() {
  trap_catalogue_t catalogue;
  for (uint32_t id = kCatalogueFirstId; id < UINT32_MAX; id += 2) {
    // A missing id reads as 0 too, so a gap in the ids ends the catalogue and any pairs after it
    // are not read.
    const int32_t race = config_int(id, 0);
    if (race == 0) break;
    double weight = config_double(id + 1, 0.0);
    // A weight that is not finite would spoil the total, and a negative one would make the running
    // weights fall, so either is logged and counted as 0.
    if (!std::isfinite(weight) || weight < 0.0) {
      LogPrintf("btConfig: trap catalogue weight %u is %g; counted as 0", id + 1, weight);
      weight = 0.0;
    }
    const data::unit_record_t record = data::find_unit_record(race);
    // An unknown race is skipped without ending the list. Weights 3, 5 and 1 with the middle race
    // unknown leave two entries and a total of 4.
    if (!record) continue;
    catalogue.entries.push_back({weight, record});
    // Added only for entries that were kept, because the weighted pick measures its draw against
    // this total.
    catalogue.total += weight;
  }
  return catalogue;
}

bool add_trap_t::before_compute(participant_list_t&) {
  // Each early exit answers true, so a use by a player lays nothing here but reports the same
  // result as one that laid traps.
  if (!npc_user(user) || !system || !system->stratum || !act) return true;
  unit::unit_t& unit = *user->unit_ptr;
  ai_t* log = npc_log(unit);
  if (!log) return true;
  // A copy: the laying never moves the decision stream itself.
  Xorshift::xorshift_t<64> engine = log->stream2;

  const int32_t counts = row.int_param(1);
  // All four rings are gathered before the first trap is laid, so new traps do not affect which
  // cells count as bare.
  std::array<cell_list_t, kRings> rings = trap_rings(*system, unit.area(), counts);
  // The rings share one engine and are thinned from the inside out, before any trap is drawn.
  // Changing this order changes which traps a given stream state produces.
  for (int32_t k = 0; k < kRings; ++k)
    thin_ring(rings[static_cast<size_t>(k)], row.real_param(k), signed_byte(counts, k), engine);

  const trap_catalogue_t catalogue = trap_catalogue();
  // One token collects the figures of all traps from this use. It is moved into the discard order
  // once the laying is done, so no trap can be added with it after that push.
  act::node_ptr figures = new_display_token();
  if (!catalogue.entries.empty())
    for (const cell_list_t& ring : rings)
      for (const horizontal_t<int>& cell : ring)
        system->add_trap(pick_trap(catalogue.entries, catalogue.total, engine), cell, 0, 0, figures, false);
  act->push<act::discard_object_t<4>>(std::move(figures));
  // The line's id is the upper half of the first parameter, with its sign: 0x00120001 gives 18.
  // The lower half is what add_trap_worth reads. The line is pushed even when no cell received a
  // trap.
  push_unit_line5(*act, static_cast<int16_t>(static_cast<uint32_t>(row.int_param(0)) >> 16), unit);
  return true;
}

add_trap_b_t::room_cells_t add_trap_b_t::free_room_cells(Xorshift::xorshift_t<64>& engine) const {
  room_cells_t cells;
  // Without a floor the result is empty, with 0 open cells, and the callers then lay nothing.
  if (!system || !system->stratum || !system->stratum->implementation()) return cells;
  const stratum::stratum_t& floor = *system->stratum;
  const std::shared_ptr<unit::unit_t> player = system->player();
  const floor_area_t player_area = player ? player->area() : floor_area_t{};
  const auto rooms = static_cast<int32_t>(floor.implementation()->room_count);
  for (int32_t room = 0; room < rooms; ++room) {
    const floor_area_t rect = floor.room_rect(room);
    for (int32_t y = rect.y0; y < rect.y1; ++y)
      for (int32_t x = rect.x0; x < rect.x1; ++x) {
        if (!open_cell(floor, x, y)) continue;
        // Counted before the player and object checks, so it can exceed the candidates. Of 40 open
        // cells, one under the player and three holding objects leave 36 candidates.
        ++cells.open_cells;
        if (player && in_area(player_area, x, y)) continue;
        if (bare_cell(*system, x, y)) cells.candidates.push_back({x, y});
      }
  }
  // Shuffling once here makes every later removal from the back a random choice of cell.
  forward_shuffle(cells.candidates, engine);
  return cells;
}

void add_trap_b_t::place_on_last(room_cells_t& cells, data::unit_record_t record, bool revealed,
                                 const act::node_ptr& figures) {
  if (cells.candidates.empty() || !system) return;
  const horizontal_t<int> cell = cells.candidates.back();
  // The cell is used up whether or not add_trap returns an object, so loops that run until the
  // list is empty do end.
  cells.candidates.pop_back();
  const std::shared_ptr<unit::lower_t> object = system->add_trap(record, cell, 0, 0, figures, true);
  // A revealed trap shows from the start.
  if (auto* trap = dynamic_cast<unit::ltrap_t*>(object.get()); trap && revealed) trap->ext = true;
}

bool add_trap_fr_t::before_compute(participant_list_t&) {
  if (!npc_user(user) || !system || !act) return true;
  const data::unit_record_t record = data::find_unit_record(row.int_param(0));
  if (!record) return true;
  // Asked for only after the checks above, so a row with an unknown race does not touch rtrap.
  Xorshift::xorshift_t<64> engine = system->rtrap.hand_over();
  room_cells_t cells = free_room_cells(engine);

  act::node_ptr figures = new_display_token();
  // The share is taken of all open cells, not of the free ones, so the wanted number may exceed
  // what is left. With 40 open cells, 36 free and both shares at 0.5, 20 hidden traps are laid,
  // and then only 16 of the 20 revealed ones find a cell.
  const int32_t hidden = share_of(cells.open_cells, row.real_param(1));
  for (int32_t n = 0; n < hidden && !cells.candidates.empty(); ++n)
    place_on_last(cells, record, false, figures);
  const int32_t revealed = share_of(cells.open_cells, row.real_param(0));
  for (int32_t n = 0; n < revealed && !cells.candidates.empty(); ++n)
    place_on_last(cells, record, true, figures);

  act->push<act::discard_object_t<4>>(std::move(figures));
  // Here the whole second parameter is the line's id, unlike add_trap_t, which takes half of the
  // first.
  push_unit_line5(*act, row.int_param(1), *user->unit_ptr);
  return true;
}

bool add_trap_ex_t::before_compute(participant_list_t&) {
  if (!user || !user->unit_ptr || !system || !act) return false;
  unit::unit_t& unit = *user->unit_ptr;
  // Units with this flag bit lay nothing, and their stage does not advance.
  if (ally_flags(unit) & 0x01) return false;
  ai_t* log = npc_user(user) ? npc_log(unit) : nullptr;
  if (!log) return false;
  const uint32_t stage = log->trap_value;
  // The stage for this use was read just before, and the counter moves on before the list and the
  // cells are checked. A use that ends up laying nothing therefore still advances it; at the top
  // it stays put instead of wrapping.
  log->trap_value = saturating_increment(log->trap_value);

  const pdlValue& entry = data::param_entry(row.id());
  std::vector<weighted_entry_t<data::unit_record_t>> pairs;
  double total = 0.0;
  for (const data::weighted_entry_t& pair : data::deliverable_list(entry, stage).entries)
    if (const data::unit_record_t record = data::find_unit_record(pair.id)) {
      pairs.push_back({pair.weight, record});
      total += pair.weight;
    }
  // Leaves before the engine is taken when the stage has no entry with a known unit record.
  if (pairs.empty()) return false;

  const double ratio = data::param_number(entry, "area-ratio", kDefaultAreaRatio);
  Xorshift::xorshift_t<64> engine = system->rtrap.hand_over();
  room_cells_t cells = free_room_cells(engine);
  // Unlike add_trap_fr_t, the share is of the free cells. Halves round to even: 6 cells at 0.25
  // make 1.5 and give 2, while 2 cells make 0.5, give 0, and the use answers false.
  const double share = std::nearbyint(static_cast<double>(cells.candidates.size()) * ratio);
  // Caps a ratio above 1, since resize would otherwise add cells at (0, 0) that were never
  // checked.
  const double kept = std::min(static_cast<double>(cells.candidates.size()), share);
  cells.candidates.resize(static_cast<size_t>(std::max(saturate_int32(kept), 0)));
  if (cells.candidates.empty()) return false;

  act::node_ptr figures = new_display_token();
  while (!cells.candidates.empty()) place_on_last(cells, pick_trap(pairs, total, engine), false, figures);
  act->push<act::discard_object_t<4>>(std::move(figures));
  return true;
}

int32_t add_trap_worth(unit::unit_t& user, unit::unit_t&, data::skill_record_t row) {
  // Only the lower half of the parameter counts; the upper half is the id of the log line.
  const bool wants_revealed = (row.int_param(0) & 0xFFFF) != 0;
  bool seen = false;
  if (user.owner)
    for (const cell_index_t::entry_t& entry : user.owner->lowers.entries()) {
      const auto* trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
      if (!trap || !trap->race || !(trap->race.item_flags() & kAwakeningTrapFlag)) continue;
      // One revealed awakening trap settles the verdict at once, whatever hidden ones were met
      // before it.
      if (trap->ext) return wants_revealed ? 0 : 2;
      seen = true;
    }
  // Reached with no revealed awakening trap. A nonzero lower half gives 2 if hidden ones exist and
  // 0 if there are none; a zero lower half gives the reverse. A user without an owner counts as a
  // floor with none.
  if (seen) return wants_revealed ? 2 : 0;
  return wants_revealed ? 0 : 2;
}

}  // namespace plovik::battle::logic
