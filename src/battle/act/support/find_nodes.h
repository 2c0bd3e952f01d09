// The join nodes of an action's units: the user, a second unit and every
// subject, on either command queue.
#pragma once

#include "battle/logic/orders/order_tree.h"
#include "battle/logic/orders/records.h"

namespace plovik::battle::act {

// Ends once every command queued on queue 1 (the _b form: queue 2) for the
// non-zero ones of `unit` and `other` and for every subject has gone.
node_ptr find_actors_node(Interface::interface_t& screen, unit_id unit, unit_id other,
                          const subjects_t& subjects);
node_ptr find_actors_node_b(Interface::interface_t& screen, unit_id unit, unit_id other,
                            const subjects_t& subjects);

}  // namespace plovik::battle::act
