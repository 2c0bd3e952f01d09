/*
 * Builds a figure's body, links it back to its handle and, unless told otherwise, registers it;
 * the link is cut when the handle goes.
 */
#include "puppet/body/puppet.h"

#include <memory>

namespace plovik::puppet {

// `shared` is declared before `body` and so is initialised first, which body(shared.get()) relies
// on. The owner is set before attach().
puppet_t::puppet_t(core::core_t* core, int32_t kind, const name_t& name, float base_scale, bool quick_turn,
                   bool unregistered)
    : shared(std::make_shared<implement_t>(core, kind, name, base_scale, quick_turn)), body(shared.get()) {
  body->owner = this;
  if (!unregistered) body->attach();
}

puppet_t::puppet_t(core::core_t* core, int32_t effect_id, int32_t param0, float base_scale, int32_t param1,
                   float real_param, bool unregistered)
    : shared(std::make_shared<implement_t>(core, effect_id, param0, base_scale, param1, real_param)),
      body(shared.get()) {
  body->owner = this;
  if (!unregistered) body->attach();
}

puppet_t::~puppet_t() {
  // The body may outlive its handle while a container walk pins it.
  if (body && body->owner == this) body->owner = nullptr;
}

}  // namespace plovik::puppet
