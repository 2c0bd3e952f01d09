#include "puppet/holder/model_holder.h"

#include <cmath>

#include "field/model.h"

namespace plovik::puppet {

model_t::model_t(const name_t& /*name*/, int32_t flag, bool quick_turn)
    : model_flag(flag), shown_yaw(std::nanf("")), turn_rate(quick_turn ? 10.0f : 5.0f) {}
model_t::~model_t() = default;

void model_t::retain_data(retained_t& /*list*/) {}
void model_t::snap() { shown_yaw = std::nanf(""); }
locater_t* model_t::locater(const name_t& /*name*/) { return nullptr; }
double model_t::variant_length(const name_t& name) { return anime_length(name); }
double model_t::anime_length(const name_t& /*name*/) { return 0; }
bool model_t::play(const name_t& /*name*/, bool /*random_start*/) { return false; }
bool model_t::play_at(const name_t& /*name*/, double /*time*/) { return false; }
bool model_t::play_times(const name_t& /*name*/, double /*start*/, int32_t /*count*/) { return false; }
void model_t::stop() {}
void model_t::advance(double /*dt*/) {}
void model_t::pose(const render::pass_t* /*view*/, const D3DXVECTOR3& /*position*/, const float /*scale*/[2],
                   float /*lean*/, D3DCOLOR /*colour*/) {}
void model_t::render(const render::pass_t& /*pass*/, int32_t /*alpha*/, const render_param_t* /*param*/) {}

}  // namespace plovik::puppet
