#include "puppet/holder/effect_holder.h"

namespace plovik::puppet {

effect_t::effect_t(int32_t id, int32_t param0, int32_t param1, float real_param) {
  request.id = id;
  request.params[0] = param0;
  request.params[1] = param1;
  request.real_param = real_param;
}

effect_t::~effect_t() = default;

void effect_t::pose(const render::pass_t* /*view*/, const D3DXVECTOR3& /*position*/, const float /*scale*/[2],
                    float /*lean*/, D3DCOLOR /*colour*/) {}

}  // namespace plovik::puppet
