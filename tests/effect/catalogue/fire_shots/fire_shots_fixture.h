// What the fire projectile tests share: the fire tests' fixture, running a
// handed-back projectile as a requester that keeps it does, and the
// fire-smoke puff a replay of the engine predicts.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/fire_shots/fire_shots.h"
#include "effect/tween/tweens.h"

namespace fire_shots_test {

// The puff SpawnFireSmoke makes from the next draws of `replay`, with the
// spread of `reach` sizes.
struct expected_puff_t {
  float half;
  D3DXVECTOR3 velocity, acceleration;

  static expected_puff_t of(smoke_test::replay_t& replay, float s, double lifetime,
                            D3DXVECTOR3 drift = {0, 0, 0}, float reach = 5.0f) {
    replay.r();
    expected_puff_t puff{};
    puff.half = (0.4f + 0.2f * replay.r()) * s;
    const float m = reach * replay.r();
    const float phi = 6.2831855f * replay.r();
    const D3DXVECTOR3 q(m * s * std::cos(phi), 0.0f, m * s * std::sin(phi));
    const auto l = static_cast<float>(lifetime);
    puff.velocity = (q + drift) / l;
    const float k = -(1.3f + 0.3f * replay.r());
    const float up = (1.5f + 0.5f * replay.r()) * s;
    puff.acceleration = D3DXVECTOR3(k * q.x, up, k * q.z) / (l * l);
    return puff;
  }

  void expect_on(const test_support::traced_item_t& item) const {
    EXPECT_EQ(item.position.func, AccelerateVec3);
    EXPECT_FLOAT_EQ(item.params.size[0], half);
    EXPECT_NEAR(item.position.a[0], velocity.x, 1e-4);
    EXPECT_NEAR(item.position.a[1], velocity.y, 1e-4);
    EXPECT_NEAR(item.position.a[2], velocity.z, 1e-4);
    EXPECT_NEAR(item.position.b[0], acceleration.x, 1e-3);
    EXPECT_NEAR(item.position.b[1], acceleration.y, 1e-3);
    EXPECT_NEAR(item.position.b[2], acceleration.z, 1e-3);
    EXPECT_FLOAT_EQ(item.size.a[0], 2.4f * half);
  }
};

class fire_shots_fixture_t : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "shots.pak", {"shine_00"}));
  }

  // Registers a handed-back effect the way a requester that keeps it does
  // and starts it (a frame of step 0); the test deletes it.
  template <class T>
  std::unique_ptr<T> keep(T* effect) {
    EXPECT_NE(effect, nullptr);
    EXPECT_FALSE(effect->registered()) << "handed back registered";
    effect->flags |= kEffectFlagKeep;
    effect->Register(kRegisterFreeSlot);
    frames.step(0.0);
    return std::unique_ptr<T>(effect);
  }
  // Frames of `step` until `effect` has ended or `limit` frames have run:
  // the frames run.
  int run_until_done(const CEffect* effect, double step, int limit = 1000) {
    int n = 0;
    while (live(effect) && n < limit) {
      frames.step(step);
      ++n;
    }
    return n;
  }
  // The fire-smoke puffs traced: "smoke" billboards that fly (a trail's
  // afterimages stay where they are left).
  std::vector<test_support::traced_item_t> puffs() {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == "smoke" && item.position.func == AccelerateVec3) found.push_back(item);
    return found;
  }
  std::vector<test_support::traced_item_t> trails() {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (item.class_name == "CBBAfter") found.push_back(item);
    return found;
  }
};

}  // namespace fire_shots_test
