/*
 * Makes the small shared objects that gates, waits and speech commands pass around, and looks up
 * battle texts in group 0.
 */
#include "battle/act/support/makers.h"

#include <utility>

#include "battle/battle_screen.h"
#include "core/driver/driver.h"
#include "data/battle/btText.h"

namespace plovik::battle::act {

std::shared_ptr<driver::stopper_t> make_stopper(const node_ptr& watched) {
  auto stopper = std::make_shared<driver::stopper_t>();
  stopper->waits.push_back(watched);
  return stopper;
}

std::shared_ptr<driver::stopper_t> make_stopper(const node_ptr& first, const node_ptr& second) {
  auto stopper = std::make_shared<driver::stopper_t>();
  stopper->waits.push_back(first);
  stopper->waits.push_back(second);
  return stopper;
}

// Each call allocates a separate token, so dropping one leaves waits on the others untouched.
std::shared_ptr<int32_t> make_token() { return std::make_shared<int32_t>(0); }

std::shared_ptr<const std::vector<Interface::speech_line_t>> share_lines(
    std::vector<Interface::speech_line_t>&& lines) {
  // The list takes over the caller's lines without copying them, and the const return type keeps
  // its holders from changing what others read.
  return std::make_shared<std::vector<Interface::speech_line_t>>(std::move(lines));
}

const string_t& battle_text(int32_t id) { return battle::text(0, id); }

}  // namespace plovik::battle::act
