// The smoke and explosion builders are live in the factory: their ids make
// what the builders make, from the request's position, size and second
// parameter.
#include "effect/smoke/smoke_bindings.h"

#include <gtest/gtest.h>

#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/smoke/explode.h"
#include "effect/smoke/smoke.h"
#include "smoke_fixture.h"

namespace smoke_bindings_test {

// Effects are requested from the factory by id, and the result is compared with what the matching
// builder would make. Some ids return the effect and others return null although they made
// something, so the explosions are looked up in the effect table and the loose puffs in the spawn
// trace.
class SmokeBindings : public smoke_test::smoke_fixture_t {
 protected:
  // The explosion the table holds, or null.
  static efEffect::CExplode* explosion() {
    // The first match wins, so a test must clear the table before it makes another explosion. An
    // empty slot fails the cast and is passed over.
    for (CEffect* e : effect_table.slots)
      if (auto* x = dynamic_cast<efEffect::CExplode*>(e)) return x;
    return nullptr;
  }
};

TEST_F(SmokeBindings, TheFlatExplosionIdsTakeTheirColourAndSize) {
  // Size belongs to the id, not only to the colour: 489 and 490 share a colour but end at radius 3
  // and 5.
  const struct {
    int32_t id;
    uint32_t colour;
    float size;
  } cases[] = {{489, 0xFF969632u, 3},
               {490, 0xFF969632u, 5},
               {486, 0xFFC85032u, 4},
               {481, 0xFFC85032u, 8},
               {485, 0xFF643296u, 13}};
  const float at[3] = {1, 0, 2};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(EffectIdLive(c.id));
    EXPECT_EQ(CreateEffectAt(c.id, at), nullptr);
    efEffect::CExplode* made = explosion();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->colour, c.colour);
    EXPECT_EQ(made->end_radius, c.size);
    EXPECT_EQ(made->position, D3DXVECTOR3(1, 0, 2));
    ClearEffects();
  }
}

TEST_F(SmokeBindings, TheSmokeIdsReadTheWholeRequest) {
  EffectRequest request;
  request.effect_id = 140;
  request.position[1] = 1.0f;
  request.size = 4.0f;
  request.parameter2 = effect_word_t::of_float(0.5f);
  auto* smoke = dynamic_cast<efEffect::CSmoke*>(CreateEffect(request));
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->elapsed, 0.4);
  EXPECT_EQ(smoke->end_radius, 4.0f);
  // The requested height of 1 is raised by 1 at size 4.
  EXPECT_EQ(smoke->position, D3DXVECTOR3(0, 2, 0));
  EXPECT_EQ(smoke->drift, D3DXVECTOR3(0.5f, 0, 0));

  // Only the id changes, so the same position, size and parameter feed the pair. The smoke made
  // above is never stepped and adds no puffs, which leaves exactly two items.
  request.effect_id = 139;
  EXPECT_EQ(CreateEffect(request), nullptr);
  ASSERT_EQ(trace.items().size(), 2u);
  EXPECT_EQ(trace.items()[0].params.position[1], 2.0f);
  EXPECT_EQ(trace.items()[0].position.a[0], 0.5f);
}

}  // namespace smoke_bindings_test
