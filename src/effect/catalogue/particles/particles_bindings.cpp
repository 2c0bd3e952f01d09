/*
 * Makes the aura spawners callable in two ways: by name with an argument list, through the binding
 * table, and by family number, through a service slot of the 3D layer. Both ways unpack their
 * arguments and forward them to the same spawners.
 */
#include "effect/catalogue/particles/particles_bindings.h"

#include "core/layer3d/scene_services.h"
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/particles/particles.h"

namespace {

using k = effect_arg_kind_t;
namespace layer3d = plovik::core::layer3d;

// The argument positions read here and in aura_by must match the kind lists in
// AddParticlesBindings. Null is returned because a ring is many items and no single effect.
template <aura_ring_t Ring>
CEffect* aura_ring(const effect_args_t& a, void*) {
  SpawnAuraRing(Ring, ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

template <void (*Spawn)(const D3DXVECTOR3&, int, float, float)>
CEffect* aura_by(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), a[1].integer(), a[2].real(), a[3].real());
  return nullptr;
}

void spawn_aura_family(int32_t family, int32_t kind, const D3DXVECTOR3& point, float radius, float radius2,
                       float time_scale) {
  // The first three families pass time_scale on as the particle size and ignore kind and radius2;
  // the kind family takes its size from radius2 instead. An unknown family spawns nothing.
  switch (family) {
    case layer3d::kSmokeParticles:
      SpawnAuraParticles(point, radius, time_scale);
      return;
    case layer3d::kWateryParticles:
      SpawnAuraParticlesBlue(point, radius, time_scale);
      return;
    case layer3d::kRedParticles:
      SpawnAuraRingRed(point, radius, time_scale);
      return;
    case layer3d::kKindParticles:
      SpawnAuraParticlesByKind(point, kind, radius, radius2);
      return;
    default:
      return;
  }
}

}  // namespace

void AddParticlesBindings(std::vector<library_binding_t>& into) {
  const std::vector<k> ring{k::kVec3, k::kFloat, k::kFloat};
  const std::vector<k> by{k::kVec3, k::kInt, k::kFloat, k::kFloat};
  into.push_back({"SpawnAuraRingRed", ring, aura_ring<aura_ring_t::red>});
  into.push_back({"SpawnAuraParticles", ring, aura_ring<aura_ring_t::particles>});
  into.push_back({"SpawnAuraRingBlue", ring, aura_ring<aura_ring_t::blue>});
  into.push_back({"SpawnAuraParticlesBlue", ring, aura_ring<aura_ring_t::particles_blue>});
  into.push_back({"SpawnAuraParticlesByIndex", by, aura_by<SpawnAuraParticlesByIndex>});
  into.push_back({"SpawnAuraParticlesByKind", by, aura_by<SpawnAuraParticlesByKind>});
}

void InstallAuraParticleService() { layer3d::services().spawn_aura_particles = spawn_aura_family; }
