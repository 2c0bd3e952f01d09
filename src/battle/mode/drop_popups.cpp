// The kotodama and youkon signs over the player, with their log lines a
// moment later on the second queue.
#include <cstdint>
#include <memory>
#include <string>

#include "battle/battle_screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "core/driver/driver.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"

namespace plovik::battle {
namespace drop_popups_local {

constexpr int32_t kKotodamaMessage = 260;
constexpr int32_t kOneYoukonMessage = 261;
constexpr int32_t kYoukonMessage = 262;
constexpr double kLogDelay = 0.25;

// Chains the line to the wait's own node instead of the queue, so it follows the pause. The text
// is built at the call, before the pause has run.
void log_after_pause(Interface::interface_t& screen, const message_t& message) {
  const std::shared_ptr<driver::node_t> pause = driver::push(screen.driver_b(), screen.wait_time(kLogDelay));
  driver::push(pause, screen.log(to_string_t(message.str()).to_std_string()));
}

}  // namespace drop_popups_local
using namespace drop_popups_local;

void system_t::implement_t::popup_kotodama(int32_t item_id, bool message) {
  const unit_ptr shown_over = player();
  if (!shown_over) return;
  driver::push(screen->driver_b(), screen->pop_kotodama(item_id, shown_over->area()));
  // Id 0 still raises the sign, but there is no item to name in the text, so no line is logged.
  if (message && item_id != 0) log_after_pause(*screen, message_t(kKotodamaMessage, 0).replace_name(item_id));
}

int32_t system_t::implement_t::popup_youkon(int32_t amount, bool message) {
  const unit_ptr shown_over = player();
  if (!shown_over) return 0;
  driver::push(screen->driver_b(), screen->pop_youkon(amount, shown_over->area()));
  if (message && amount > 0) {
    // The text for a single youkon takes no number, while 2 or more is filled into the other one.
    // Zero or less shows the sign alone.
    if (amount == 1)
      log_after_pause(*screen, message_t(kOneYoukonMessage, 0));
    else
      log_after_pause(*screen, message_t(kYoukonMessage, 0).replace_num(amount));
  }
  // The amount comes back even when nothing was logged; without a player the result is 0.
  return amount;
}

}  // namespace plovik::battle
