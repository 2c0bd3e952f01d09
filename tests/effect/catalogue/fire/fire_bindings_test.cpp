// The fire ids through the factory: the six fires, the three molotovs of
// the request's size and the moving fires of the request's two positions,
// travel time and size.
#include <gtest/gtest.h>

#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/factory/effect_factory.h"
#include "fire_fixture.h"

namespace fire_bindings_test {

// Requests go in through the factory and the resulting effects are looked up by class in the
// effect table, where their fields show which row or request field they were built from. Each case
// clears the table at its end, since the next one expects to find exactly one effect.
class FireBindings : public fire_test::fire_fixture_t {};

// The second three ids repeat the ring sizes 0, 3 and 4 of the first three with another smoke
// colour.
TEST_F(FireBindings, TheFireIdsAreLiveAndBuildTheirRows) {
  const struct {
    int32_t id;
    float ring_size;
    uint32_t smoke;
  } cases[] = {{528, 0, 0xA0C85032u}, {529, 3, 0xA0C85032u}, {530, 4, 0xA0C85032u},
               {531, 0, 0x786464C8u}, {532, 3, 0x786464C8u}, {533, 4, 0x786464C8u}};
  const float at[3] = {1, 2, 3};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(EffectIdLive(c.id));
    // The factory returns null although the fire was made, so null is no sign of failure here and
    // the table has to be searched.
    EXPECT_EQ(CreateEffectAt(c.id, at), nullptr);  // not handed back
    const auto fires = in_table<efEffect::CFire>();
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_EQ(fires[0]->position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(fires[0]->ring_size, c.ring_size);
    EXPECT_EQ(fires[0]->smoke_colour, c.smoke);
    ClearEffects();
  }
}

TEST_F(FireBindings, TheMolotovIdsTakeTheRequestSize) {
  for (int32_t id : {333, 334, 335}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(EffectIdLive(id));
    EffectRequest request;
    request.effect_id = id;
    request.size = 2.0f;
    CreateEffect(request);
    const auto molotovs = in_table<efEffect::CMolotov>();
    ASSERT_EQ(molotovs.size(), 1u);
    EXPECT_FLOAT_EQ(molotovs[0]->smoke_size, 2.0f);
    // The flames spread three times the request size, 3 × 2 = 6, and id 333 is the one without a
    // ring.
    EXPECT_FLOAT_EQ(molotovs[0]->flame_spread, 6.0f);
    EXPECT_EQ(molotovs[0]->ring_size, id == 333 ? 0.0f : 2.0f);
    ClearEffects();
  }
}

TEST_F(FireBindings, TheMovingFireIdsFlyBetweenTheRequestPositionsInTheirColour) {
  const struct {
    int32_t id;
    uint32_t colour;
  } cases[] = {{526, 0xA0C85032u}, {527, 0x786464C8u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(EffectIdLive(c.id));
    EffectRequest request;
    request.effect_id = c.id;
    request.size = 1.5f;
    // Only x is set, so the other two coordinates of the end point stay 0.
    request.second_position[0] = 8;
    request.parameter2 = effect_word_t::of_float(0.6f);
    CreateEffect(request);
    const auto fires = in_table<efEffect::CMoveFire>();
    ASSERT_EQ(fires.size(), 1u);
    EXPECT_EQ(fires[0]->end, D3DXVECTOR3(8, 0, 0));
    EXPECT_EQ(fires[0]->colour, c.colour);
    // The request carries a float, which is widened to double. The expected value must be 0.6f as
    // well, because the double 0.6 differs from it by more than this comparison allows.
    EXPECT_DOUBLE_EQ(fires[0]->travel_time, 0.6f);
    EXPECT_FLOAT_EQ(fires[0]->size, 1.5f);
    ClearEffects();
  }
}

}  // namespace fire_bindings_test
