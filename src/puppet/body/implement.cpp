/*
 * Gives the body members that do no work: nothing is registered, advanced, posed, drawn or
 * shadowed. The constructors record only the core, the kind and the base scale, so layer, table,
 * entry and holder keep their null defaults. Factor requests still hand back usable handles, but
 * the body does not list them, and the combined colour, brightness and fade stay at their initial
 * values.
 */
#include "puppet/body/implement.h"

#include "core/core.h"

namespace plovik::puppet {

implement_t::implement_t(core::core_t* c, int32_t k, const name_t& /*name*/, float scale, bool /*quick_turn*/)
    : core(c), kind(k), base_scale(scale) {}

// The kind is fixed to 'E', as an effect has no kind letter of its own to pass; its id and
// parameters are dropped.
implement_t::implement_t(core::core_t* c, int32_t /*effect_id*/, int32_t /*param0*/, float scale,
                         int32_t /*param1*/, float /*real_param*/)
    : core(c), kind('E'), base_scale(scale) {}

implement_t::~implement_t() = default;

void implement_t::attach() {}
void implement_t::advance(const inputter::state_t& /*state*/) {}
void implement_t::prerender(const graphic::device_snapshot_t& /*snapshot*/) {}
void implement_t::render(const render::pass_t& /*pass*/) {}
// False leaves the three references unwritten, so a caller must use its own placement.
bool implement_t::override_placement(D3DXVECTOR3& /*position*/, float& /*width*/, float& /*height*/) const {
  return false;
}
void implement_t::pose(const render::pass_t* /*view*/) {}
void implement_t::evaluate_factors() {}
void implement_t::refresh_depth_bias() {}
void implement_t::set_scale_alpha(float /*base_bias*/, float /*glow_lift*/) {}

// The handle is never null, so a caller may write through it or drop it as usual; neither changes
// the body's fade.
std::shared_ptr<double> implement_t::add_factor(double value) { return std::make_shared<double>(value); }
std::shared_ptr<float> implement_t::add_bias_factor(float value) { return std::make_shared<float>(value); }
std::shared_ptr<implement_t::colour_factor_t> implement_t::add_colour_factor(const colour_factor_t& value) {
  return std::make_shared<colour_factor_t>(value);
}
std::shared_ptr<float> implement_t::add_brightness_factor(float value) {
  return std::make_shared<float>(value);
}
// An empty list, even right after add_colour_factor(), because no request is recorded.
std::vector<std::shared_ptr<implement_t::colour_factor_t>> implement_t::colour_factor_handles() const {
  return {};
}
std::vector<std::shared_ptr<float>> implement_t::brightness_factor_handles() const { return {}; }
std::vector<std::shared_ptr<double>> implement_t::fade_factor_handles() const { return {}; }
void implement_t::copy_colour_factors(const std::vector<std::shared_ptr<colour_factor_t>>& /*handles*/) {}
void implement_t::copy_brightness_factors(const std::vector<std::shared_ptr<float>>& /*handles*/) {}
void implement_t::copy_fade_factors(const std::vector<std::shared_ptr<double>>& /*handles*/) {}

void implement_t::set_shadow(float /*size_factor*/, const D3DXVECTOR3& /*offset*/, float /*darkness*/) {}
std::unique_ptr<locater_t> implement_t::locater_at(int32_t /*index*/) { return nullptr; }

}  // namespace plovik::puppet
