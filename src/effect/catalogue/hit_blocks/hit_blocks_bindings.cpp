/*
 * Lets the hit spawners be called by name with a list of typed arguments. AddHitBlocksBindings
 * appends one entry per spawner: its name, the kinds of its arguments in order, and an adapter
 * that unpacks them by position and calls the spawner. The kinds and the indexes in the adapter
 * describe the same list twice, so a change to one needs the same change in the other. The
 * adapters return null because the spawners hand back no effect.
 */
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/hit_blocks/hit_blocks.h"

namespace {

using k = effect_arg_kind_t;

CEffect* ball03_ring(const effect_args_t& a, void*) {
  SpawnBall03Ring(ArgPoint(a[0]), a[1].colour(), a[2].real(), a[3].seconds());
  return nullptr;
}

CEffect* ball03_fountain(const effect_args_t& a, void*) {
  SpawnBall03Fountain(ArgPoint(a[0]), a[1].colour(), a[2].real());
  return nullptr;
}

// The vertical ring; its arguments keep the spawner's own order, with the count first and the
// point fifth.
CEffect* vertical_streaks(const effect_args_t& a, void*) {
  SpawnHit2Primitives3(a[0].count(), a[1].real(), a[2].real(), a[3].seconds(), ArgPoint(a[4]), a[5].colour(),
                       a[6].real());
  return nullptr;
}

CEffect* hit2_shards(const effect_args_t& a, void*) {
  SpawnHit2Primitives2(ArgPoint(a[0]), a[1].colour(), a[2].real(), a[3].real(), a[4].real(), a[5].seconds());
  return nullptr;
}

CEffect* ball03_shards(const effect_args_t& a, void*) {
  SpawnBall03Primitives(a[0].count(), a[1].real(), a[2].seconds(), ArgPoint(a[3]), a[4].colour(), a[5].real(),
                        a[6].real());
  return nullptr;
}

CEffect* circle_flash(const effect_args_t& a, void*) {
  SpawnCircleFlash(a[0].count(), a[1].real(), a[2].seconds(), ArgPoint(a[3]), a[4].colour(), a[5].real());
  return nullptr;
}

// The tail switch arrives as an integer, since its kind is kInt: 0 means no tails and any other
// value gives both.
CEffect* hit_sparks(const effect_args_t& a, void*) {
  SpawnHitSparks(ArgPoint(a[0]), a[1].colour(), a[2].real(), a[3].real(), a[4].real(), a[5].integer() != 0,
                 a[6].colour(), a[7].seconds());
  return nullptr;
}

}  // namespace

// Adds to the end of `into` and leaves the entries already there alone. Times in seconds are
// listed as kDouble and plain sizes and factors as kFloat, matching seconds() and real() in the
// adapters.
void AddHitBlocksBindings(std::vector<library_binding_t>& into) {
  into.push_back({"SpawnBall03Ring", {k::kVec3, k::kColour, k::kFloat, k::kDouble}, ball03_ring});
  into.push_back({"SpawnBall03Fountain", {k::kVec3, k::kColour, k::kFloat}, ball03_fountain});
  into.push_back({"SpawnHit2Primitives3",
                  {k::kInt, k::kFloat, k::kFloat, k::kDouble, k::kVec3, k::kColour, k::kFloat},
                  vertical_streaks});
  into.push_back({"SpawnHit2Primitives2",
                  {k::kVec3, k::kColour, k::kFloat, k::kFloat, k::kFloat, k::kDouble},
                  hit2_shards});
  into.push_back({"SpawnBall03Primitives",
                  {k::kInt, k::kFloat, k::kDouble, k::kVec3, k::kColour, k::kFloat, k::kFloat},
                  ball03_shards});
  into.push_back(
      {"SpawnCircleFlash", {k::kInt, k::kFloat, k::kDouble, k::kVec3, k::kColour, k::kFloat}, circle_flash});
  into.push_back({"SpawnHitSparks",
                  {k::kVec3, k::kColour, k::kFloat, k::kFloat, k::kFloat, k::kInt, k::kColour, k::kDouble},
                  hit_sparks});
}
