#include "battle/interface/screen/screen.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_options.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/commands/find_node.h"
#include "battle/interface/commands/waits.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "core/core.h"
#include "core/driver/driver.h"
#include "core/process/has_adv.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

namespace {

// An instant command that holds `value` until it runs and drops it then, so
// whatever only it kept goes at that moment of the chain.
template <class T>
interface_t::command_t release_command(implement_t* body, T value) {
  return make_command<callback_t>(body, [held = std::move(value)]() mutable { T().swap(held); });
}

// The join of `queue` after every queued command that `predicate` picks
// (none without a queue).
interface_t::command_t find_on(driver::container_t* queue, const driver::predicate_t& predicate) {
  return queue ? queue->join_matching_after_dummy(predicate) : interface_t::command_t();
}

}  // namespace

screen_t::screen_t(core::has_3d_t& layer, core::has_adv_t& adv, stratum::stratum_t& floor)
    : body_(pre_shared::make_pre_shared<implement_t>(layer, adv, floor, this)),
      body_ptr_(body_.get()),
      core_(body_->core),
      layer_(&layer),
      floor_(&floor),
      first_queue_(body_->first_queue.get()),
      second_queue_(body_->second_queue.get()) {
  install_interface(this);
}

screen_t::~screen_t() {
  // Another screen may have been installed since; that one stays.
  if (&interface() == this) install_interface(nullptr);
}

std::shared_ptr<driver::container_t> screen_t::driver_a() { return body_ptr_->first_queue; }
std::shared_ptr<driver::container_t> screen_t::driver_b() { return body_ptr_->second_queue; }

auto screen_t::tail_a() -> command_t {
  return first_queue_ ? first_queue_->join_all_after_dummy() : command_t();
}

auto screen_t::tail_b() -> command_t {
  return second_queue_ ? second_queue_->join_all_after_dummy() : command_t();
}

auto screen_t::first_queue_command(completion_t function) -> weak_node_t {
  // After the queue's tail: the function runs in its turn, once everything
  // queued now has ended, and the handle lives until then.
  const command_t tail = tail_a();
  if (!tail) return {};
  return driver::push(tail, make_command<callback_t>(body_ptr_, std::move(function)));
}

auto screen_t::find_actor_node(unit_id_t unit) -> command_t {
  return find_on(first_queue_, is_actor_t{unit});
}

auto screen_t::find_actors_node(const std::set<unit_id_t>& units) -> command_t {
  return find_on(first_queue_, is_actors_t{{units.begin(), units.end()}});
}

auto screen_t::find_actors_node(unit_id_t a, unit_id_t b, const std::vector<unit_id_t>& subjects)
    -> command_t {
  return find_on(first_queue_, actors_of(a, b, subjects));
}

auto screen_t::find_actors_node(unit_id_t a, unit_id_t b) -> command_t {
  return find_on(first_queue_, actors_of(a, b));
}

auto screen_t::find_actor_node_b(unit_id_t unit) -> command_t {
  return find_on(second_queue_, is_actor_t{unit});
}

auto screen_t::find_actors_node_b(const std::set<unit_id_t>& units) -> command_t {
  return find_on(second_queue_, is_actors_t{{units.begin(), units.end()}});
}

auto screen_t::wait_time(double seconds) -> command_t {
  return make_command<wait_time_t>(body_ptr_, seconds, wait_time_t::live);
}

auto screen_t::wait_watch(std::weak_ptr<void> watched) -> command_t {
  return make_command<wait_watch_t>(body_ptr_, std::move(watched));
}

auto screen_t::wait_odd(std::weak_ptr<void> watched) -> command_t {
  return make_command<odd_t>(body_ptr_, std::move(watched));
}

auto screen_t::wait_adv() -> command_t { return make_command<wait_adv_t>(body_ptr_); }

std::shared_ptr<void> screen_t::wait_drive(const completion_t& function) {
  // The core keeps it (and stays busy for it) until it ends itself, whoever
  // keeps the handle.
  return wait_drive_t::make(body_ptr_, function);
}

auto screen_t::callback(completion_t function) -> command_t {
  return make_command<callback_t>(body_ptr_, std::move(function));
}

auto screen_t::callback(std::shared_ptr<void> held) -> command_t {
  return release_command(body_ptr_, std::move(held));
}

// The battle marks the start of the player's turn and a step into a passage
// with these; they only hold their place in the queues.
auto screen_t::turn_start() -> command_t { return callback(completion_t{}); }

auto screen_t::cell_command(cell_t) -> command_t { return callback(completion_t{}); }

auto screen_t::named_callback(const std::string& name, completion_t function) -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(body, [body, name, function = std::move(function)]() mutable {
    // The request runs `name` of the script that is running when it starts,
    // with the completion first and nothing after.
    body->adv->queue(
        core::script_call_t{basic_string_t<char>(), basic_string_t<char>(name), std::move(function), {}});
  });
}

auto screen_t::clear_pending() -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(body, [body] { body->follow.focus.reset(); });
}

auto screen_t::clear_busy_times() -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(body, [body] { body->clear_busy_times(); });
}

auto screen_t::block_skip(std::shared_ptr<void> object) -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(body, [body, watched = std::weak_ptr<void>(object)] {
    if (battle::option_on(battle::battle_options().skip_enabled)) return;
    if (body->core) body->core->maker->push_skip_blocker(watched);
  });
}

auto screen_t::discard(const std::vector<std::shared_ptr<void>>& nodes) -> command_t {
  return release_command(body_ptr_, nodes);
}

auto screen_t::discard(std::vector<std::shared_ptr<void>>&& nodes) -> command_t {
  return release_command(body_ptr_, std::move(nodes));
}

auto screen_t::discard(std::vector<command_t>&& nodes) -> command_t {
  return release_command(body_ptr_, std::move(nodes));
}

auto screen_t::play_se(const std::string& name, float volume) -> command_t {
  implement_t* body = body_ptr_;
  return make_command<callback_t>(body, [body, name, volume] {
    if (body->play_sound) body->play_sound(name.c_str(), volume);
  });
}

}  // namespace plovik::Interface
