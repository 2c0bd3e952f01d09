// Motions asked of a unit's figure: a motion of the motion table requested
// while the caller's watched object lives, a motion played directly and held
// to a minimum time, the end of such a hold, and the hungry motion.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/general/holders.h"
#include "plib/pre_shared.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "puppet/motion/anime.h"

namespace plovik::Interface {

namespace {

// The caller's keep object becomes the figure's only motion part; what the
// earlier parts held goes now.
void keep_part(actor_t& actor, const std::shared_ptr<void>& keep) {
  actor.motion_parts.clear();
  if (keep) actor.motion_parts.push_back(keep);
}

// The request stays in the figure's queue for as long as `watched` lives.
void request_while(implement_t& screen, actor_t& actor, const std::string& name, int32_t index,
                   const std::weak_ptr<void>& watched) {
  if (!actor.puppet || name.empty() || watched.expired() || !screen.core) return;
  std::shared_ptr<puppet::passive_t> request = actor.puppet->anime_part(puppet::name_t(name), index, false);
  if (!request) return;
  const auto holder = pre_shared::make_pre_shared<general::watcher_1_t>(*screen.core, watched);
  holder->held.push_back(std::move(request));
}

}  // namespace

auto screen_t::motion(unit_id_t id, int32_t index, std::weak_ptr<void> watched, std::shared_ptr<void> keep)
    -> command_t {
  implement_t* body = body_ptr_;
  // The name is taken now: the command plays what the table said when asked.
  return make_command<actor_callback_t>(
      body, id,
      [body, name = Interface::motion_name(index), index, watched = std::move(watched),
       keep = std::move(keep)](actor_t& actor) {
        // Requested before the old parts go, so the figure never falls back
        // to an idle motion in between.
        request_while(*body, actor, name, index, watched);
        keep_part(actor, keep);
      });
}

auto screen_t::play_motion(unit_id_t id, const std::string& name, bool flag, std::shared_ptr<void> keep,
                           double seconds) -> command_t {
  return make_command<actor_callback_t>(
      body_ptr_, id, [name, flag, keep = std::move(keep), seconds](actor_t& actor) {
        // A motion the figure cannot play leaves the queue's choice running.
        if (!name.empty() && actor.puppet)
          actor.puppet->body->play_direct(puppet::name_t(name), flag, seconds);
        keep_part(actor, keep);
      });
}

auto screen_t::play_damage(unit_id_t id, std::shared_ptr<void> keep, double seconds) -> command_t {
  return play_motion(id, Interface::motion_name(7), false, std::move(keep), seconds);
}

auto screen_t::unlock_motion(unit_id_t id) -> command_t {
  return make_command<actor_callback_t>(body_ptr_, id, [](actor_t& actor) {
    puppet::implement_t* body = actor.puppet ? actor.puppet->body : nullptr;
    if (!body) return;
    const puppet::running_t* running = body->motion.running.get();
    // Only a play that is merely being held to its minimum time, or that
    // loops its last segment for ever, gives way to the queue early.
    if (running && running->locked && running->passed()) body->choose(false);
  });
}

void implement_t::set_hungry(unit_id_t unit, bool on) {
  if (const std::shared_ptr<actor_t> actor = find_actor(unit)) actor->hungry(on);
}

}  // namespace plovik::Interface
