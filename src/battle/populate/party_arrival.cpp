// The party's units the rules bring onto a running floor. Both entries lean
// on the valet entry and the chain queries of the battle mode, so a valet
// brought by a rule enters exactly as one placed with the party.
#include "battle/populate/party_arrival.h"

#include "battle/unit/unit.h"

namespace plovik::battle {

placement_t unit_placement(data::unit_record_t record) {
  placement_t placement;
  placement.record = record.data();
  placement.size = record.create_value();
  placement.kind = record.type();
  return placement;
}

entry_t add_valet_unit(system_t::implement_t& battle, int32_t valet_id, bool behind,
                       const std::shared_ptr<driver::node_t>& token, const grid_point_t* near) {
  // An empty token gives an empty reference: nothing to wait for.
  const system_t::implement_t::after_t after = token;
  return battle.place_valet(valet_id, behind, after, near, {});
}

std::shared_ptr<unit::unit_t> tail_unit(system_t::implement_t& battle) { return battle.last_alive_member(); }

}  // namespace plovik::battle
