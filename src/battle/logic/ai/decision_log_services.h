// The rules-table entries answered by the units' decision logs.
#pragma once

#include <memory>

namespace plovik::battle {
struct rules_table_t;
}  // namespace plovik::battle
namespace plovik::battle::unit {
class unit_t;
}  // namespace plovik::battle::unit

namespace plovik::battle::logic {

// A new log of the unit's kind: a player's, an npc's (made from the unit), or a plain one.
std::shared_ptr<void> make_decision_log(unit::unit_t& unit);

// Fills the entries: the logs' save and restore, their creation, the
// player's extra-action byte, the state value, the boss's engine shuffle and
// the mutation draws.
void register_decision_log_services(rules_table_t& rules);

}  // namespace plovik::battle::logic
