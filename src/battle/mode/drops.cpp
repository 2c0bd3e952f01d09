// What a defeated enemy (or a reward) yields: a kotodama the scripts have not
// opened yet, youkon and youriki, each drawn on its own 32-bit engine of the
// dungeon record so that a reloaded game repeats the outcome; and whether a
// boss is the last of its race group.
#include <cstdint>
#include <lua.hpp>
#include <set>

#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "core/lua/lua_call.h"
#include "data/backuped_resource.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/random.h"
#include "data/script_variables.h"
#include "data/youriki.h"
#include "plib/log.h"

namespace plovik::battle {
namespace drops_local {

using implement_t = system_t::implement_t;

constexpr char kOpenedKotodama[] = "BTL_GetOpenedKotodama";
constexpr int32_t kKotodamaChance = 41;  // configuration double, default 0.0
constexpr int32_t kYoukonMaximum = 162;  // configuration int, default 999
constexpr int32_t kNameGroup = 1;        // battle texts: names
// Special sources use these in place of the floor record's pair.
constexpr double kSpecialPercent = 100.0;
constexpr uint32_t kMutantBit = 0x0400;
constexpr uint32_t kKeptRaceBit = 0x0004;
constexpr uint32_t kBossBit = 0x0200;
// Byte +71 of the initial race: the unit belongs to a group of bosses.
constexpr uint8_t kGroupedBoss = 0x20;

using engine_of_t = uint32_t& (data::dungeon_values_t::*)();

// A drop chance on one of the dungeon record's engines; the record is
// marked changed first, so the advanced state is saved with it.
bool drop_chance(double p, engine_of_t engine) {
  uint32_t& state = (data::dungeon().touch().*engine)();
  Xorshift::xorshift_t<32> drawn{state};
  const bool pass = Xorshift::chance(p, drawn);
  state = drawn.x;
  return pass;
}

int32_t youkon_maximum() {
  const int32_t maximum = config_int(kYoukonMaximum, 999);
  return maximum < 0 ? 0 : maximum;
}

// The chance of a normal or special drop from the floor record's pair.
double drop_percent(const data::floor_record_t& record, bool special, bool second) {
  if (special) return kSpecialPercent * 0.01;
  return record.drop_percent(second ? 1 : 0) * 0.01;
}

// Whether the scripts answer that the group of `base` has not been opened:
// the first result must be the number 0. Anything else (no script state, a
// failed call, no result, a text) counts as opened.
bool group_unopened(int32_t base) {
  lua_State* lua = data::backup_script_state ? data::backup_script_state() : nullptr;
  if (!lua) return false;
  const lua::stack_guard guard(lua);
  lua::call_t call(lua);
  lua_getglobal(lua, kOpenedKotodama);
  lua_pushinteger(lua, base);
  const lua::call_result_t result = call.call();
  if (!result.ok) {
    LogPrintf("%s(%d) failed: no kotodama\n", kOpenedKotodama, base);
    return false;
  }
  if (result.count < 1 || lua_type(lua, result.base + 1) != LUA_TNUMBER) {
    LogPrintf("%s(%d) gave no number: no kotodama\n", kOpenedKotodama, base);
    return false;
  }
  return lua_tonumber(lua, result.base + 1) == 0.0;
}

}  // namespace drops_local
using namespace drops_local;

int32_t implement_t::kotodama_drop(int32_t base_id, bool forced) {
  const int32_t base = base_id / 10 * 10;
  if (!group_unopened(base)) return 0;
  const auto candidate =
      static_cast<int32_t>(0x08000000u | 1u << 20 | (static_cast<uint32_t>(base) & 0xFFFFFFu) / 10 * 10);
  if (text(kNameGroup, candidate).empty()) return 0;
  if (!forced && !(zako_kotodama &&
                   drop_chance(config_double(kKotodamaChance, 0.0), &data::dungeon_values_t::kotodama_state)))
    return 0;
  return candidate;
}

int32_t implement_t::youkon_drop(bool special, bool second) {
  if (data::get_ivalue(data::kPartyYoukon) >= youkon_maximum()) return 0;
  if (!special && !zako_youkon) return 0;
  const data::floor_record_t record = floor_record();
  if (!record) return 0;
  if (!drop_chance(drop_percent(record, special, second), &data::dungeon_values_t::youkon_state)) return 0;
  return special ? 2 : 1;
}

int32_t implement_t::youkon_amount(int32_t kind) {
  if (kind == 0) return 0;
  const data::floor_record_t record = floor_record();
  if (!record) return 1;
  return record.youkon_amount(kind == 2 ? 1 : 0);
}

int32_t implement_t::youriki_drop(int32_t valet_id, unit::unit_t& unit, bool second) {
  if (valet_id == 0) return 0;
  if (data::get_valet_youriki(valet_id) >= data::get_valet_youriki_limit()) return 0;
  const bool special = (unit.type & (kMutantBit | kKeptRaceBit)) != 0 || last_of_group(lyriki, unit);
  if (!special && !zako_youriki) return 0;
  const data::floor_record_t record = floor_record();
  if (!record) return 0;
  if (!drop_chance(drop_percent(record, special, second), &data::dungeon_values_t::youriki_state)) return 0;
  return special ? 2 : 1;
}

bool implement_t::last_of_group(std::set<int32_t>& counted, unit::unit_t& unit) {
  if (!(unit.type & kBossBit)) return false;
  if (!(unit.initial_race && (unit.initial_race.flags(3) & kGroupedBoss))) return true;
  const int32_t group = unit.initial_race_id() / 10 * 10;
  if (counted.count(group)) return false;
  for (const auto& [id, other] : units) {
    if (!other || other.get() == &unit || (other->type & 0xFF) != 0) continue;
    if (other->initial_race_id() / 10 * 10 == group && other->hp() >= 1.0) return false;
  }
  counted.insert(group);
  return true;
}

}  // namespace plovik::battle
