// The saved form of a unit's decision logs: the "pc" and "ai" arrays among
// the keys of the unit's saved battle data, and the element readers they use.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/ai/decision_log.h"

class pdlValue;
class pdlWriter;

namespace plovik::battle::logic {

// The keys of a unit's saved battle data. Not the game document's sections.
inline constexpr char kSavedPlayerLogKey[] = "pc";
inline constexpr char kSavedNpcLogKey[] = "ai";

// A unit's three logs; only the one matching the unit's class is ever filled.
struct decision_logs_t {
  std::shared_ptr<log_t> plain;
  std::shared_ptr<ai_t> ai;
  std::shared_ptr<pc_t> pc;
};

// Element readers over a saved array: each takes the element at the cursor,
// moving it on by one when one is left, and answers the default when the
// array is exhausted, the element is null or a container, or the conversion
// fails.
int32_t pdl_next_int(const pdlValue*& cursor, const pdlValue* end, int32_t fallback);
uint32_t pdl_next_integer(const pdlValue*& cursor, const pdlValue* end, uint32_t fallback);
bool pdl_next_bool(const pdlValue*& cursor, const pdlValue* end, bool fallback);

// Writes "pc" when there is a player's log and "ai" when there is an npc's;
// a plain log is never saved.
void save_decision_logs(pdlWriter& out, const pc_t* pc, const ai_t* ai);

// Seconds of a monotonic clock.
using restore_clock_t = double (*)();

// The clock restores read when none is given: null, the process's monotonic
// clock. Tests that store a restored floor and compare bytes install one
// that advances nothing.
void set_decision_log_clock(restore_clock_t clock);

// The logs kept under "pc" and "ai" of a saved unit (an object); a missing
// key or a value that is no array leaves that log empty. Damaged elements
// keep their fields' initial values and are reported in one log line per
// array. The restored npc log's streams are advanced by draws that depend on
// the clock's reading (the installed clock when none is given).
decision_logs_t load_decision_logs(const pdlValue& saved, restore_clock_t clock = nullptr);

}  // namespace plovik::battle::logic
