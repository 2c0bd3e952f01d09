// The status bursts, webs, dark helices and ground rings (position, size).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/status_bursts/status_bursts.h"

// Appends one library row per table entry, all taking a point and a float, the two arguments that
// AtPointSize hands to a spawner. The bound names differ from the functions behind them:
// "SpawnConfusion" builds the wind column and "SpawnShadowBind" the spiral rings, so trace an
// effect through this table, not by its name.
void AddStatusBurstsBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  const struct {
    const char* name;
    effect_builder_fn build;
  } rows[] = {
      {"SpawnConfusion", AtPointSize<SpawnBatWindColumn>},     {"SpawnThunderBall2", AtPointSize<SpawnBatThunderBall>},
      {"SpawnSpiderThread", AtPointSize<SpawnSpiderWebBurst>}, {"SpawnConcentrate4", AtPointSize<SpawnWebTrap>},
      {"SpawnBinding", AtPointSize<SpawnDarkHelixSmall>},      {"SpawnBinding2", AtPointSize<SpawnDarkHelixLarge>},
      {"SpawnBatPoison3", AtPointSize<SpawnBatDarkPoison>},    {"SpawnShadowBind", AtPointSize<SpawnSpiralRings>},
      {"SpawnSqueeze", AtPointSize<SpawnShrinkRings>},         {"SpawnEmbrace", AtPointSize<SpawnBounceRings>},
      {"SpawnThunderBall3", AtPointSize<SpawnBatThunderBurst>},
  };
  for (const auto& row : rows) into.push_back({row.name, {k::kVec3, k::kFloat}, row.build});
}
