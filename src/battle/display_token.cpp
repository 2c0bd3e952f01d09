/*
 * Makes a fresh node that lives until its last shared owner goes.
 */
#include "battle/display_token.h"

#include "core/driver/driver.h"

namespace plovik::battle {

std::shared_ptr<driver::node_t> new_display_token() { return std::make_shared<driver::node_t>(); }

}  // namespace plovik::battle
