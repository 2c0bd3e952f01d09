// Lending a warp's jump to a token: the unit's figure stays at the warp's
// destination until every copy of the token is gone.
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/commands/waits.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "battle/interface/warp/executor.h"
#include "core/driver/driver.h"

namespace plovik::Interface {

auto screen_t::lend_token(unit_id_t unit, std::shared_ptr<warp_t> warp, std::shared_ptr<int> token)
    -> command_t {
  if (!warp) return std::make_shared<driver::dummy_t>();
  implement_t* body = &this->body();
  return make_command<actor_callback_t>(
      body, unit, [body, warp = std::move(warp), token = std::move(token)](actor_t& actor) {
        std::shared_ptr<warp_t::executor_t> executor = executor_for(*warp, actor);
        if (!executor || !body->second_queue) return;
        // The release drops the executor, which brings the figure back, on
        // the first live frame after the token has gone.
        driver::push(body->second_queue, make_command<wait_watch_t>(body, std::weak_ptr<int>(token)))
            ->push(make_command<callback_t>(body, [held = std::move(executor)]() mutable { held.reset(); }));
      });
}

}  // namespace plovik::Interface
