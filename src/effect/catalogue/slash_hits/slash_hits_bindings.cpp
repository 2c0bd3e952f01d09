/*
 * Maps rows of generic arguments onto the slash, ice and spark spawners. AddSlashHitsBindings
 * appends each row with its name, its argument kinds and an adapter that reads the arguments by
 * index, so kinds, indices and order must change together. The adapters return null because the
 * spawners hand back no effect.
 */
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/slash_hits/slash_hits.h"

namespace {

using k = effect_arg_kind_t;

// The graded slashes: position, size, angle, mirror.
template <void (*Grade)(const D3DXVECTOR3&, float, float, float)>
CEffect* bind_graded_slash(const effect_args_t& a, void*) {
  // Grade is fixed at compile time, so one template yields a separate plain function for each
  // wrapper.
  Grade(ArgPoint(a[0]), a[1].real(), a[2].real(), a[3].real());
  return nullptr;
}

CEffect* bind_slash_hit(const effect_args_t& a, void*) {
  // Flags arrive as integers and any nonzero value counts as true. The variant is cut to eight
  // bits, so 257 becomes 1 and selects blue.
  SpawnSlashHit(ArgPoint(a[0]), a[1].integer() != 0, a[2].real(), a[3].real(), a[4].real(), a[5].real(),
                a[6].real(), a[7].integer() != 0, static_cast<uint8_t>(a[8].integer()));
  return nullptr;
}

CEffect* bind_ice_slash(const effect_args_t& a, void*) {
  SpawnIceSlashHit(ArgPoint(a[0]), a[1].integer() != 0, a[2].real(), a[3].real(), a[4].real(), a[5].real(),
                   a[6].real(), a[7].integer() != 0);
  return nullptr;
}

// The table gives the spark hit its length, switch, circles flag, scheme and
// base delay first, then position, strong flag, size, angle and mirror.
CEffect* bind_spark_hit(const effect_args_t& a, void*) {
  // a[5] to a[9] fill the spawner's first five parameters and a[0] to a[4] the last five; a[4],
  // the kDouble, is read in seconds.
  SpawnSparkHit(ArgPoint(a[5]), a[6].integer() != 0, a[7].real(), a[8].real(), a[9].real(), a[0].real(),
                a[1].real(), a[2].integer() != 0, a[3].integer(), a[4].seconds());
  return nullptr;
}

CEffect* bind_spark_burst(const effect_args_t& a, void*) {
  SpawnSparkHitBurst(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

}  // namespace

void AddSlashHitsBindings(std::vector<library_binding_t>& into) {
  const std::vector<k> graded{k::kVec3, k::kFloat, k::kFloat, k::kFloat};
  // Row names need not match the functions they reach: this one calls the light slash, and
  // SpawnElectricCharge below calls SpawnSparkHitBurst.
  into.push_back({"SpawnAxeSkill", graded, bind_graded_slash<SpawnSlashHitLight>});
  into.push_back({"SpawnAxeSkill2", graded, bind_graded_slash<SpawnSlashHitMedium>});
  into.push_back({"SpawnAxeSkill3", graded, bind_graded_slash<SpawnSlashHitHeavy>});
  into.push_back(
      {"SpawnSlashHit",
       {k::kVec3, k::kInt, k::kFloat, k::kFloat, k::kFloat, k::kFloat, k::kFloat, k::kInt, k::kInt},
       bind_slash_hit});
  into.push_back({"SpawnIceSlash",
                  {k::kVec3, k::kInt, k::kFloat, k::kFloat, k::kFloat, k::kFloat, k::kFloat, k::kInt},
                  bind_ice_slash});
  into.push_back({"SpawnSparkHit",
                  {k::kFloat, k::kFloat, k::kInt, k::kInt, k::kDouble, k::kVec3, k::kInt, k::kFloat,
                   k::kFloat, k::kFloat},
                  bind_spark_hit});
  into.push_back({"SpawnElectricCharge", {k::kVec3, k::kFloat}, bind_spark_burst});
}
