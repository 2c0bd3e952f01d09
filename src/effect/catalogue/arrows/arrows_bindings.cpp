// The arrow spawners: start, end, (apex height,) size, (look or spark flag,)
// flight time.
#include "effect/catalogue/arrows/arrow.h"
#include "effect/catalogue/catalogue_bindings.h"

namespace arrows_bindings_local {

using shot_t = CPrimitive* (*)(const D3DXVECTOR3&, const D3DXVECTOR3&, float, bool, double);
using arc_t = void (*)(const D3DXVECTOR3&, const D3DXVECTOR3&, float, float, double);

// Taking the spawner as a template argument gives each one a plain function of the callback's
// type. The indices must follow shot_args. The spawned primitive is dropped, and the null return
// hands no CEffect back.
template <shot_t Shot>
CEffect* shot(const effect_args_t& a, void*) {
  Shot(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real(), a[3].integer() != 0, a[4].real());
  return nullptr;
}

// a[2] is the apex height and a[3] the size, in the order of the spawner's h and s.
template <arc_t Arc>
CEffect* arc(const effect_args_t& a, void*) {
  Arc(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real(), a[3].real(), a[4].real());
  return nullptr;
}

// Separate from the template because the spark flag sits before the time and moves it from a[4] to
// a[5].
CEffect* arc3(const effect_args_t& a, void*) {
  SpawnArrowArc3(ArgPoint(a[0]), ArgPoint(a[1]), a[2].real(), a[3].real(), a[4].integer() != 0, a[5].real());
  return nullptr;
}

}  // namespace arrows_bindings_local

void AddArrowsBindings(std::vector<library_binding_t>& into) {
  namespace local = arrows_bindings_local;
  using k = effect_arg_kind_t;
  // The kInt is the look flag, which shot turns into a bool by testing for nonzero.
  const std::vector<k> shot_args{k::kVec3, k::kVec3, k::kFloat, k::kInt, k::kFloat};
  const std::vector<k> arc_args{k::kVec3, k::kVec3, k::kFloat, k::kFloat, k::kFloat};
  into.push_back({"SpawnArrowShot1", shot_args, local::shot<SpawnArrowShot1>});
  into.push_back({"SpawnArrowShot2", shot_args, local::shot<SpawnArrowShot2>});
  into.push_back({"SpawnArrowShot3", shot_args, local::shot<SpawnArrowShot3>});
  into.push_back({"SpawnArrowArc1", arc_args, local::arc<SpawnArrowArc1>});
  into.push_back({"SpawnArrowArc2", arc_args, local::arc<SpawnArrowArc2>});
  // Six kinds instead of the five in arc_args, matching the indices arc3 reads.
  into.push_back(
      {"SpawnArrowArc3", {k::kVec3, k::kVec3, k::kFloat, k::kFloat, k::kInt, k::kFloat}, local::arc3});
  into.push_back({"SpawnArrowArcAlt1", arc_args, local::arc<SpawnArrowArcAlt1>});
  into.push_back({"SpawnArrowArcAlt2", arc_args, local::arc<SpawnArrowArcAlt2>});
  into.push_back({"SpawnArrowArcAlt3", arc_args, local::arc<SpawnArrowArcAlt3>});
}
