// Rebuilding a battle from its saved document on a battle just made: the
// counters, the reveal record, the engines and the result record, then the
// floor (loaded again from how it was made, its saved map read over it), the
// units and floor objects under new ids with their links carried over by the
// two id maps, and last their figures and the cockpit.
//
// A key that is missing or of another kind leaves its state as the new
// battle made it, or at the default its reading names. Only a floor that
// cannot be built (no "stratum", an unknown kind, a failed generator, no
// usable "radar") fails the restore.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/floor/floor_table.h"
#include "battle/floor/hunger.h"
#include "battle/mode/saved_battle.h"
#include "battle/unit/lower.h"
#include "battle/unit/saved_objects.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/game_document.h"
#include "data/script_variables.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {
namespace battle_restore_local {

using unit::unit_id_t;
using id_map_t = std::map<unit_id_t, unit_id_t>;

// Reads an array's elements in order; a missing or unreadable element gives
// the default the caller names.
class elements_t {
 public:
  explicit elements_t(const pdlValue& array) : array_(array) {}

  int32_t next_int(int32_t fallback) {
    return take<int32_t>(fallback, [](const pdlValue& v) { return pdl_get_int(v); });
  }
  uint32_t next_integer(uint32_t fallback) {
    return take<uint32_t>(fallback, [](const pdlValue& v) { return pdl_get_integer(v); });
  }
  bool next_bool(bool fallback) {
    return take<bool>(fallback, [](const pdlValue& v) { return pdl_get_bool(v); });
  }
  float next_float(float fallback) {
    return take<float>(fallback, [](const pdlValue& v) { return pdl_get_float(v); });
  }
  // An element of put_uint_s: its payload holds the low bytes of a signed
  // value in the signed size, so it is widened with the sign of that size
  // (-1 is one byte 0xFF). Other kinds read as integers.
  int32_t next_signed_sized(int32_t fallback) {
    const pdlValue* element = array_.at(position_);
    if (!element || element->scalar_kind() != pdl_uint)
      return static_cast<int32_t>(next_integer(static_cast<uint32_t>(fallback)));
    ++position_;
    const pdl_result_t<uint64_t> read = pdl_get_uint64(*element);
    if (!read.ok) return fallback;
    switch ((*element->tag() >> 4) & 0x07) {
      case 1:
        return static_cast<int8_t>(read.value);
      case 2:
        return static_cast<int16_t>(read.value);
      default:
        return static_cast<int32_t>(static_cast<uint32_t>(read.value));
    }
  }
  // A boolean element as 0 or 1, any other as an integer.
  int32_t next_bool_or_int(int32_t fallback) {
    const pdlValue* element = array_.at(position_);
    if (element && (element->scalar_kind() == pdl_false || element->scalar_kind() == pdl_true)) {
      ++position_;
      return element->scalar_kind() == pdl_true ? 1 : 0;
    }
    return next_int(fallback);
  }

 private:
  template <typename T, typename Get>
  T take(T fallback, Get get) {
    const pdlValue* element = array_.at(position_++);
    if (!element) return fallback;
    const auto read = get(*element);
    return read.ok ? static_cast<T>(read.value) : fallback;
  }

