// The program-wide valet change counter: it advances whenever a valet unit is
// made or destroyed and whenever a valet's HP crosses 1 either way, so that
// caches built over the live valets (the player's maximum DP) know to rebuild.
#pragma once

#include <cstdint>

namespace plovik::battle::unit {

extern uint32_t valet_generation;

}  // namespace plovik::battle::unit
