// The ids of the world end, the magic circle spells and the fire spiral
// family are live once the catalogue is registered, and each makes its
// pieces through the factory.
#include <gtest/gtest.h>

#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/catalogue/uppercut/uppercut.h"
#include "effect/catalogue/world_end/world_end.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "spell_fixture.h"

namespace spell_ids_test {

class SpellIds : public spell_test::spell_fixture_t {};

TEST_F(SpellIds, EveryIdIsLiveAndMakesItsPieces) {
  const struct {
    int32_t id;
    size_t worlds, uppers, fires;
    bool items;  // render items at once
  } rows[] = {
      {419, 1, 0, 0, false},  {420, 1, 0, 0, false},                           // world end
      {415, 0, 0, 0, true},   {421, 0, 0, 0, true},   {423, 0, 157, 0, true},  // magic circles
      {428, 0, 0, 102, true}, {661, 0, 0, 102, true}, {662, 0, 0, 126, true},  // fire spirals
      {429, 0, 0, 0, true},   {441, 0, 0, 0, true},   {442, 0, 0, 0, true},   {443, 0, 0, 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    ClearEffects();
    trace.clear();
    EffectRequest request;
    request.size = 1.0f;
    EXPECT_EQ(create<efEffect::CWorldEnd>(request, row.id).size(), row.worlds);
    EXPECT_EQ(in_table<efEffect::CUpper>().size(), row.uppers);
    EXPECT_EQ(in_table<efEffect::CFire>().size(), row.fires);
    EXPECT_EQ(!trace.items().empty(), row.items);
  }
}

}  // namespace spell_ids_test
