// Temporary bodies: each section goes when its part lands.
#include "battle/mode/battle_mode.h"

namespace plovik::battle {


// ---- events ----
bool system_t::implement_t::youkon_event() { return false; }
bool system_t::implement_t::kotodama_event() { return false; }

// ---- save ----

}  // namespace plovik::battle

#include "battle/battle_screen.h"

namespace plovik::Interface {
// ---- save ----
}  // namespace plovik::Interface
