// The player unit entering the floor (a new one replaces the one before and
// keeps its HP as an upper bound), and the operations the floor scripts
// reach for the player and for the units and items they add during a floor.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/populate/command_chain.h"
#include "battle/rules_link.h"
#include "battle/unit/hug.h"
#include "battle/unit/player_points.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"
#include "data/item.h"
#include "data/queries.h"
#include "data/script_functions.h"
#include "data/script_variables.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"

namespace plovik::battle {
namespace player_entry_local {

using implement_t = system_t::implement_t;
using node_ptr = std::shared_ptr<driver::node_t>;

constexpr uint8_t kSpeaksOnEntry = 0x20;  // unit record byte +70
constexpr int32_t kEntryVoice = 1;
constexpr int32_t kMonsterFloor = 1;
constexpr int32_t kSouth = 4;

// The facing 0 to 7 of a grid offset (north is -y); -1 for none.
int32_t facing_of(float dx, float dy) { return stratum::angle_dir(stratum::world_dir_angle(dx, -dy)); }

}  // namespace player_entry_local
using namespace player_entry_local;
using entry_chain::append;

// An unknown record returns before anything changes. Otherwise the earlier player's HP, id and hug
// are noted first, because player() is asked for the old unit and player_ref is replaced further
// down.
entry_t implement_t::add_player(int32_t race_id, grid_point_t position, int32_t facing, bool quiet) {
  const data::unit_record_t record = data::find_unit_record(race_id);
  if (!record) return {};

  const unit_ptr previous = player();
  // The largest double means no earlier player: the minimum taken below then leaves the new unit's
  // own HP.
  double noted_hp = std::numeric_limits<double>::max();
  unit_id_t noted_id = 0;
  std::shared_ptr<unit::hug_t> noted_hug;
  if (previous) {
    noted_hp = previous->shown_hp();
    noted_id = previous->id();
    // The earlier player may have a hug of its own or be the one held; the second case is reached
    // through a weak reference and may yield null.
    noted_hug = previous->hug ? previous->hug : previous->hugged_by.lock();
  }

  const unit::unit_init_t init = unit::unit_init_t::from_args(
      this, object_counter.get(), record, position.x, position.y, facing, unit::type_word::kPlayer,
      {seeds.x, seeds.y, seeds.z, seeds.w}, previous.get());
  auto made = std::make_shared<unit::player_unit_t>(init);
  // A new unit showing 80 HP enters with 35 if the earlier one had 35, keeps 80 if it had 120, and
  // gets 1 if it had 0.
  made->set_hp(std::max(1.0, std::min(made->shown_hp(), noted_hp)), false);

  // From here player() can find the new unit, while the earlier one stays in `units` until
  // retire_other_players; `previous` keeps it alive to the end of this method.
  player_ref = made;
  units[made->id()] = made;

  // The node is handed from one append to the next, so the screen commands form one chain behind
  // the figure, and the entry returns its end.
  node_ptr node = show_unit(*made);
  node = append(node, screen->set_player_actor(made->id()));
  node = append(node, screen->set_pc_race(made->race_id()));
  if (!quiet && (record.flags(unit::record_byte::kUnit70) & kSpeaksOnEntry))
    node = append(node, screen->voice(race_id, kEntryVoice, {}));

  // The map swaps the earlier player's id for the new one in the hug. If the new unit has no hug
  // or the relink fails, the noted hug is ended on screen for the partner.
  if (made->hug && made->relink({{noted_id, made->id()}})) {
    node = append(node, screen->rehug(made->hug->holder_id, made->hug->held_id));
  } else if (noted_hug) {
    // The partner is whichever side is not the earlier player: with holder 7, held 9 and noted id
    // 7, it is 9.
    const unit_id_t partner = noted_hug->holder_id == noted_id ? noted_hug->held_id : noted_hug->holder_id;
    node = append(node, screen->end_hug(partner));
  }

  // The erase commands hang on this node but its result is not taken, so they do not lengthen the
  // chain continued below.
  retire_other_players(*made, node);

  // Written only when it differs, so re-entering with the same race leaves the script variable
  // untouched.
  if (data::get_ivalue(data::kActivePlayer) != race_id) data::set_ivalue(data::kActivePlayer, race_id);

  call_if(rules_table().update_reveal, *made);
  const double maximum = made->max_hp();
  node = append(node, screen->change_pc_hp({true, static_cast<int32_t>(maximum)},
                                           static_cast<int32_t>(made->clamp_to_hp(maximum))));
  node = append(node, screen->change_tp(made->id(), unit::player_tp(), unit::player_max_tp()));
  return {made, node};
}

// Removes every player unit except the given object, compared by address, and clears null entries
// on the way. The iterator advances only where an entry is kept, since erase already returns the
// next one.
void implement_t::retire_other_players(const unit::unit_t& player,
                                       const std::shared_ptr<driver::node_t>& node) {
  for (auto it = units.begin(); it != units.end();) {
    const unit_ptr& unit = it->second;
    if (!unit) {
      it = units.erase(it);
      continue;
    }
    if (unit.get() == &player || !unit->is_player()) {
      ++it;
      continue;
    }
    // The id is read before the erase below because `unit` refers into the map entry that the
    // erase destroys.
    append(node, screen->erase_actor(unit->id()));
    it = units.erase(it);
  }
}

std::optional<unit_place_t> implement_t::player_place() {
  const unit_ptr found = player();
  if (!found) return std::nullopt;
  return unit_place_t{found->cells.x0, found->cells.y0, found->dir};
}

// Gives the facing from a unit at (x, z) towards the centre of the player, or south when there is
// no player.
int32_t implement_t::get_opposite_dir(int32_t x, int32_t z, int32_t unit_id) {
  const unit_ptr found = player();
  if (!found) return kSouth;
  stratum::float_point_t target = stratum::to_float_point({x, z});
  if (const data::unit_record_t record = data::find_unit_record(unit_id)) {
    // Moves the target from the corner cell to the unit's middle: size 3 shifts it by (3 - 1) / 2
    // = 1 on both axes, size 1 by nothing. An unknown record is treated as size 1.
    const float half = (static_cast<float>(record.create_value()) - 1.0f) / 2.0f;
    target.x += half;
    target.y += half;
  }
  const stratum::float_point_t centre = stratum::center_of(found->cells);
  return facing_of(centre.x - target.x, centre.y - target.y);
}

bool implement_t::set_player(int32_t character_id, int32_t x, int32_t z, int32_t direction) {
  const party_entry_t party = place_party(character_id, {x, z}, direction);
  if (!party.player) return false;
  std::map<unit_id_t, std::shared_ptr<driver::node_t>> valet_nodes;
  // place_party stores only valets that really entered, so the object can be read without a check.
  // The nodes let the icon commands follow each valet's own figure.
  for (const auto& [valet_id, entry] : party.valets) valet_nodes[entry.object->id()] = entry.node;
  refresh_party_conditions(party.player.node, valet_nodes);
  return true;
}

// Looks for a cell first and then enters a unit for kind 1 or a trap for the remaining kinds. Bit
// 0 of `flags` makes a unit a boss and bit 1 a mutant, so 3 asks for both; a trap gets the flags
// whole.
bool implement_t::add_any_unit(int32_t unit_id, int32_t x, int32_t z, int32_t direction, int32_t level,
                               int32_t flags) {
  const data::unit_record_t record = data::find_unit_record(unit_id);
  if (!record) return false;
  const int32_t kind = record.type();
  bool near = false;
  int32_t tries = 0;
  if (kind >= 3 && kind <= 5) {
    const int32_t sub_kind = record.weapon_mask_or_price();
    near = sub_kind >= 2 && sub_kind <= 4;
    // Kinds 3 to 5 start at radius 6, except sub-kinds 2 to 4 on a floor whose type is not 1,
    // which start at 0. Other kinds keep 0 and so get a single attempt.
    tries = near && floor->floor_type() != kMonsterFloor ? 0 : 6;
  }
  grid_point_t position{x, z};
  int32_t facing = direction;
  for (int32_t radius = tries; radius >= 0; --radius) {
    if (!find_place(record, position, facing, radius, near, 0.0)) continue;
    if (kind == 0 || kind == 2) return false;
    if (kind == 1)
      return static_cast<bool>(
          add_unit(record, position, facing, 0, level, (flags & 1) != 0, (flags & 2) != 0, false, {}, 0));
    return add_trap(record, position, level, flags, {}, false) != nullptr;
  }
  return false;
}

bool implement_t::add_select_item(int32_t x, int32_t z) {
  const data::item_t* selected = data::script::selected_item();
  if (!selected || !selected->unit) return false;
  // Copied: dropping may change the selection's list.
  const data::item_t item = *selected;
  grid_point_t position{x, z};
  int32_t facing = kSouth;
  // The search covers all rooms, the player's too, with a margin of 1 that may shrink to 0.
  if (!find_place(item.unit, position, facing, 1, false, 0.0)) return false;
  return static_cast<bool>(drop_item(item.unit, position, item, {}, false));
}

}  // namespace plovik::battle
