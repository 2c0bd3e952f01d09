// What the galaxy ball and energy ball tests share: the thunder tests'
// fixture (spawn trace, seeded engine and replay, the catalogue bound, the
// bolts and balls in the table, the sounds played) with the galaxy's pictures
// mounted and delayed sounds parked in the table.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../thunder/thunder_fixture.h"
#include "effect/factory/effect_request.h"
#include "effect/sound/sound_effect.h"

namespace galaxy_test {

class galaxy_fixture_t : public thunder_test::thunder_fixture_t {
 protected:
  void SetUp() override {
    thunder_fixture_t::SetUp();
    InstallDelayedSounds();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "galaxy.pak", {"ball_05", "galaxy01"}));
  }

  // The traced items showing `name` made as class `class_name`, in order.
  std::vector<test_support::traced_item_t> items_of(const char* name, const char* class_name = "CBillboard") {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : showing(name))
      if (item.class_name == class_name) found.push_back(item);
    return found;
  }
  // The discs of a galaxy disc set, in order: the dark "circle_02" disc
  // and the three "galaxy01" discs, as they were handed over.
  std::vector<test_support::traced_item_t> discs() {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == "circle_02" || picture(item) == "galaxy01") found.push_back(item);
    return found;
  }
  // A request for `id` at `at` of size `size`.
  static EffectRequest request_of(int32_t id, const D3DXVECTOR3& at, float size) {
    EffectRequest r;
    r.effect_id = id;
    r.position[0] = at.x;
    r.position[1] = at.y;
    r.position[2] = at.z;
    r.size = size;
    return r;
  }
  static float distance(const float* a, const D3DXVECTOR3& b) {
    return std::sqrt((a[0] - b.x) * (a[0] - b.x) + (a[1] - b.y) * (a[1] - b.y) + (a[2] - b.z) * (a[2] - b.z));
  }
  static float distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return distance(&a.x, b); }
  // Where a position tween ends.
  static D3DXVECTOR3 target(const test_support::traced_item_t& item) {
    return D3DXVECTOR3(item.position.a[0], item.position.a[1], item.position.a[2]);
  }
};

// What a disc set must hold: disc k reaches f_k × size at the grow fraction
// of its life, turns k × 45° and (discs 1 to 3) t_k double turns more, and
// fades from the fall start.
struct disc_set_t {
  std::vector<uint32_t> colours;
  double lifetime;
  float size, grow_fraction, fall_start;
  double age;
};

inline void expect_disc_set(const std::vector<test_support::traced_item_t>& discs, const disc_set_t& set) {
  constexpr float kFactor[4] = {1.0f, 0.8f, 1.0f, 1.2f};
  constexpr float kTurns[4] = {0.0f, 1.0f, -0.8f, 0.6f};
  ASSERT_EQ(discs.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const auto& d = discs[k];
    const float turned = static_cast<float>(k) * 0.7853982f;
    EXPECT_EQ(d.class_name, "CBillboard");
    EXPECT_EQ(d.pass, k == 0 ? 2 : 5);
    EXPECT_DOUBLE_EQ(d.lifetime, set.lifetime);
    EXPECT_NEAR(d.start_delay, -set.age, 1e-9);
    EXPECT_EQ(d.params.colour, set.colours[k]);
    EXPECT_EQ(d.params.size[0], 0.0f);
    EXPECT_FLOAT_EQ(d.params.rotation, turned);
    EXPECT_EQ(d.size.func, TweenVec2Fraction);
    EXPECT_EQ(d.size.ease, EaseLinear);
    EXPECT_FLOAT_EQ(d.size.a[0], kFactor[k] * set.size);
    EXPECT_FLOAT_EQ(d.size.a[1], kFactor[k] * set.size);
    EXPECT_FLOAT_EQ(d.size.b[0], set.grow_fraction);
    if (k == 0) {
      EXPECT_TRUE(d.rotation.empty());
    } else {
      EXPECT_EQ(d.rotation.func, TweenFloat);
      EXPECT_FLOAT_EQ(d.rotation.a[0], kTurns[k] * 12.566371f + turned);
    }
    EXPECT_EQ(d.opacity.func, TweenEnvelope);
    EXPECT_EQ(d.opacity.a[0], 0.0f);
    EXPECT_FLOAT_EQ(d.opacity.b[0], set.fall_start);
  }
}

}  // namespace galaxy_test
