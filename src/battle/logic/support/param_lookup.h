// Numbers from a skill's parameter document whose members may be tables
// indexed by the situation: the player's distance, the subject's side's
// unit count, the floor's warp traps and those of them that show.
#pragma once

#include <cstddef>

#include "battle/unit/unit_fwd.h"
#include "plib/pdl.h"

namespace plovik::battle::logic {

// The member's number: a number member gives itself whatever the index; an
// array member gives its element at `index`; a missing member, an index past
// the end, an element that is no number or any other value gives `fallback`.
double param_at(const pdlValue& document, const char* name, double fallback, size_t index);

// Indexed by the grid distance from the player unit to the subject (0
// without a player unit).
double param_by_distance(const pdlValue& document, const char* name, double fallback, unit::unit_t& subject);
// Indexed by the living units of the subject's side: the player's side for a
// subject with ally_flags, the opponents for one with foe_flags, else 0.
double param_by_side_count(const pdlValue& document, const char* name, double fallback,
                           unit::unit_t& subject);
// Indexed by the trap floor objects whose record type is 4.
double param_by_traps(const pdlValue& document, const char* name, double fallback, unit::unit_t& subject);
// Indexed by those traps whose hidden flag is clear.
double param_by_clear_traps(const pdlValue& document, const char* name, double fallback,
                            unit::unit_t& subject);

// The member's number by the looser rule of the usage data: an array member
// gives its element at `index`, or the first number after it, or, with
// `index` past the end, its last element when that is a number.
double param_at_or_next(const pdlValue& document, const char* name, double fallback, size_t index);

// The counts the lookups index by: the living units of the subject's side,
// and the warp traps of its floor (with `shown_only`, those not hidden).
size_t living_side_count(unit::unit_t& subject);
size_t warp_trap_count(unit::unit_t& subject, bool shown_only);

}  // namespace plovik::battle::logic
