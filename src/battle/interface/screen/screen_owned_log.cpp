// The log line an action writes at one of its moments: held on the log while
// its owner lives, and left out when the action's skip flag is set by then.
#include <memory>
#include <string>
#include <utility>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"

namespace plovik::Interface {

auto screen_t::log_unless(const std::string& text, std::weak_ptr<void> owner, std::shared_ptr<bool> skip)
    -> command_t {
  // A command whose cockpit has gone with its screen does nothing.
  return make_command<callback_t>(&body(), [cockpit = std::weak_ptr<cockpit_t>(body().cockpit), text,
                                            owner = std::move(owner), skip = std::move(skip)] {
    if (skip && *skip) return;
    if (const std::shared_ptr<cockpit_t> shown = cockpit.lock()) shown->add_log_line(text, owner);
  });
}

}  // namespace plovik::Interface
