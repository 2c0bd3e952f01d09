// The follow update over the program's followers list, in its order-list and
// act-action forms.
#pragma once

#include "battle/logic/orders/order_tree.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

// For every follower that still exists and follows: its follow state is
// prepared and the forced follow check runs; found (1) runs the follow-found
// handling, lost (2) the follow-lost handling. Entries whose unit has gone
// are erased from the list.
void update_followers(act::order_list_t& out);
// The act form; lost pushes a timing-3 discard of the unit's follow token,
// empties the token and clears `follow_found` in its decision log.
void update_followers(act::action_t& action);

}  // namespace plovik::battle::logic
