// The state slots of the battle's game-state interface: what lies under the
// player, the player's points, stats, skills and passives from the player
// unit, the valets on the floor and the party, the notices and log lines.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/io/battle_io.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/main.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "core/driver/driver.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/item.h"
#include "data/valet.h"
#include "plib/string_cast.h"
#include "stratum/grid/implement.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {

namespace io_state_local {

// Passive kinds the slots ask about.
constexpr int32_t kPassive37 = 37;
constexpr int32_t kPassive107 = 107;
// Type-word bit of the valets.
constexpr uint32_t kValetBit = 0x02;
// Unit records whose byte +71 has this bit are not listed underfoot.
constexpr uint8_t kNotListedBit = 0x08;
// Opaque yellow: alpha, red and green are full and blue is zero.
constexpr D3DCOLOR kMarkerColour = D3DCOLOR_ARGB(255, 255, 255, 0);


// What lies under the player: {item copies, unit records} as unit_lists and
// underfoot give them.
struct underfoot_objects_t {
  // Copies, so callers may move them out without touching the objects on the floor.
  std::vector<data::item_t> items;
  std::vector<data::unit_record_t> records;
};

// Sorts each object on the player's cells into one of the two lists, or into neither, and keeps
// the order in which objects_on gives them. Both unit_lists and underfoot build on it, so the two
// slots agree on what lies there. Without a player both lists stay empty.
underfoot_objects_t objects_under_player(system_t::implement_t& battle) {
  underfoot_objects_t out;
  const auto player = battle.player();
  if (!player) return out;
  for (const auto& object : battle.lowers.objects_on(player->area())) {
    if (!object) continue;
    const data::unit_record_t record = object->race;
    // An object without a record passes this test; its class alone decides below.
    if (record && (record.flags(3) & kNotListedBit)) continue;
    if (const auto* item = dynamic_cast<const unit::litem_t*>(object.get())) {
      out.items.push_back(item->item);
      continue;
    }
    // A trap counts while hidden; another object by its record's kind.
    if (const auto* trap = dynamic_cast<const unit::ltrap_t*>(object.get())) {
      // The record may be null here, and it still goes into the list; underfoot turns such an
      // entry into id 0. A trap whose ext is set is left out, and the continue keeps it from the
      // type test below.
      if (!trap->ext) out.records.push_back(record);
      continue;
    }
    // A missing record counts as type 0, which matches neither 3 nor 5, so the object is not
    // listed.
    const int32_t type = record ? record.type() : 0;
    if (type == 3 || type == 5) out.records.push_back(record);
  }
  return out;
}

}  // namespace io_state_local
using namespace io_state_local;

// Every entry gets a shared copy of its own, so whoever keeps the pointers holds no link to the
// floor object. Both lists are emptied first and stay empty without a player.
void io_t::unit_lists(camp::unit_lists_t& out) {
  out.first.clear();
  out.second.clear();
  underfoot_objects_t found = objects_under_player(*system);
  for (data::item_t& item : found.items) out.first.push_back(std::make_shared<data::item_t>(std::move(item)));
  for (const data::unit_record_t& record : found.records)
    out.second.push_back(std::make_shared<data::unit_record_t>(record));
}

// The whole struct is reset before it is filled, so nothing from an earlier call survives. Objects
// are given by record id here, where unit_lists gives the records themselves.
void io_t::underfoot(camp::underfoot_t& out) {
  out = camp::underfoot_t();
  underfoot_objects_t found = objects_under_player(*system);
  for (data::item_t& item : found.items)
    out.items.push_back(std::make_shared<const data::item_t>(std::move(item)));
  // Writing 0 for a null record keeps one id per record, so positions match the second list of
  // unit_lists for the same floor.
  for (const data::unit_record_t& record : found.records)
    out.object_skills.push_back(record ? record.id() : 0);
}

// A battle without a general counts as ready; only a general whose loss is set makes the answer
// false.
bool io_t::is_ready() { return !(system->general && system->general->loss); }

bool io_t::player_has_passive37() {
  const auto player = system->player();
  return player && player->has_passive(kPassive37);
}

bool io_t::floor_flag() { return data::floor_context().floor_flag; }

// The current value is held to the maximum read just before it. Without a player unit the pair is
// built from the stored status instead: stored HP of 35 gives {0, 35}, and a negative value gives
// {0, 0}.
void io_t::player_hp(camp::hp_pair_t& out) {
  if (const auto player = system->player()) {
    const double maximum = player->max_hp();
    out = {player->clamp_to_hp(maximum), maximum};
    return;
  }
  out = {0.0, std::max(data::status().get().hp, 0.0)};
}

// The maximum comes first because the current value is clamped to it. With 30 of 50 points the
// pair is {30, 50} while a player unit exists and {0, 30} otherwise.
void io_t::player_points(camp::point_pair_t& out) {
  const int32_t maximum = unit::player_max_mp();
  const int32_t current = unit::player_mp_clamped(maximum);
  out = system->player() ? camp::point_pair_t{current, maximum} : camp::point_pair_t{0, current};
}

