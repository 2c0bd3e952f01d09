/*
 * Turns floor-table rows into the floor in play, which is kept in script integers as a packed
 * word, a serial and a level. init_floor fixes the dungeon context first and then calls
 * enter_floor, which reads that context to choose the form the floor is played in. next_floor
 * later either rewrites the type in the stored word, so that one row can be played in several
 * forms in turn, or looks up a further row and passes it to enter_floor. A stored word of zero
 * counts as no floor in play.
 */
#include <algorithm>
#include <cstdio>

#include "battle/floor/floor_table.h"
#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/log_line.h"
#include "data/queries.h"
#include "data/random.h"
#include "data/script_variables.h"
#include "data/tables.h"

namespace plovik::battle::floor {

namespace {


// The dungeon mode a dungeon key stands for: the two special dungeons.
int32_t mode_of_key(int32_t key) {
  if (key >= 0x25100004 && key <= 0x25100006) return 1;
  return key == 0x25100007 ? 3 : 0;
}

// Two keys share rank 3; the 0 for other keys is raised to 1 by init_floor's clamp.
int32_t sublevel_of_key(int32_t key) {
  switch (key) {
    case 0x25100004:
      return 1;
    case 0x25100005:
      return 2;
    case 0x25100006:
    case 0x25100007:
      return 3;
    default:
      return 0;
  }
}

// The floor word: number in bits 0-15, type in 16-23, flags in 24-31.
struct floor_word_t {
  uint16_t number;
  uint8_t type;
  uint8_t flags;
  static floor_word_t of(int32_t word) {
    // Going through unsigned keeps the shifts free of sign extension: 0x04030005 splits into
    // number 5, type 3 (kBoss) and flags 4 (kNoRest).
    const auto w = static_cast<uint32_t>(word);
    return {static_cast<uint16_t>(w), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
  }
  int32_t word() const {
    return static_cast<int32_t>(number | static_cast<uint32_t>(type) << 16 |
                                static_cast<uint32_t>(flags) << 24);
  }
};

void set_floor_word(floor_word_t w) { data::set_ivalue(data::kFloorWord, w.word()); }

// The chance of a normal floor turning into a monster floor, on the run's engine.
bool monster_floor_chance() {
  data::dungeon_values_t& run = data::dungeon().touch();
  // The engine is rebuilt from the stored state and its new state written back, so successive
  // draws continue one sequence instead of repeating the same result.
  Xorshift::xorshift_t<32> engine{run.chance_state()};
  const bool hit = Xorshift::chance(config_double(64, 0.5), engine);
  run.chance_state() = engine.x;
  return hit;
}

}  // namespace

int32_t init_floor(int32_t serial, int32_t special, int32_t floor_data, bool flag) {
  int32_t mode = 0;
  if (special) {
    if (data::is_dungeon_key(serial))
      mode = mode_of_key(serial);
    else if (const data::floor_record_t found = data::find_floor_record(serial))
      mode = mode_of_key(found.second_key());
  }
  data::floor_context_t& context = data::floor_context();
  // Rank 1 is provisional for a special dungeon and is what remains if the serial has no record.
  context = {mode, mode != 0 ? 1 : 0, floor_data, flag};
  const data::floor_record_t record = data::find_floor_record(serial);
  if (!record) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%x", static_cast<uint32_t>(serial));
    data::log_line_t("battle\\btSystem", 5156, false) << "floor not found. " << hex;
    return 0;
  }
  if (mode != 0) {
    // The rank needs the record's dungeon key, and it must be in the context before enter_floor
    // tests it.
    const int32_t s = sublevel_of_key(record.second_key());
    context = {mode, std::max(std::min(s, 3), 1), floor_data, flag};
  }
  enter_floor(record);
  return record.second_key();
}

bool enter_floor(data::floor_record_t record) {
  floor_word_t w{record.number(), record.floor_type(), record.flags()};
  // A boss floor that allows a rest is played first as a rest floor.
  if (w.type == kBoss && !(w.flags & kNoRest)) {
    w.type = kRest;
    w.flags |= kPreBoss;
  }
  // The special dungeons have no rest floors.
  if (w.type == kRest && data::floor_context().maze_rank > 0) {
    w.type = kBoss;
    w.flags &= static_cast<uint8_t>(~kPreBoss);
  }
  data::set_ivalue(data::kFloorLevel, record.level());
  data::set_ivalue(data::kFloorSerial, record.serial());
  set_floor_word(w);
  // A row that is itself a monster floor leaves a pending force request standing.
  if (w.type != kMonster) data::set_ivalue(data::kForceMonsterFloor, 0);
  return true;
}

bool next_floor(bool keep_rest, bool allow_monster, bool to_event) {
  const int32_t serial = data::get_ivalue(data::kFloorSerial);
  const int32_t word = data::get_ivalue(data::kFloorWord);
  const int32_t jump = data::get_ivalue(data::kFloorJump);
  // The jump is used up by this call even when the floor just changes form or the call fails.
  data::set_ivalue(data::kFloorJump, 0);
  if (word == 0) return false;
  floor_word_t w = floor_word_t::of(word);
  const auto leave_as = [&w](uint8_t type) {
    w.type = type;
    set_floor_word(w);
    data::set_ivalue(data::kForceMonsterFloor, 0);
    return true;
  };
  if (to_event) {
    w.type = kEvent;
    set_floor_word(w);
    return true;
  }
  if (allow_monster && w.type == kBoss) {
    data::set_ivalue(data::kForceMonsterFloor, 0);
    return true;
  }
  // A force request short-circuits the chance, so no draw is taken and the run's engine state
  // stays put.
  if (allow_monster && w.type == kNormal &&
      (data::get_ivalue(data::kForceMonsterFloor) != 0 || monster_floor_chance())) {
    w.type = kMonster;
    set_floor_word(w);
    data::dungeon().touch().monster_floor_serial() = serial;
    return true;
  }
  // With keep_rest set, a rest floor skips this step and moves on to a further row instead of
  // becoming its boss floor.
  if (w.type == kRest && !keep_rest) {
    w.flags &= static_cast<uint8_t>(~kPreBoss);
    return leave_as(kBoss);
  }
  if (w.type == kEvent) return leave_as(kNormal);
  // The search finds the first row above start, so a jump to 500 searches from 499 and can land on
  // 500 itself. The unsigned subtraction wraps for the lowest integer instead of overflowing.
  const int32_t start = jump != 0 ? static_cast<int32_t>(static_cast<uint32_t>(jump) - 1u) : serial;
  data::table_t& table = data::get_table(data::table_id::floor);
  const uint8_t* next = table.upper_bound(start);
  if (!next || next == table.last()) return false;
  data::set_ivalue(data::kForceMonsterFloor, 0);
  return enter_floor(data::floor_record_t(next));
}

}  // namespace plovik::battle::floor
