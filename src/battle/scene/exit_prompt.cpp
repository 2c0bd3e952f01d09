// Exits: the prompt a trap of class 2 to 4 opens (a yes/no query), taking the
// exit (the floor's result, the controller's end) and the controller's
// yes/no query itself.
#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/event_collector.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_unit.h"
#include "core/driver/driver.h"
#include "core/input/focus_stack.h"
#include "data/battle/btText.h"
#include "data/game_state.h"
#include "data/script_variables.h"

namespace plovik::battle {
namespace exit_prompt_local {

using prompt_node_t = std::shared_ptr<driver::node_t>;

// Exit kinds a trap carries as its code.
constexpr int32_t kExitExit = static_cast<int32_t>(0x80000003u);
constexpr int32_t kExitRetreat = static_cast<int32_t>(0x80000007u);
constexpr int32_t kExitRescue = static_cast<int32_t>(0x80000008u);

// The result kind of a floor left through an exit.
constexpr int32_t kMoveOn = 4;
constexpr int32_t kTakeExitMotion = 7;
constexpr double kEndedWatchWait = 0.5;

// Group-0 texts of the prompts and group-2 messages added when one opens.
struct prompt_texts_t {
  int32_t title;
  int32_t body;
  int32_t message;
};
constexpr prompt_texts_t kRescueTexts{38, 39, 215};
constexpr prompt_texts_t kExitTexts{36, 37, 176};
constexpr prompt_texts_t kOtherTexts{34, 35, 175};
constexpr int32_t kFallbackBody = 15;
constexpr int32_t kShownTitle = 42;
constexpr int32_t kShownBody = 43;

constexpr int32_t kPromptClassExit = 2;
constexpr int32_t kClassForcesMonsters = 4;

// The kind picks a whole set at once: 0x80000008 gives title 38, body 39 and message 215, while a
// kind not named here falls through to 34, 35 and 175.
prompt_texts_t texts_of(int32_t exit_kind) {
  if (exit_kind == kExitRescue) return kRescueTexts;
  if (exit_kind == kExitExit || exit_kind == kExitRetreat) return kExitTexts;
  return kOtherTexts;
}

std::string group0(int32_t id) { return text(0, id).to_std_string(); }

// Whether a weak handle was never given anything (as against one that expired).
template <class T>
bool never_set(const std::weak_ptr<T>& handle) {
  // Two weak handles that neither order before the other share an owner, or both have none. An
  // expired handle still has its control block and so differs from the empty one, which expired()
  // alone could not show.
  const std::weak_ptr<T> empty;
  return !handle.owner_before(empty) && !empty.owner_before(handle);
}

}  // namespace exit_prompt_local
using namespace exit_prompt_local;

void main_t::play_sound(const char* name) { driver::push(screen->driver_b(), screen->play_se(name, 1)); }

// Class 2 opens a plain query and leaves without the motion; the other classes go through
// open_choice and leave with it. An empty return means no view could be made modal and the exit
// has already been taken, not that the player refused.
std::weak_ptr<void> main_t::exit_prompt(unit::ltrap_t& trap, unit::player_unit_t& player,
                                        event_collector_t& messages, const node_ptr& node) {
  // A trap without a record counts as class 0 and so takes the open_choice branch below.
  const int32_t trap_class = trap.race ? trap.race.weapon_mask_or_price() : 0;
  const int32_t exit_kind = trap.no;
  // Written before the question is answered, so a refusal does not undo it. Each class other than
  // 4 writes 0, which clears a 1 left by an earlier prompt.
  data::set_ivalue(data::kForceMonsterFloor, trap_class == kClassForcesMonsters ? 1 : 0);
  std::weak_ptr<void> view;
  bool with_motion = false;
  if (trap_class == kPromptClassExit) {
    const prompt_texts_t ids = texts_of(exit_kind);
    std::string body = group0(ids.body);
    if (body.empty()) body = group0(kFallbackBody);
    view = screen->open_query(system, group0(ids.title), body,
                              [this, weak = self, unset = never_set(self), exit_kind](bool yes) {
                                // A controller whose own handle was never set would look expired
                                // too, so `unset` lets its answer through. Otherwise an expired
                                // handle means `this` must not be touched.
                                if (!yes || (!unset && weak.expired())) return;
                                take_exit(screen->driver_b(), false, exit_kind);
                              },
                              1);
    if (!view.expired()) messages.add(ids.message);
  } else {
    with_motion = true;
    const std::string title = format_text(text(0, kShownTitle), "s", trap.name().c_str()).to_std_string();
    // The screen pointer and the player's id are copied out so that the companion below captures
    // neither the controller nor the player.
    Interface::interface_t* view_screen = screen;
    const Interface::unit_id_t player_id = player.id();
    view = open_choice(
        node, title, group0(kShownBody),
        [this, exit_kind](const std::shared_ptr<driver::container_t>& queue) { take_exit(queue, true, exit_kind); },
        [view_screen, player_id](const prompt_node_t& after, const std::weak_ptr<void>& watched) {
          driver::push(after, view_screen->motion(player_id, kTakeExitMotion, watched, {}));
          // What is watched may already be gone when the companion runs; a fixed half second then
          // stands in for the watch.
          prompt_node_t wait = watched.expired() ? view_screen->wait_time(kEndedWatchWait)
                                            : view_screen->wait_watch(watched);
          const prompt_node_t tail = view_screen->tail_b();
          // The wait goes behind whatever the second queue currently ends with, or starts on the
          // queue itself when it has no tail.
          wait = tail ? driver::push(tail, std::move(wait)) : driver::push(view_screen->driver_b(), std::move(wait));
          driver::push(wait, view_screen->callback(Interface::interface_t::completion_t{}));
        });
  }
  if (push_modal_with_se(view)) return view;
  take_exit(node, with_motion, exit_kind);
  return {};
}

// Opens the box and runs `companion` beside it, with the box as the thing to watch. `action`
// receives the second queue once an answer arrives. If the box cannot be opened, the expired
// handle is returned with no sound, focus or companion, and exit_prompt falls back to leaving
// directly.
std::weak_ptr<void> main_t::open_choice(const node_ptr& node, const std::string& title, const std::string& body,
                                        choice_action_t action, choice_companion_t companion) {
  // The answer and the queued action may come after the controller ended.
  auto alive = [weak = self, unset = never_set(self)] { return unset || !weak.expired(); };
  auto answer = [this, alive, action, companion](bool yes) {
    if (!alive()) return;
    const std::shared_ptr<driver::container_t> queue = screen->driver_b();
    if (yes) {
      // The command runs later than the answer, so it tests `alive` again before the action uses
      // the controller. It also holds the queue by shared pointer, which keeps it valid until
      // then.
      const Interface::interface_t::weak_node_t command = screen->first_queue_command([alive, action, queue] {
        if (alive()) action(queue);
      });
      if (!command.expired()) {
        // The companion runs a second time here, now watching the queued command instead of the
        // box that was just answered.
        if (companion) companion(screen->tail_b(), command);
        push_modal_with_se(command);
        return;
      }
    }
    // Reached by a no, and by a yes whose command could not be queued; the action then runs at
    // once.
    action(queue);
  };
  const std::weak_ptr<void> box = screen->open_query(system, title, body, std::move(answer), 1);
  if (box.expired()) return box;
  play_sound("se001");
  input::focus_stack().push(box);
  if (companion) companion(node, box);
  return box;
}

// Queues the leaving motion if asked, records the result and ends the controller. A missing player
// skips just the motion; an empty `after` puts it on the second queue.
void main_t::take_exit(const std::shared_ptr<driver::has_push_t>& after, bool with_motion, int32_t exit_kind) {
  if (with_motion) {
    const auto player = system->player();
    if (player) {
      // The motion is requested until the chain's end lets go of the token.
      auto token = std::make_shared<int>(0);
      prompt_node_t motion = screen->motion(player->id(), kTakeExitMotion, token, {});
      prompt_node_t chain = after ? driver::push(after, std::move(motion)) : driver::push(screen->driver_b(), std::move(motion));
      driver::push(chain, screen->callback(std::static_pointer_cast<void>(std::move(token))));
    }
  }
  // A result of -1 means none is recorded yet. One that is already there is kept, so this exit's
  // kind is dropped, but the controller ends all the same.
  if (data::result().result == -1) {
    data::battle_result_t& result = data::result_section().for_write();
    result.result = kMoveOn;
    result.value = exit_kind;
  }
  suicide();
}

}  // namespace plovik::battle
