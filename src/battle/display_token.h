// The display tokens the battle rules make for the screen: a figure stays
// hidden while its token lives, and a discard order gives the token back.
#pragma once

#include <memory>

namespace plovik::driver {
class node_t;
}

namespace plovik::battle {

// A bare command node that stands for nothing but its own life.
std::shared_ptr<driver::node_t> new_display_token();

}  // namespace plovik::battle
