// The planet thunder spark (the whole request; the effect is handed back
// unregistered).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/thunder_beam/thunder_beam.h"

namespace thunder_beam_bindings_local {

CEffect* planet_spark(const effect_args_t& a, void*) { return SpawnPlanetThunderSpark(a[0].whole()); }

}  // namespace thunder_beam_bindings_local

void AddThunderBeamBindings(std::vector<library_binding_t>& into) {
  into.push_back(
      {"SpawnPlanetThunderSpark", {effect_arg_kind_t::kRequest}, thunder_beam_bindings_local::planet_spark});
}
