// A plain-text listing of every unit of a battle: where it stands, its facing
// and HP, and what its decision log keeps between turns; for golden runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "battle/logic/ai/decision_log.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "data/dungeon.h"

namespace battle_state_dump {

// Appends one cell queue as "a,b,c" ("-" when empty).
inline void put_queue(std::string& out, const plovik::battle::logic::cell_queue_t& queue) {
  if (queue.empty()) {
    out += '-';
    return;
  }
  for (size_t i = 0; i < queue.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(queue[i]);
  }
}

// One line per unit, in id order: "unit <id> race=<hex> area=x0,y0-x1,y1
// dir=<d> hp=<hp or full>", then for a unit with an enemy's or valet's log
// " chase= wander= goal= flee= used= trail= exits=".
inline std::string dump_units(plovik::battle::system_t::implement_t& battle) {
  std::string out;
  char buffer[160];
  for (const auto& [id, unit] : battle.units) {
    if (!unit) continue;
    const auto& a = unit->area();
    std::snprintf(buffer, sizeof buffer,
                  "unit %u race=0x%x area=%d,%d-%d,%d dir=%d hp=", static_cast<unsigned>(id),
                  static_cast<unsigned>(unit->race_id()), a.x0, a.y0, a.x1, a.y1, unit->dir);
    out += buffer;
    // A unit at full HP may hold the largest double, which reads "full".
    const double hp = unit->hp();
    if (hp >= plovik::data::kFullHp) {
      out += "full";
    } else {
      std::snprintf(buffer, sizeof buffer, "%.3f", hp);
      out += buffer;
    }
    if (const plovik::battle::logic::ai_t* log = unit->ai_log.get()) {
      std::snprintf(buffer, sizeof buffer, " chase=%d wander=%d goal=%d flee=%d used=%d trail=", log->chase,
                    log->wander, log->goal, log->flee, log->used_skill);
      out += buffer;
      put_queue(out, log->trail);
      out += " exits=";
      put_queue(out, log->exits);
    }
    out += '\n';
  }
  return out;
}

}  // namespace battle_state_dump
