// The behaviour every unit kind shares: names and reactions, HP rules, the
// pinch test, race flags, grapple relinking and the general accumulator.
#include "battle/unit/unit.h"

#include <algorithm>
#include <cstdlib>

#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/npc_unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "plib/pdl.h"

namespace plovik::battle::unit {
namespace unit_local {

// Supplies the behaviour that unit kinds inherit or override: saving and relinking, the gate for
// reactions, HP limits, race changes and the general accumulator. The HP queries rest on the
// virtual hp(), so each kind decides where its HP lives while the limits stay here. A grapple
// crosses a save in two steps: save writes its ids, and relink turns them back into links once the
// units are in the owner's map.
constexpr uint8_t kRaceFlag = 0x02;
constexpr uint8_t kInitialRaceOwn = 0x40;
constexpr uint32_t kPinchConfig = 24;
constexpr double kPinchDefault = 0.2;
constexpr uint32_t kGeneralDivisorConfig = 91;
constexpr int32_t kGeneralDivisorDefault = 10000;

// A unit without a race record still covers an area of size 1.
int32_t size_of(data::unit_record_t race) { return race ? race.create_value() : 1; }

}  // namespace unit_local
using namespace unit_local;

unit_t::unit_t(const unit_init_t& init)
    : object_t(init.owner, init.id, init.race, init.attachment),
      has_area_t(size_of(init.race)),
      has_seeds_t(init.seeds),
      type(init.type),
      plain_log(init.plain_log),
      ai_log(init.ai_log),
      pc_log(init.pc_log),
      hug(init.hug),
      general(init.general) {
  move_to(init.x, init.z);
  dir = init.dir;
}

unit_t::~unit_t() = default;

void unit_t::save(pdlWriter& out) {
  object_t::save(out);
  out.put_string("x");
  out.put_int(cells.x0);
  out.put_string("z");
  out.put_int(cells.y0);
  out.put_string("dir");
  out.put_int(dir);
  out.put_string("seeds");
  out.put_uint64(seeds.low, seeds.high);
  out.put_string("type");
  out.put_uint(type);
  call_if(rules_table().write_logs, *this, static_cast<void*>(&out));
  {
    auto value = out.open_keyed_array("general");
    value.put_int(general);
  }
  // The key is left out without a grapple, which reads back as a null hug. The four values must
  // keep the order that read_hug expects.
  if (hug) {
    auto value = out.open_keyed_array("hug");
    value.put_int(static_cast<int32_t>(hug->holder_id));
    value.put_int(static_cast<int32_t>(hug->held_id));
    value.put_int(hug->values[0]);
    value.put_int(hug->values[1]);
  }
}

bool unit_t::relink(const id_map_t& ids) {
  if (!hug) return false;
  // A live hugged_by means that a holder has already linked this unit, so its own hug is left as
  // it stands.
  if (!hugged_by.expired()) return false;
  // An id missing from the map is kept unchanged: with {5 to 12}, 5 becomes 12 and 9 stays 9.
  const auto translate = [&](unit_id_t saved) {
    const auto it = ids.find(saved);
    return it == ids.end() ? saved : it->second;
  };
  const unit_id_t holder_id = translate(hug->holder_id);
  const unit_id_t held_id = translate(hug->held_id);
  std::shared_ptr<unit_t> held;
  // Only the holder's side relinks. If the translated holder is another unit, or the held unit is
  // not in the owner's map, the grapple is dropped below.
  if (holder_id == id() && owner) {
    const auto it = owner->units.find(held_id);
    if (it != owner->units.end()) held = it->second;
  }
  if (!held) {
    hug.reset();
    return false;
  }
  hug->holder_id = holder_id;
  hug->held_id = held_id;
  hug->holder = std::static_pointer_cast<unit_t>(weak_from_this().lock());
  hug->held = held;
  // The held unit gets only a weak link, so it does not keep the grapple alive once the holder
  // lets go of it.
  held->hugged_by = hug;
  return true;
}

std::vector<reaction_t> unit_t::reaction(int32_t occasion, int32_t extra) {
  if (!accepts(occasion)) return {};
  return object_t::reaction(occasion, extra);
}

void unit_t::add_reactions(std::vector<reaction_t>& out, int32_t occasion, int32_t extra) {
  if (accepts(occasion)) object_t::add_reactions(out, occasion, extra);
}

bool unit_t::accepts(int32_t occasion) {
  if (hp() < 1.0 && occasion != occasion::kDeadFirst && occasion != occasion::kDeadSecond) return false;
  // This comes after the HP test, so a unit below 1 HP refuses even this occasion, but before the
  // search for the silencing passive, which therefore cannot block it.
  if (occasion == occasion::kAlways) return true;
  const data::condition_set_t* own = own_passives();
  if (!own) return true;
  return std::none_of(own->begin(), own->end(),
                      [](const auto& entry) { return entry.second.condition_id == passive_id::kSilent; });
}

int32_t unit_t::base_attribute() { return race ? race.attribute() : 0; }

int32_t unit_t::attribute() { return base_attribute(); }

double unit_t::clamp_to_hp(double value) {
  const double now = hp();
  if (now < 1.0) return 0.0;
  // A living unit never gets less than 1: with 40 HP, 55 gives 40 and -3 gives 1.
  return std::max(1.0, std::min(value, now));
}

double unit_t::shown_hp() {
  const double now = hp();
  if (now < 1.0) return 0.0;
  return std::max(1.0, std::min(now, max_hp()));
}

double unit_t::max_hp() { return std::max(stats()[0], 1.0); }

double unit_t::base_max_hp() { return max_hp(); }

bool unit_t::in_pinch() {
  if (hp() < 1.0) return true;
  const double m = std::max(max_hp(), 1.0);
  // For the full maximum the clamp yields the current HP, so this is the share left. With a
  // maximum of 200 and the default 0.2, 40 HP is a pinch and 41 HP (0.205) is not.
  const double ratio = clamp_to_hp(m) / m;
  return config_double(kPinchConfig, kPinchDefault) >= ratio;
}

reach_t unit_t::attack_range() {
  int32_t ignored = 0;
  return attack_range_ex(ignored);
}

bool unit_t::has_attack_range() { return false; }

void unit_t::advance_conditions() { call_if(rules_table().advance_conditions, *this); }

stats_t unit_t::apply_bonus() { return bonus(base_stats()); }

std::shared_ptr<void> unit_t::extra_list() { return {}; }

bool unit_t::change_race(data::unit_record_t new_race, bool) {
  const bool changed = !(new_race == race);
  // The race is replaced before refresh runs, so an overriding refresh already sees the new one.
  // The initial race is not touched.
  race = new_race;
  if (changed) refresh();
  return changed;
}

bool unit_t::race_flag() { return race && (race.flags(record_byte::kUnit70) & kRaceFlag); }

bool unit_t::marked() { return false; }

bool unit_t::race_flag_alt() { return race_flag(); }

bool unit_t::race_flag_own() {
  // A unit without an initial race counts as having the bit clear.
  return race_flag() && !(initial_race && (initial_race.flags(record_byte::kUnit69) & kInitialRaceOwn));
}

bool unit_t::follow_marked() { return false; }

int32_t unit_t::ai_flag() { return call_or(rules_table().ai_flag, false, *this) ? 1 : 0; }

void unit_t::refresh() {
  for (skill_list_cache_t& cache : skill_lists) cache.list.reset();
  attack_cache.record.reset();
}

int32_t unit_t::display_level() { return peak_level(); }

const data::valet_t* unit_t::valet_record() { return nullptr; }

int32_t unit_t::take_general_units() {
  const int32_t divisor = config_int(kGeneralDivisorConfig, kGeneralDivisorDefault);
  // A divisor of zero or less turns the conversion off and keeps the division below from failing.
  if (divisor <= 0) return 0;
  // Widened to 64 bits first, because the magnitude of INT32_MIN does not fit in 32.
  const int64_t magnitude = std::llabs(static_cast<int64_t>(general));
  if (magnitude < divisor) return 0;
  const int64_t sign = general < 0 ? -1 : 1;
  const int64_t units = sign * (magnitude / divisor);
  // Division works on the magnitude and the sign is put back, so -25000 with divisor 10000 returns
  // -2 and leaves -5000.
  general = static_cast<int32_t>(sign * (magnitude % divisor));
  return static_cast<int32_t>(units);
}

message_t& coloured_name(message_t& message, unit_t& unit) {
  constexpr int32_t kUnitPlaceholder = 0;
  return message.replace_text(kUnitPlaceholder, unit.name(), type_colour(unit.type));
}

std::shared_ptr<void> decision_log_of(unit_t& unit) {
  // Without the rules' hook this gives null; the slot then stays empty and the next call tries
  // again.
  const auto make = [&]() { return call_or(rules_table().decision_log_of, std::shared_ptr<void>(), unit); };
  if (unit.is_player()) {
    // The cast is unchecked, so the hook must return the log type that belongs to the unit's kind.
    if (!unit.pc_log) unit.pc_log = std::static_pointer_cast<logic::pc_t>(make());
    return unit.pc_log;
  }
  if (dynamic_cast<npc_unit_t*>(&unit)) {
    if (!unit.ai_log) unit.ai_log = std::static_pointer_cast<logic::ai_t>(make());
    return unit.ai_log;
  }
  if (!unit.plain_log) unit.plain_log = std::static_pointer_cast<logic::log_t>(make());
  return unit.plain_log;
}

}  // namespace plovik::battle::unit
