#include "puppet/shadow/shadow.h"

#include "core/core.h"

namespace plovik::puppet {

figure_shadow_t::figure_shadow_t(core::core_t& /*core*/, locaters_t /*locaters*/, float factor,
                                 const D3DXVECTOR3& shift, float dark)
    : darkness(dark), offset(shift), size_factor(factor), vertices{} {}

figure_shadow_t::~figure_shadow_t() = default;

void figure_shadow_t::set_alpha(int32_t value) { alpha = value; }
void figure_shadow_t::update(const D3DXVECTOR3& /*position*/, float /*width*/) {}

}  // namespace plovik::puppet
