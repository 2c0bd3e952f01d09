#include "battle/interface/screen/implement.h"

#include <memory>
#include <utility>

#include "battle/interface/cockpit/cockpit.h"
#include "core/core.h"
#include "core/layer3d/layer3d.h"
#include "core/process/has_adv.h"
#include "framework/sound/sound_cache.h"

namespace plovik::Interface {

namespace {

// The layer knows its core once it joined it; a battle mode makes its screen
// before that, and its scenario mixin names the same core from the start.
core::core_t* core_of_layer(core::has_3d_t::implement_t* layer, core::has_adv_t& adv) {
  return layer && layer->core ? layer->core : adv.system;
}

}  // namespace

implement_t::implement_t(const std::shared_ptr<implement_t>& self, core::has_3d_t& layer,
                         core::has_adv_t& adv, stratum::stratum_t& floor, interface_t* facade)
    : enable_pre_shared_from_this(self),
      core(core_of_layer(dynamic_cast<core::has_3d_t::implement_t*>(&layer), adv)),
      layer(&layer),
      layer3d(dynamic_cast<core::has_3d_t::implement_t*>(&layer)),
      adv(&adv),
      floor(&floor),
      residua(std::make_shared<residua_t>()),
      facade(facade),
      play_sound([](const char* name, float volume) { sound::play_se(name, volume, 0.0f); }) {
  order = kPriority;
  if (!core) return;
  first_queue = std::make_shared<driver::container_t>(*core->advancers, kFirstQueuePriority);
  second_queue = std::make_shared<driver::container_t>(*core->advancers, kSecondQueuePriority);
  core->advancers->add(self);
  cockpit = std::make_shared<cockpit_t>(this);
}

// Released one by one in a fixed order: the figures go before the queues
// whose commands may still name them, and the queues go last, second before
// first. A queue going away drops the nodes it runs and, with them, every
// chained successor; none of them is stopped or started on this path.
implement_t::~implement_t() {
  holds.clear();
  follow.scope.reset();
  follow.focus.reset();
  for (auto& entry : lookup_cache) entry = {};
  actors.clear();
  revealed.clear();
  residua.reset();
  cockpit.reset();
  second_queue.reset();
  first_queue.reset();
}

void implement_t::advance(const inputter::state_t&) { follow_focus(); }

}  // namespace plovik::Interface
