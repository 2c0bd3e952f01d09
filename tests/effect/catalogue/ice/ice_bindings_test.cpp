// The ice rows are live once the catalogue is registered, and those that
// hand their effect back return it unregistered.
#include <gtest/gtest.h>

#include "effect/catalogue/ice/ice_effects.h"
#include "ice_fixture.h"

namespace ice_bindings_test {

class IceBindings : public ice_test::ice_fixture_t {};

TEST_F(IceBindings, TheIceIdsAreLiveAndTheReturningOnesHandBackAnUnregisteredEffect) {
  struct row_t {
    int32_t id;
    bool returns;
  };
  const row_t rows[] = {{99, true},   {145, true},  {100, true},  {149, true}, {660, false},
                        {663, false}, {664, false}, {679, false}, {680, false}};
  for (const row_t& row : rows) {
    ClearEffects();
    EXPECT_TRUE(EffectIdLive(row.id)) << row.id;
    EffectRequest request;
    request.effect_id = row.id;
    request.parameter2 = effect_word_t::of_float(1.0f);
    CEffect* made = CreateEffect(request);
    EXPECT_EQ(made != nullptr, row.returns) << row.id;
    if (!made) continue;
    EXPECT_FALSE(made->registered()) << row.id;
    delete made;
  }
}

}  // namespace ice_bindings_test
