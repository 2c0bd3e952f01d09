// Small objects the act orders share: gate nodes over queued commands,
// tokens, shared speech line lists and the group-0 battle texts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/orders/order_tree.h"
#include "plib/basic_string.h"

namespace plovik::driver {
class stopper_t;
}
namespace plovik::Interface {
struct speech_line_t;
}

namespace plovik::battle::act {

// A gate: once started, it holds what is chained after it until none of the
// watched nodes exists any more.
std::shared_ptr<driver::stopper_t> make_stopper(const node_ptr& watched);
std::shared_ptr<driver::stopper_t> make_stopper(const node_ptr& first, const node_ptr& second);

// Only a token's life matters: waits watch it, releases drop it.
std::shared_ptr<int32_t> make_token();

// The lines moved into one list that several commands may hold.
std::shared_ptr<const std::vector<Interface::speech_line_t>> share_lines(
    std::vector<Interface::speech_line_t>&& lines);

// The battle text of group 0 (the shared empty text when absent).
const string_t& battle_text(int32_t id);

}  // namespace plovik::battle::act
