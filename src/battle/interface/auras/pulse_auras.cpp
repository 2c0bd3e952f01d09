// The pulsing auras: a burst of particles around the figure every period,
// while the figure is visible enough. Each kind's "btSingly" record, period,
// particle family and time scale are set here.
#include <limits>
#include <memory>
#include <utility>

#include "battle/interface/auras/auras.h"
#include "core/layer3d/scene_services.h"
#include "data/tables.h"

namespace plovik::Interface {

namespace {

namespace layer3d = core::layer3d;

constexpr double kSilentCountdown = std::numeric_limits<double>::infinity();

// One burst of ten particles on a circle of `size` around the point.
void spawn_burst(int32_t family, int32_t kind, const D3DXVECTOR3& point, float size, float time_scale) {
  const layer3d::services_t& s = layer3d::services();
  if (s.spawn_aura_particles) s.spawn_aura_particles(family, kind, point, size, size, time_scale);
}

}  // namespace

pulse_aura_t::pulse_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core,
                           std::weak_ptr<actor_t> actor, float strength, int32_t record_id, double period)
    : aura_t(self),
      holder(std::move(actor), data::find_singly_record(record_id)),
      strength(strength),
      period(period) {
  join(core);
}

void pulse_aura_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  countdown -= state.step;
  if (countdown > 0.0) return;
  const aura_sample_t sample = sample_aura(holder);
  switch (sample.state) {
    case aura_sample_t::kGone:
      // Silent until the slot lets the aura go.
      countdown = kSilentCountdown;
      return;
    case aura_sample_t::kFaint:
      break;
    case aura_sample_t::kShown:
      emit(sample.point, strength * sample.size);
      break;
  }
  countdown = period;
}

smoke_aura_t::smoke_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core,
                           std::weak_ptr<actor_t> actor, float strength)
    : pulse_aura_t(self, core, std::move(actor), strength, 32, 0.1) {}

void smoke_aura_t::emit(const D3DXVECTOR3& point, float size) {
  spawn_burst(layer3d::kSmokeParticles, 0, point, size, 0.7f);
}

smoke2_aura_t::smoke2_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core,
                             std::weak_ptr<actor_t> actor, float strength)
    : pulse_aura_t(self, core, std::move(actor), strength, 36, 0.1) {}

void smoke2_aura_t::emit(const D3DXVECTOR3& point, float size) {
  spawn_burst(layer3d::kSmokeParticles, 0, D3DXVECTOR3(point.x, point.y, point.z - 1.0f), size, 0.7f);
}

watery_aura_t::watery_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core,
                             std::weak_ptr<actor_t> actor, float strength)
    : pulse_aura_t(self, core, std::move(actor), strength, 35, 0.1) {}

void watery_aura_t::emit(const D3DXVECTOR3& point, float size) {
  spawn_burst(layer3d::kWateryParticles, 0, point, size, 1.2f);
}

red_aura_t::red_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core,
                       std::weak_ptr<actor_t> actor, float strength)
    : pulse_aura_t(self, core, std::move(actor), strength, 38, 0.075) {}

void red_aura_t::emit(const D3DXVECTOR3& point, float size) {
  spawn_burst(layer3d::kRedParticles, 0, point, size, 1.2f);
}

pulse2_aura_t<0, 0>::pulse2_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core,
                                   std::weak_ptr<actor_t> actor, float strength, int32_t particle_kind,
                                   int32_t record_id)
    : pulse_aura_t(self, core, std::move(actor), strength, record_id, 0.3), particle_kind(particle_kind) {}

// The particle-kind family takes no time scale of its own: the neutral one.
void pulse2_aura_t<0, 0>::emit(const D3DXVECTOR3& point, float size) {
  spawn_burst(layer3d::kKindParticles, particle_kind, point, size, 1.0f);
}

}  // namespace plovik::Interface
