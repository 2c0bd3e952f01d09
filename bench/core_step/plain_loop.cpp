/*
 * Each loop takes the nodes in vector order and calls through every pointer unchecked, so the
 * vectors must hold no null.
 */
#include "core_step/plain_loop.h"

namespace bench {

void advance_each(const std::vector<plovik::advancer::node_t*>& nodes,
                  const plovik::inputter::state_t& state) {
  for (plovik::advancer::node_t* node : nodes) node->advance(state);
}

void drive_each(const std::vector<plovik::driver::has_on_drive_t*>& nodes) {
  for (plovik::driver::has_on_drive_t* node : nodes) node->on_drive();
}

}  // namespace bench
