#include "puppet/body/implement.h"

namespace plovik::puppet {

std::shared_ptr<implement_t::passive_t> implement_t::anime_part(const name_t& name, int32_t priority,
                                                                bool loop) {
  auto request = std::make_shared<passive_t>();
  request->name = name;
  request->priority = priority;
  request->loop = loop;
  request->random_start = loop;
  return request;
}

void implement_t::choose(bool /*restart*/) {}
bool implement_t::play_direct(const name_t& /*name*/, bool /*flag*/, double /*minimum*/) { return false; }
implement_t::anime_inf_t* implement_t::timeline(const name_t& /*name*/, bool /*loop*/) { return nullptr; }
double implement_t::motion_length(const name_t& /*name*/) { return 0; }
void implement_t::step_motion(double /*dt*/) {}
void implement_t::count_down_follow(double /*dt*/) {}
const motion_timing* implement_t::timing_of(const name_t& /*name*/) { return nullptr; }

}  // namespace plovik::puppet
