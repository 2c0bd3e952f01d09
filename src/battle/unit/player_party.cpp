#include "battle/unit/player_party.h"

// INTERIM until the registry lands (not to be committed)
namespace plovik::battle::unit {
std::shared_ptr<unit_t> first_party_valet(battle_t&, bool) { return nullptr; }
std::vector<std::shared_ptr<unit_t>> alive_party_valets(battle_t&) { return {}; }
}  // namespace plovik::battle::unit
