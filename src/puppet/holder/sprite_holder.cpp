#include "puppet/holder/sprite_holder.h"

#include "framework/graphics/sprite/sprite.h"

namespace plovik::puppet {

sprite_t::sprite_t(const name_t& /*name*/, int32_t mode) { digit_mode = mode; }
sprite_t::~sprite_t() = default;

void sprite_t::retain_data(retained_t& /*list*/) {}
double sprite_t::variant_length(const name_t& /*name*/) { return 0; }
double sprite_t::anime_length(const name_t& /*name*/) { return 0; }
bool sprite_t::play(const name_t& /*name*/, bool /*random_start*/) { return false; }
bool sprite_t::play_at(const name_t& /*name*/, double /*time*/) { return false; }
bool sprite_t::play_times(const name_t& /*name*/, double /*start*/, int32_t /*count*/) { return false; }
void sprite_t::stop() {}
void sprite_t::advance(double /*dt*/) {}
void sprite_t::pose(const render::pass_t* /*view*/, const D3DXVECTOR3& /*position*/, const float /*scale*/[2],
                    float /*lean*/, D3DCOLOR /*colour*/) {}
void sprite_t::render(const render::pass_t& /*pass*/, int32_t /*alpha*/, const render_param_t* /*param*/) {}

}  // namespace plovik::puppet
