#include "battle/interface/screen/implement.h"

#include "core/core.h"
#include "core/layer3d/layer3d.h"

namespace plovik::Interface {

namespace {

core::core_t* core_of(core::has_3d_t& layer) {
  auto* implemented = dynamic_cast<core::has_3d_t::implement_t*>(&layer);
  return implemented ? implemented->core : nullptr;
}

}  // namespace

implement_t::implement_t(const std::shared_ptr<implement_t>& self, core::has_3d_t& layer, core::has_adv_t& adv,
                         stratum::stratum_t& floor, interface_t* facade)
    : enable_pre_shared_from_this(self),
      core(core_of(layer)),
      layer(&layer),
      adv(&adv),
      floor(&floor),
      residua(std::make_shared<residua_t>()),
      facade(facade) {
  order = kPriority;
  if (!core) return;
  first_queue = std::make_shared<driver::container_t>(*core->advancers, kFirstQueuePriority);
  second_queue = std::make_shared<driver::container_t>(*core->advancers, kSecondQueuePriority);
  core->advancers->add(self);
}

implement_t::~implement_t() = default;

void implement_t::advance(const inputter::state_t&) {}

std::shared_ptr<actor_t> implement_t::find_actor(unit_id_t) { return {}; }

}  // namespace plovik::Interface
