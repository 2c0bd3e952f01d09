// An actor's aura slots: which class each kind makes, and putting an aura on
// or off.
#include <cstdint>
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/auras/auras.h"
#include "battle/interface/screen/implement.h"

namespace plovik::Interface {

namespace {

template <class T>
std::shared_ptr<base_aura_t> make_aura_of(core::core_t* core, std::weak_ptr<actor_t> actor, float strength) {
  return pre_shared::make_pre_shared<T>(core, std::move(actor), strength);
}

}  // namespace

std::shared_ptr<base_aura_t> make_aura(int32_t kind, core::core_t* core, std::weak_ptr<actor_t> actor,
                                       float strength) {
  switch (kind) {
    case 1:
      return make_aura_of<smoke_aura_t>(core, std::move(actor), strength);
    case 2:
      return make_aura_of<watery_aura_t>(core, std::move(actor), strength);
    case 3:
      return make_aura_of<smoke2_aura_t>(core, std::move(actor), strength);
    case 4:
      return make_aura_of<twinkle_aura_t>(core, std::move(actor), strength);
    case 5:
      return make_aura_of<red_aura_t>(core, std::move(actor), strength);
    case 6:
      return make_aura_of<pulse2_aura_t<4, 39>>(core, std::move(actor), strength);
    case 7:
      return make_aura_of<pulse2_aura_t<1, 40>>(core, std::move(actor), strength);
    default:
      return {};
  }
}

void actor_t::set_aura(int32_t kind, float strength, bool on) {
  if (kind < 0 || kind >= kAuraSlotCount) return;
  std::shared_ptr<base_aura_t>& slot = auras[static_cast<size_t>(kind)];
  // The old aura goes first, so a resident one has dropped its effect
  // before the new one makes its own.
  slot.reset();
  if (!on) return;
  last_aura_strength = strength;
  slot = make_aura(kind, screen ? screen->core : nullptr, weak_from_this(), strength);
}

}  // namespace plovik::Interface