  const pdlValue& array_;
  size_t position_ = 0;
};

const pdlValue* find_array(const pdlValue& root, const char* key) {
  const pdlValue* value = root.find(key);
  return value && value->is_array() ? value : nullptr;
}

pdl_binary_t find_binary(const pdlValue& root, const char* key) {
  const pdlValue* value = root.find(key);
  return value ? pdl_get_binary(*value) : pdl_binary_t{};
}

// Every element that reads as a non-zero integer, in order.
template <typename Add>
void nonzero_ints(const pdlValue& array, Add add) {
  for (const pdlValue& element : array.elements()) {
    const pdl_result_t<int32_t> read = pdl_get_int(element);
    if (read.ok && read.value != 0) add(read.value);
  }
}

bool read_engine(const pdlValue* value, Xorshift::xorshift_t<64>& engine) {
  if (!value) return false;
  const pdl_result_t<uint64_t> read = pdl_get_uint64(*value);
  if (read.ok) engine.set_state(read.value);
  return read.ok;
}

void read_turn(system_t::implement_t& b, const pdlValue& root) {
  if (const pdlValue* turn = find_array(root, "turn")) {
    elements_t e(*turn);
    b.step_no = e.next_integer(1);
    b.turn = static_cast<int32_t>(e.next_integer(1));
    b.valets_act = e.next_bool(true);
    b.enemies_act = e.next_bool(true);
    b.player_turns = e.next_integer(0);
    b.shown_step = e.next_integer(0);
    b.shown_turn = e.next_integer(0);
  }
  b.first_turn = b.turn == 1;
}

void read_general(system_t::implement_t& b, const pdlValue& root) {
  general_t& g = *b.general;
  if (const pdlValue* general = find_array(root, "general")) {
    elements_t e(*general);
    b.step_state = e.next_signed_sized(-1);
    b.event_state = e.next_int(0);
    b.general_count = e.next_int(0);
    b.mutant_reserved = e.next_bool(false) ? 1 : 0;
    g.words[2] = e.next_integer(0);
    b.zako_reserved = e.next_bool(false);
    b.general_flag = e.next_bool(false);
    g.mirrored_value = e.next_bool_or_int(0);
    g.level_latch = e.next_bool(false);
    g.words[3] = e.next_integer(0);
    g.extra = e.next_int(0);
  }
  const int32_t mirrored = g.mirrored_value != 0 ? 1 : 0;
  if (data::get_ivalue(data::kSacrificeCounter) != mirrored)
    data::set_ivalue(data::kSacrificeCounter, mirrored);

  if (const pdlValue* sources = find_array(root, "gacnd")) {
    const pdlValue* ids = sources->at(0);
    const pdlValue* words = sources->at(1);
    if (ids && words && ids->is_array() && words->is_array()) {
      const size_t count = std::min(ids->size(), words->size());
      for (size_t i = 0; i < count; ++i) {
        const pdl_result_t<int32_t> id = pdl_get_int(*ids->at(i));
        const pdl_result_t<uint32_t> word = pdl_get_integer(*words->at(i));
        g.sources.push_back({id.ok ? id.value : 0, word.ok ? word.value : 0u});
      }
    }
  }
  if (const pdlValue* alert = find_array(root, "alert"); alert && alert->size() > 0) {
    elements_t e(*alert);
    auto made = std::make_unique<general_t::alert_t>();
    made->level = e.next_int(1);
    made->scale = e.next_float(1.0f);
    made->value = e.next_int(0);
    g.alert = std::move(made);
  }
  if (const pdlValue* loss = find_array(root, "loss"); loss && loss->size() > 0) {
    elements_t e(*loss);
    auto made = std::make_unique<general_t::loss_t>();
    made->value = e.next_int(1);
    g.loss = std::move(made);
  }
  b.recompute_reveal();
}

void read_lists(system_t::implement_t& b, const pdlValue& root) {
  if (const pdlValue* hi = find_array(root, "hi"); hi && hi->size() > 0) {
    auto made = std::make_unique<std::deque<int32_t>>();
    nonzero_ints(*hi, [&](int32_t id) { made->push_back(id); });
    b.hi = made->empty() ? nullptr : std::move(made);
  }
  if (const pdlValue* result = root.find("result")) {
    const pdl_binary_t bytes = pdl_get_binary(*result);
    if (!bytes.ok)
      LogPrintf("saved battle: its \"result\" is not a byte block; the result record stays as it is");
    else
      data::take_result_bytes(std::span<const uint8_t>(bytes.begin, bytes.size()));
  }
  if (const pdlValue* lyki = find_array(root, "lyki"))
    nonzero_ints(*lyki, [&](int32_t id) { b.lyki.insert(id); });
  if (const pdlValue* lyriki = find_array(root, "lyriki"))
    nonzero_ints(*lyriki, [&](int32_t id) { b.lyriki.insert(id); });
}

void read_engines(system_t::implement_t& b, const pdlValue& root) {
  if (const pdl_binary_t seeds = find_binary(root, "seeds"); seeds.ok && seeds.size() == 16) {
    uint32_t words[4] = {};
    for (size_t i = 0; i < 16; ++i) words[i / 4] |= static_cast<uint32_t>(seeds.begin[i]) << (8 * (i % 4));
    b.seeds.x = words[0];
    b.seeds.y = words[1];
    b.seeds.z = words[2];
    b.seeds.w = words[3];
  }
  read_engine(root.find("reloc"), b.reloc);
  read_engine(root.find("rlocate"), b.rlocate);
  read_engine(root.find("ritem"), b.ritem);
  read_engine(root.find("rtrap"), b.rtrap);
  read_engine(root.find("racq"), b.racq);
  read_engine(root.find("rbomb"), b.rbomb);
  if (const pdlValue* renemy = find_array(root, "renemy")) {
    system_t::race_distributer_t& races = b.enemy_races();
    read_engine(renemy->at(0), races.draw_engine);
    read_engine(renemy->at(1), races.check_engine);
  }
}

// The generated floor's size mode by the floor type.
int32_t size_mode_of(uint8_t floor_type) {
  switch (floor_type) {
    case floor::kMonster:
    case floor::kEvent:
      return 2;
    case floor::kBoss:
      return 1;
    default:
      return 0;
  }
}

int32_t member_int(const pdlValue& object, const char* key, int32_t fallback) {
  const pdlValue* value = object.find(key);
  if (!value) return fallback;
  const pdl_result_t<int32_t> read = pdl_get_int(*value);
  return read.ok ? read.value : fallback;
}

// A generated floor as it was made. Making it again from the seeds cannot
// give it back: the generator drew from the battle's seed state, which was
// saved after those draws. So the floor is built from its saved map, which
// holds the whole layout (blocks, rooms, cells); the loader's record of it
// and its scene are those of a generated floor of that rank.
bool rebuild_generated(system_t::implement_t& b, const pdlValue& root, int32_t size_mode, int32_t rank,
                       const basic_string_t<char>& name, int32_t ver) {
  b.grid_width = b.grid_depth = 0;
  b.stratum_source = std::make_unique<stratum_source_t>(stratum_source_t{1, ver, rank, 0, 0, name});
  const pdl_binary_t radar = find_binary(root, "radar");
  if (!radar.ok) return false;
  const bool built = b.stratum->build(*b.draws, *b.advancers, [&radar](ROGUE::CRogueMap& map) {
    if (!map.Deserialize(radar.begin, radar.end)) throw std::runtime_error("the saved floor map was refused");
  });
  if (!built) return false;
  // A rectangle of the generator (size modes 1 and 2) reports its room size:
  // the grid less its border (two cells a side, three below).
  const stratum::implement_t& floor = *b.stratum->implementation();
  if (size_mode != 0) {
    b.grid_width = static_cast<int32_t>(floor.width) - 4;
    b.grid_depth = static_cast<int32_t>(floor.height) - 5;
  }
  return b.finish_load(name, ver, true);
}

// The floor as it was made; false (logged) when none was built.
bool load_floor(system_t::implement_t& b, const pdlValue& root) {
  b.floor->state_word = static_cast<uint32_t>(data::get_ivalue(data::kFloorWord));
  b.floor->serial = data::get_ivalue(data::kFloorSerial);
  b.floor->level = data::get_ivalue(data::kFloorLevel);
  b.floor->record = floor::exact_floor_record(b.floor->serial);
  update_hunger_flag(b);

  const pdlValue* source = root.find("stratum");
  if (!source || !source->is_object()) {
    LogPrintf("saved battle: no \"stratum\" object; no floor can be built");
    return false;
  }
  const int32_t type = member_int(*source, "type", 0);
  const int32_t ver = member_int(*source, "ver", 0);
  basic_string_t<char> name;
  if (const pdlValue* value = source->find("name"))
    if (const pdl_result_t<string_t> read = pdl_to_string(*value); read.ok) name = read.value;
  bool built = false;
  if (type == 1) {
    built = rebuild_generated(b, root, size_mode_of(b.floor->floor_type()), member_int(*source, "rank", 0),
                              name, ver);
  } else if (type == 2) {
    // Saved as 16-bit values.
    const auto x = static_cast<int16_t>(member_int(*source, "x", 0));
    const auto z = static_cast<int16_t>(member_int(*source, "z", 0));
    built = b.load_room(x, z, name, ver, true);
  } else {
    LogPrintf("saved battle: \"stratum\" is of kind %d, which makes no floor", type);
    return false;
  }
  if (!built) LogPrintf("saved battle: the floor of kind %d could not be built", type);
  return built;
}

// The saved floor map over the floor just built; false (logged) without one.
bool read_radar(system_t::implement_t& b, const pdlValue& root) {
  const pdl_binary_t radar = find_binary(root, "radar");
  if (!radar.ok) {
    LogPrintf("saved battle: no \"radar\" byte block; the floor's map cannot be restored");
    return false;
  }
  return b.stratum->restore_map(std::span<const uint8_t>(radar.begin, radar.size()));
}

struct id_maps_t {
  id_map_t saved_to_new;
  id_map_t new_to_saved;
  void enter(unit_id_t saved, unit_id_t made) {
    saved_to_new[saved] = made;
    new_to_saved[made] = saved;
  }
};

void read_units(system_t::implement_t& b, const pdlValue& root, id_maps_t& ids) {
  std::vector<system_t::implement_t::valet_ptr> valets;
  if (const pdlValue* units = find_array(root, "units")) {
    for (const pdlValue& element : units->elements()) {
      if (!element.is_object()) continue;
      unit_id_t saved_id = 0;
      std::shared_ptr<unit::unit_t> made = unit::restore_unit(&b, b.object_counter.get(), element, saved_id);
      if (!made) continue;
      ids.enter(saved_id, made->id());
      if (made->is_player()) b.player_ref = made;
      if (auto valet = std::dynamic_pointer_cast<unit::valet_unit_t>(made))
        valets.push_back(std::move(valet));
      if (b.units.emplace(made->id(), made).second && ++b.units_added == 0) b.units_added = 1;
    }
  }
  b.add_valets(std::move(valets));
  if (const pdlValue* lowers = find_array(root, "lowers")) {
    for (const pdlValue& element : lowers->elements()) {
      if (!element.is_object()) continue;
      unit_id_t saved_id = 0;
      std::shared_ptr<unit::lower_t> made =
          unit::restore_lower(&b, b.object_counter.get(), element, saved_id);
      if (!made) continue;
      ids.enter(saved_id, made->id());
      b.add_lower(std::move(made));
    }
  }
}

void relink(system_t::implement_t& b, const id_maps_t& ids, const std::set<unit_id_t>& saved_marks) {
  for (const auto& [id, made] : b.units) {
    if (!made) continue;
    // A grapple naming a saved id that no restored unit took is dropped
    // here: left untranslated, the old id could be a new unit's.
    if (made->hug && (!ids.saved_to_new.contains(made->hug->holder_id) ||
                      !ids.saved_to_new.contains(made->hug->held_id))) {
      made->hug.reset();
      continue;
    }
    made->relink(ids.saved_to_new);
  }
  for (const cell_index_t::entry_t& entry : b.lowers.entries())
    if (entry.object) entry.object->relink(ids.saved_to_new);

  auto marked = std::make_unique<std::set<unit_id_t>>();
  for (const unit_id_t saved : saved_marks)
    if (const auto it = ids.saved_to_new.find(saved); it != ids.saved_to_new.end())
      marked->insert(it->second);
  b.marker_ids = std::move(marked);

  if (b.hi)
    for (int32_t& id : *b.hi) {
      const auto it = ids.saved_to_new.find(static_cast<unit_id_t>(id));
      id = it == ids.saved_to_new.end() ? 0 : static_cast<int32_t>(it->second);
    }
}

}  // namespace battle_restore_local
using namespace battle_restore_local;

bool system_t::implement_t::restore(const pdlValue& root) {
  stratum_source.reset();
  id_maps_t ids;
  read_turn(*this, root);
  read_general(*this, root);
  read_lists(*this, root);
  read_engines(*this, root);
  if (!load_floor(*this, root)) return false;

  const pdl_binary_t marker = find_binary(root, "marker");
  const std::set<unit_id_t> saved_marks = screen->take_marker_bytes(
      marker.ok ? std::vector<uint8_t>(marker.begin, marker.end) : std::vector<uint8_t>{});
  if (!read_radar(*this, root)) return false;

  read_units(*this, root, ids);
  relink(*this, ids, saved_marks);
  saved_battle::restore_figures(*this);
  // The figures stand again: the screen takes the revealed units back under
  // their new ids.
  screen->set_marked(*marker_ids);
  saved_battle::restore_cockpit(*this);
  return true;
}

}  // namespace plovik::battle
