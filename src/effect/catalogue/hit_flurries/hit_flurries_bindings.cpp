// The factory bindings of the hit flurries: each from the position and size,
// the streak spray with its repeat delay as well.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/hit_flurries/hit_flurries.h"

namespace hit_flurries_bindings_local {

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
      {"SpawnHeartBarrage", AtPointSize<SpawnHeartFlash>},
      {"SpawnSickleWindHit", AtPointSize<SpawnHitFlurry>},
      {"SpawnRotateHit4", AtPointSize<SpawnHitFlurryRing>},
      {"SpawnRotateHit5", AtPointSize<SpawnRotatingHitRing>},
      {"SpawnRotateHit6", AtPointSize<SpawnHitFlurryLine>},
      {"SpawnPoisonSakeSlash", AtPointSize<SpawnHitSparkWave>},
  };
  for (const auto& b : at_point) into.push_back({b.name, {k::kVec3, k::kFloat}, b.build});
}
