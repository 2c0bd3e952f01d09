// The battle screen's aura entry and the factory rows of the blocks and
// rings: after the catalogue is registered, each aura family reaches its
// ring, and the rows naming the blocks and rings are live.
#include <gtest/gtest.h>

#include <functional>

#include "../hit_blocks/blocks_fixture.h"
#include "core/layer3d/scene_services.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"

void register_effect_catalogue();

namespace aura_service_test {

namespace layer3d = plovik::core::layer3d;

class AuraService : public blocks_test::blocks_fixture_t {
 protected:
  void SetUp() override {
    blocks_fixture_t::SetUp();
    saved_ = layer3d::services().spawn_aura_particles;
    register_effect_catalogue();
  }
  void TearDown() override {
    layer3d::services().spawn_aura_particles = saved_;
    blocks_fixture_t::TearDown();
  }

  effect_bindings_scope_t bindings_;

 private:
  decltype(layer3d::services_t::spawn_aura_particles) saved_;
};

TEST_F(AuraService, EachFamilyReachesItsRing) {
  const struct {
    const char* name;
    int32_t family, kind;
    size_t items;
    uint32_t first_colour;
    int32_t first_pass;
    float height;    // over the point
    float max_size;  // the particle size the family passes on
  } cases[] = {
      {"smoke", layer3d::kSmokeParticles, 0, 20, 0x646464C8u, 2, 0.6f, 0.7f},
      {"watery", layer3d::kWateryParticles, 0, 20, 0x643232C8u, 2, 0.6f, 0.7f},
      {"red", layer3d::kRedParticles, 0, 10, 0x3CC85032u, 5, 0.0f, 0.7f},
      {"kind 4", layer3d::kKindParticles, 4, 10, 0x32969632u, 5, 0.0f, 9.0f},
      {"kind 12", layer3d::kKindParticles, 12, 10, 0x3C000000u, 2, 0.0f, 9.0f},
      {"no such family", 7, 0, 0, 0u, 0, 0.0f, 0.0f},
  };
  const D3DXVECTOR3 point(1, 2, 3);
  ASSERT_TRUE(layer3d::services().spawn_aura_particles);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    layer3d::services().spawn_aura_particles(c.family, c.kind, point, 2.0f, 9.0f, 0.7f);
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), c.items);
    if (items.empty()) continue;
    EXPECT_EQ(items[0].params.colour, c.first_colour);
    EXPECT_EQ(items[0].pass, c.first_pass);
    EXPECT_FLOAT_EQ(items[0].params.position[1], point.y + c.height);
    for (const auto& item : items) {
      EXPECT_LE(item.params.size[0], c.max_size);
      EXPECT_GE(item.params.size[0], 0.8f * c.max_size);
    }
  }
}

TEST_F(AuraService, TheRowsOfTheBlocksAndRingsAreLive) {
  for (int id : {11, 164, 168, 172, 504, 568, 569, 570, 571, 572, 681}) EXPECT_TRUE(EffectIdLive(id)) << id;
}

TEST_F(AuraService, RequestsRunTheBlocks) {
  const struct {
    int id;
    float size;
    size_t items;
  } cases[] = {
      {172, 2.0f, 16 + 3},          // ball ring and its shine
      {11, 2.0f, 16 + 6 + 1 + 1},   // fountain, then a circle flash of one ring each
      {168, 1.0f, 4 + 6},           // spark without tail, six ball shards
      {164, 1.0f, 12 + 6 + 1 + 1},  // hit2 shards, a circle flash
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    trace.clear();
    EffectRequest q;
    q.effect_id = c.id;
    q.size = c.size;
    EXPECT_EQ(CreateEffect(q), nullptr);
    EXPECT_EQ(trace.items().size(), c.items);
  }
}

TEST_F(AuraService, AnIndexRequestFarOutsideTheTableTakesIndexZero) {
  EffectRequest q;
  q.effect_id = 572;
  q.size = 2.0f;
  q.parameter2 = effect_word_t::of_float(1.0f);
  q.parameter3 = effect_word_t::of_float(1e9f);
  CreateEffect(q);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 10u);
  for (const auto& item : items) {
    EXPECT_EQ(item.params.colour, 0u);
    EXPECT_EQ(item.pass, 5);
  }
}

}  // namespace aura_service_test