void io_t::player_base_stats(camp::stats_t& out) {
  if (const auto player = system->player()) {
    out = player->base_stats();
    return;
  }
  data::io_t::player_base_stats(out);
}

// A unit must carry the valet bit and also be a valet_unit_t; the cheap bit test goes first and
// spares the cast for other units. battle_valet_count applies the same tests, so its count equals
// the length of this list.
void io_t::battle_valets(camp::unit_list_t& out) {
  out.clear();
  for (const auto& [id, unit] : system->units) {
    if (!unit || !(unit->type & kValetBit)) continue;
    if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(unit.get()))
      out.push_back(std::make_shared<int32_t>(valet->valet_id));
  }
}

int32_t io_t::battle_valet_count() {
  int32_t count = 0;
  for (const auto& [id, unit] : system->units)
    if (unit && (unit->type & kValetBit) && dynamic_cast<const unit::valet_unit_t*>(unit.get())) ++count;
  return count;
}

// Flattens the party to seven numbers a member: id, level, three zeros, the id again, and 1 or 0
// for alive in the battle. The second member therefore starts at index 7. A member without valet
// data keeps its row, with level 0, so party order is preserved.
void io_t::party_states(std::vector<int32_t>& out) {
  out.clear();
  for (const int32_t id : data::party()) {
    const data::valet_t* valet = data::find_valet(id);
    out.insert(out.end(), {id, valet ? valet->level : 0, 0, 0, 0, id, system->valet_alive(id, true) ? 1 : 0});
  }
}

// The pair is reset first, so id 0 or an unknown id leaves the default. The follow reference is
// asked before the unit records, and both its numbers come out of one packed value.
void io_t::unit_level_pair(camp::point_pair_t& out, int32_t unit_id) {
  out = {};
  if (unit_id == 0) return;
  const data::unit_ref_t& follow = data::dung2_unit_ref();
  if (unit_id == follow.id) {
    out = {data::packed_field(follow.packed, 10), data::packed_field(follow.packed, 0)};
    return;
  }
  const data::unit_record_t record = data::find_unit_record(unit_id);
  if (!record) return;
  const int32_t level = record.default_level();
  // The stored state is asked only when the battle does not count the valet as alive. A valet with
  // default level 12 gives {0, 12} when resting and {12, 12} otherwise.
  const bool resting = !system->valet_alive(unit_id, true) && data::is_valet_alive(unit_id) >= 1.0;
  out = {resting ? 0 : level, level};
}

bool io_t::unit_present(int32_t unit_id) { return system->valet_alive(unit_id, true); }

void io_t::player_master_skills(data::master_list_t& out) {
  out.clear();
  // The player unit's skills are those its race learned: the game state's list.
  if (system->player()) data::io_t::player_master_skills(out);
}

void io_t::devil_info(std::shared_ptr<const info::devilinf_t>& out) {
  out = system->player() ? system->devil_info() : nullptr;
}

// The handle is cleared before the checks, so a call without a player or floor leaves no earlier
// mark in it. Only the corner cell (x0, y0) is marked, whatever the size of the player's area.
void io_t::show_marker(camp::handle_t& out) {
  out = nullptr;
  const auto player = system->player();
  stratum::implement_t* floor = system->stratum ? system->stratum->implementation() : nullptr;
  if (!player || !floor) return;
  const area_t& area = player->area();
  const cell_t own[] = {{area.x0, area.y0}};
  out = floor->cell_marks(own, kMarkerColour);
}

void io_t::passive_stat_bonus(camp::stats_t& out, const camp::stats_t& base) {
  if (const auto player = system->player()) {
    out = player->passive_stat_bonus(base);
    return;
  }
  data::io_t::passive_stat_bonus(out, base);
}

bool io_t::player_has_passive107() {
  const auto player = system->player();
  return player && player->has_passive(kPassive107);
}

// ---- Notices and log lines ----

void io_t::show_message(const string_t& text) {
  if (!system->screen) return;
  const std::weak_ptr<void> box = system->screen->open_notice(*system, text.to_std_string(), {});
  // The controller gets a weak handle, so its list does not keep the notice alive, and a notice
  // that has already expired is not added.
  if (main && !box.expired()) main->modals.push_back(box);
}

void io_t::notice(string_t& text, const camp::request_t*) { show_message(text); }

// The line is attached to the current tail of the first queue, or to its driver when there is no
// tail. Without a screen, or when the screen makes no line, nothing is queued.
void io_t::log_line(string_t& text) {
  Interface::interface_t* screen = system->screen.get();
  if (!screen) return;
  auto line = screen->log(text.to_std_string());
  if (!line) return;
  if (auto tail = screen->tail_a())
    driver::push(tail, std::move(line));
  else
    driver::push(screen->driver_a(), std::move(line));
}

void io_t::log_message(const battle::message_t& message) {
  string_t text = to_string_t(message.str());
  log_line(text);
}

}  // namespace plovik::battle
