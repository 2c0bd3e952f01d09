#include <string>
#include <utility>
#include <vector>

#include "battle/interface/actor/actor.h"

namespace plovik::Interface {

void actor_t::set_conditions(const std::vector<int32_t>&, const std::vector<std::pair<int32_t, float>>&) {}
void actor_t::footer_text(const std::string&) {}
void actor_t::footer_gauge(double, double, int32_t) {}
void actor_t::footer_gauge_or_text(const std::string&, double, double, int32_t) {}

}  // namespace plovik::Interface
