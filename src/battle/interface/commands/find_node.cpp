#include "battle/interface/commands/find_node.h"

namespace plovik::Interface {

bool is_actor_t::operator()(const driver::node_t&) const { return false; }
bool is_actors_t::operator()(const driver::node_t&) const { return false; }
is_actors_t actors_of(unit_id_t, unit_id_t, const std::vector<unit_id_t>&) { return {}; }

}  // namespace plovik::Interface
