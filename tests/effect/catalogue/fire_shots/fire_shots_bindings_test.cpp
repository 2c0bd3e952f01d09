// The fire projectile, breath and burst ids through the factory: live after
// the catalogue is registered, handing back the right unregistered
// projectile in its colour, or breathing from the request's two positions.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "effect/catalogue/fire_shots/fire_burst.h"
#include "effect/factory/effect_factory.h"
#include "fire_shots_fixture.h"

namespace fire_shots_bindings_test {

using namespace efEffect;

// Each test is a table of ids run through the factory. Projectile ids return an object that the
// caller must own, while breath ids leave their breaths in the effect table, from which the test
// reads them back.
class FireShotsBindings : public fire_shots_test::fire_shots_fixture_t {};

TEST_F(FireShotsBindings, TheProjectileIdsHandBackTheirProjectileUnregistered) {
  const struct {
    int32_t id;
    // A type_info cannot be copied, so the row holds a reference; the object that typeid yields
    // lives as long as the program.
    const std::type_info& type;
    uint32_t colour;
    bool arc;
    bool flames;
  } cases[] = {
      {96, typeid(CFireShoot), 0xC8C85032u, false, false},
      {142, typeid(CFireShoot), 0xC8C85032u, false, false},
      {110, typeid(CFireBall), 0xC8C85032u, false, false},
      {111, typeid(CFireBall), 0xC86464C8u, false, false},
      {112, typeid(CFireBall), 0xC8969632u, false, false},
      {113, typeid(CFireBall), 0xC8643296u, false, false},
      {114, typeid(CFireShoot), 0xC86464C8u, true, false},
      {115, typeid(CFireShoot), 0xC8969632u, true, false},
      {116, typeid(CFireShoot), 0xC8643296u, true, false},
      {117, typeid(CFireShoot), 0xC8643296u, true, true},
      {118, typeid(CRotateFireBall), 0xC8C85032u, false, false},
      {119, typeid(CFireBreath2), 0xC8969632u, false, false},
      {120, typeid(CFireBreath2), 0xC8643296u, false, false},
      {121, typeid(CFireBurst), 0xC832C832u, false, false},
      {122, typeid(CFireBurst), 0xC8C85032u, false, false},
      {123, typeid(CFireBurst), 0xC86464C8u, false, false},
      {124, typeid(CFireBurst), 0xC8969632u, false, false},
      {125, typeid(CFireBurst), 0xC8643296u, false, false},
      {158, typeid(CFireShoot), 0xC8643296u, false, false},
  };
  EffectRequest request;
  // A start height of 6 makes the arc visible in the result: a straight shot would end at 6, an
  // arc ends at 0.
  request.position[1] = 6.0f;
  request.facing[0] = 1.0f;
  request.parameter2 = effect_word_t::of_float(-0.5f);
  request.parameter3 = effect_word_t::of_float(2.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(EffectIdLive(c.id));
    request.effect_id = c.id;
    // The count of "shine_00" items below is per id, so what earlier rows left in the trace has to
    // go first.
    trace.clear();
    // The factory result is unregistered and no frame will delete it, so the unique_ptr does.
    std::unique_ptr<CEffect> made(CreateEffect(request));
    ASSERT_NE(made, nullptr);
    // typeid on the object compares the exact dynamic type, so a class derived from the expected
    // one would fail here.
    EXPECT_EQ(typeid(*made), c.type);
    EXPECT_FALSE(made->registered());
    auto* head = dynamic_cast<CHeadQuadEffect*>(made.get());
    // Every projectile in the table shares this base, which is where the colour is read from.
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->colour, c.colour);
    if (auto* shot = dynamic_cast<CFireShoot*>(made.get())) {
      EXPECT_EQ(traced("shine_00"), 2u);
      // Two conditions in one: arcs must end on the ground and straight shots must not.
      EXPECT_EQ(shot->end.y == 0.0f, c.arc);
      EXPECT_EQ(shot->ground_flames.size(), c.flames ? 2u : 0u);
    }
  }
}

TEST_F(FireShotsBindings, TheBreathIdsBreatheFromTheRequestsTwoPositions) {
  const struct {
    int32_t id;
    int32_t kind;
    uint32_t colour;
    // The 0.5 s in parameter two makes two breaths per stream, so the single streams give 2 and
    // the fan of five gives 10.
    size_t breaths;
  } cases[] = {{216, 0, 0xC8C85032u, 2},
               {217, 0, 0xC86464C8u, 2},
               {218, 0, 0xC8969632u, 2},
               {219, 0, 0xC832C832u, 2},
               {462, 5, 0xC8643296u, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EffectRequest request;
    request.position[0] = 1.0f;
    // The line runs from x = 1 to x = 21, and 20 units at a hundred a second give the 0.2 s
    // checked below.
    request.second_position[0] = 21.0f;
    request.size = 1.5f;
    request.parameter1 = c.kind;
    request.parameter2 = effect_word_t::of_float(0.5f);
    const auto breaths = create<CFireBreath>(request, c.id);
    ASSERT_EQ(breaths.size(), c.breaths);
    for (const CFireBreath* breath : breaths) {
      EXPECT_EQ(breath->colour, c.colour);
      EXPECT_EQ(breath->size, 1.5f);
      EXPECT_EQ(breath->start, D3DXVECTOR3(1, 0, 0));
      EXPECT_NEAR(breath->duration, 0.2, 1e-6);
    }
    // The next id is counted from the table, so this id's breaths must not stay there.
    ClearEffects();
  }
}

}  // namespace fire_shots_bindings_test
