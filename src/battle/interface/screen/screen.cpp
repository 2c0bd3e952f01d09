#include "battle/interface/screen/screen.h"

#include "battle/interface/screen/implement.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

screen_t::screen_t(core::has_3d_t& layer, core::has_adv_t& adv, stratum::stratum_t& floor)
    : body_(pre_shared::make_pre_shared<implement_t>(layer, adv, floor, this)),
      body_ptr_(body_.get()),
      core_(body_->core),
      layer_(&layer),
      floor_(&floor),
      first_queue_(nullptr),
      second_queue_(nullptr) {}

screen_t::~screen_t() = default;

std::shared_ptr<driver::container_t> screen_t::driver_a() { return {}; }
std::shared_ptr<driver::container_t> screen_t::driver_b() { return {}; }
auto screen_t::tail_a() -> command_t { return {}; }
auto screen_t::tail_b() -> command_t { return {}; }
auto screen_t::first_queue_command(completion_t) -> weak_node_t { return {}; }
auto screen_t::find_actor_node(unit_id_t) -> command_t { return {}; }
auto screen_t::find_actors_node(const std::set<unit_id_t>&) -> command_t { return {}; }
auto screen_t::find_actors_node(unit_id_t, unit_id_t, const std::vector<unit_id_t>&) -> command_t { return {}; }
auto screen_t::find_actors_node(unit_id_t, unit_id_t) -> command_t { return {}; }
auto screen_t::find_actor_node_b(unit_id_t) -> command_t { return {}; }
auto screen_t::find_actors_node_b(const std::set<unit_id_t>&) -> command_t { return {}; }
auto screen_t::wait_time(double) -> command_t { return {}; }
auto screen_t::wait_watch(std::weak_ptr<void>) -> command_t { return {}; }
auto screen_t::wait_odd(std::weak_ptr<void>) -> command_t { return {}; }
auto screen_t::wait_adv() -> command_t { return {}; }
std::shared_ptr<void> screen_t::wait_drive(const completion_t&) { return {}; }
auto screen_t::callback(completion_t) -> command_t { return {}; }
auto screen_t::callback(std::shared_ptr<void>) -> command_t { return {}; }
auto screen_t::named_callback(const std::string&, completion_t) -> command_t { return {}; }
auto screen_t::clear_pending() -> command_t { return {}; }
auto screen_t::set_scope_actor(unit_id_t) -> command_t { return {}; }
auto screen_t::follow_actor(unit_id_t) -> command_t { return {}; }
auto screen_t::clear_busy_times() -> command_t { return {}; }
auto screen_t::block_skip(std::shared_ptr<void>) -> command_t { return {}; }
auto screen_t::discard(const std::vector<std::shared_ptr<void>>&) -> command_t { return {}; }
auto screen_t::discard(std::vector<std::shared_ptr<void>>&&) -> command_t { return {}; }
auto screen_t::discard(std::vector<command_t>&&) -> command_t { return {}; }
auto screen_t::play_se(const std::string&, float) -> command_t { return {}; }

}  // namespace plovik::Interface
