#include <memory>

#include "battle/interface/actor/actor.h"

namespace plovik::Interface {

void actor_t::set_floating(bool) {}
void actor_t::set_visible(bool, bool) {}
void actor_t::scale(float, double) {}
void actor_t::time_alpha(double, double, double, double) {}
void actor_t::update_scale() {}
std::shared_ptr<float> actor_t::add_scale_factor(float value) { return std::make_shared<float>(value); }
std::shared_ptr<double> actor_t::add_alpha_factor(double value) { return std::make_shared<double>(value); }

}  // namespace plovik::Interface
