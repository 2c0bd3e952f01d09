// The factory bindings of the hit flurries: each from the position and size,
// the streak spray with its repeat delay as well.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/hit_flurries/hit_flurries.h"

namespace hit_flurries_bindings_local {

template <void (*Spawn)(const D3DXVECTOR3&, float)>
CEffect* at_point(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* streak_spray(const effect_args_t& a, void*) {
  SpawnStreakSpray(ArgPoint(a[0]), a[1].real(), a[2].seconds());
  return nullptr;
}

}  // namespace hit_flurries_bindings_local

void AddHitFlurriesBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace local = hit_flurries_bindings_local;
  into.push_back({"SpawnConcentrate7", {k::kVec3, k::kFloat, k::kDouble}, local::streak_spray});
  const struct {
    const char* name;
    CEffect* (*build)(const effect_args_t&, void*);
  } at_point[] = {
      {"SpawnHeartBarrage", local::at_point<SpawnHeartFlash>},
      {"SpawnSickleWindHit", local::at_point<SpawnHitFlurry>},
      {"SpawnRotateHit4", local::at_point<SpawnHitFlurryRing>},
      {"SpawnRotateHit5", local::at_point<SpawnRotatingHitRing>},
      {"SpawnRotateHit6", local::at_point<SpawnHitFlurryLine>},
      {"SpawnPoisonSakeSlash", local::at_point<SpawnHitSparkWave>},
  };
  for (const auto& b : at_point) into.push_back({b.name, {k::kVec3, k::kFloat}, b.build});
}
