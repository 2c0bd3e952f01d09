// The pending visibility record of a turn step (figures to hide, display
// objects to drop, units to mark) and its flushes into toppable orders.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/marker_orders.h"

namespace plovik::battle::act {

// What the screen is known to show of the unit markers, shared by the steps.
struct marker_state_t {
  int32_t blind = 0;  // the value last sent to the marker-blind switch
  unit_set_t shown;
};

struct pending_visibility_t {
  objects_t discards;
  unit_set_t marked;
  uint8_t dirty = 0;  // send the marker set even when it looks unchanged
  // Null: the screen is taken to show no markers and no blind.
  marker_state_t* state = nullptr;
  uint8_t chain = 0;  // the act form's marker suborder comes at timing 3
  std::vector<token_entry_t> hides;
};

// Whether the marker set must be sent: an empty set clears what the screen
// shows, `force` or a set other than the shown one makes it due; clears
// `dirty`. The caller sends `marked` when due and then empties it.
bool markers_due(pending_visibility_t& record, marker_state_t& state, bool force);

// The step flush. `chain` attaches the orders with the chain flag, else with
// sync (the discards always chain); a blind value other than the last sent
// switches the markers (1 on, others off; 0 is stored without an order);
// `force` sends a non-empty marker set even when unchanged. Leaves the
// hides, discards and marks empty.
void flush_visibility(pending_visibility_t& record, unit_id target, bool chain, int32_t blind, bool force,
                      order_list_t& out);
void flush_visibility(pending_visibility_t& record, const unit_ids_t& targets, bool chain, int32_t blind,
                      bool force, order_list_t& out);
// The end flush: `chain` gives the hides neither flag and the discards the
// chain flag, else both sync; the blind is reset without an order.
void flush_visibility_end(pending_visibility_t& record, unit_id target, bool chain, order_list_t& out);

}  // namespace plovik::battle::act
