#include "puppet/holder/articulated_holder.h"

#include "field/articulated/articulated.h"

namespace plovik::puppet {

articulated_t::articulated_t(const name_t& /*name*/, int32_t mode) { digit_mode = mode; }
articulated_t::~articulated_t() = default;

void articulated_t::retain_data(retained_t& /*list*/) {}
double articulated_t::variant_length(const name_t& /*name*/) { return 0; }
double articulated_t::anime_length(const name_t& /*name*/) { return 0; }
bool articulated_t::play(const name_t& /*name*/, bool /*random_start*/) { return false; }
bool articulated_t::play_at(const name_t& /*name*/, double /*time*/) { return false; }
bool articulated_t::play_times(const name_t& /*name*/, double /*start*/, int32_t /*count*/) { return false; }
void articulated_t::stop() {}
void articulated_t::advance(double /*dt*/) {}
void articulated_t::pose(const render::pass_t* /*view*/, const D3DXVECTOR3& /*position*/,
                         const float /*scale*/[2], float /*lean*/, D3DCOLOR /*colour*/) {}
void articulated_t::render(const render::pass_t& /*pass*/, int32_t /*alpha*/,
                           const render_param_t* /*param*/) {}

}  // namespace plovik::puppet
