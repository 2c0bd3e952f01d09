#include "battle/interface/actor/actor.h"

namespace plovik::Interface {

residuum_t::residuum_t(const action_informer_t& from)
    : record_(from.record()),
      position_(from.figure_position()),
      ground_(from.ground_position()),
      scale_(from.figure_scale()),
      depth_bias_(from.depth_bias()) {}

actor_t::actor_t(const std::shared_ptr<actor_t>& self, const context_t& context,
                 const unit_actor_init_t& init)
    : enable_pre_shared_from_this(self), screen(context.screen), unit(init.id) {}

actor_t::~actor_t() = default;

std::shared_ptr<puppet::puppet_t> actor_t::make_puppet(data::actor_record_t, bool, implement_t*, float) {
  return {};
}

D3DXVECTOR3 actor_t::figure_position() const { return position; }
std::pair<float, float> actor_t::figure_scale() const { return {1.0f, 1.0f}; }
float actor_t::depth_bias() const { return 1.0f; }

void actor_t::change_actor(int32_t, float, int32_t) {}
void actor_t::set_base_position(const D3DXVECTOR3&) {}
void actor_t::update_position() {}
void actor_t::hungry(bool) {}
void actor_t::set_aura(int32_t, float, bool) {}

const std::string& motion_name(int32_t) {
  static const std::string empty;
  return empty;
}

}  // namespace plovik::Interface
