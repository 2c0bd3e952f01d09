// Effect figures through a recorder of the 3-D layer's effect entries: one
// effect per appearance, taken out of the table and deleted when the figure
// fades out, made again from the same request when it fades back in, and
// nothing left behind.
#include "puppet/holder/effect_holder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "core/layer3d/scene_services.h"

namespace puppet_effect_test {

using plovik::core::layer3d::effect_request_t;
using plovik::core::layer3d::kEffectKeep;
using plovik::core::layer3d::kEffectRegistered;
using plovik::core::layer3d::services;
using plovik::core::layer3d::services_t;

// What the recorder makes; the figure sees only the opaque handle.
struct recorded_t {
  effect_request_t made_from;
  uint32_t flags = 0;
  float position[3] = {0, 0, 0};
  float scale = 0;
};
using handle_t = plovik::core::layer3d::effect_t;
handle_t* handle(recorded_t* e) { return reinterpret_cast<handle_t*>(e); }
recorded_t* recorded(handle_t* e) { return reinterpret_cast<recorded_t*>(e); }

class EffectFigureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = services();
    services_t& s = services();
    s.create_effect = [this](const effect_request_t& r) { return handle(make(r, 0)); };
    s.register_effect = [this](handle_t* h, int32_t mode, uint32_t flags) {
      recorded_t* e = known(h);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(mode, 1);
      e->flags |= kEffectRegistered | flags;
    };
    s.effect_flags = [](handle_t* h) { return recorded(h)->flags; };
    s.unregister_effect = [this](handle_t* h) {
      recorded_t* e = known(h);
      ASSERT_NE(e, nullptr);
      EXPECT_NE(e->flags & kEffectRegistered, 0u) << "not in the table";
      e->flags &= ~kEffectRegistered;
      calls_.push_back('u');
    };
    s.delete_effect = [this](handle_t* h) {
      recorded_t* e = known(h);
      ASSERT_NE(e, nullptr) << "deleted twice";
      EXPECT_EQ(e->flags & kEffectRegistered, 0u) << "deleted while in the table";
      live_.erase(e);
      calls_.push_back('d');
    };
    s.set_effect_position = [this](handle_t* h, float x, float y, float z) {
      recorded_t* e = known(h);
      ASSERT_NE(e, nullptr);
      e->position[0] = x;
      e->position[1] = y;
      e->position[2] = z;
      ++moves_;
    };
    s.set_effect_scale = [this](handle_t* h, float scale) {
      recorded_t* e = known(h);
      ASSERT_NE(e, nullptr);
      e->scale = scale;
      ++scalings_;
    };
  }
  void TearDown() override { services() = saved_; }

  recorded_t* make(const effect_request_t& r, uint32_t flags) {
    owned_.push_back(std::make_unique<recorded_t>());
    recorded_t* e = owned_.back().get();
    e->made_from = r;
    e->flags = flags;
    live_.insert(e);
    made_.push_back(e);
    return e;
  }
  // The live effect behind a handle; null for one never made or deleted.
  recorded_t* known(handle_t* h) { return live_.count(recorded(h)) ? recorded(h) : nullptr; }

  void pose(plovik::puppet::effect_t& figure, uint32_t alpha, D3DXVECTOR3 at = {1, 2, 3},
            float height = 1.5f) {
    const float scale[2] = {0.5f, height};
    figure.pose(nullptr, at, scale, NAN, (alpha << 24) | 0xFFFFFF);
  }

  services_t saved_;
  std::vector<std::unique_ptr<recorded_t>> owned_;
  std::set<recorded_t*> live_;
  std::vector<recorded_t*> made_;
  std::vector<char> calls_;
  int moves_ = 0;
  int scalings_ = 0;
};

TEST_F(EffectFigureTest, OneEffectPerAppearanceMadeFromTheRequest) {
  plovik::puppet::effect_t figure(42, 7, 8, 2.5f);
  figure.facing = 0.75f;
  pose(figure, 255);
  ASSERT_EQ(made_.size(), 1u);
  const recorded_t& e = *made_[0];
  EXPECT_EQ(e.made_from.id, 42);
  EXPECT_EQ(e.made_from.params[0], 7);
  EXPECT_EQ(e.made_from.params[1], 8);
  EXPECT_EQ(e.made_from.real_param, 2.5f);
  EXPECT_EQ(e.made_from.rotation, 0.75f);
  EXPECT_EQ(e.made_from.size, 1.5f);
  EXPECT_EQ(e.made_from.position[1], 2.0f);
  // In the table, kept when it ends by itself, placed.
  EXPECT_EQ(e.flags, kEffectRegistered | kEffectKeep);
  EXPECT_EQ(e.position[2], 3.0f);
  EXPECT_EQ(e.scale, 1.5f);
  EXPECT_EQ(figure.request.id, 0);

  // Later poses move it only when something changed.
  const int moves = moves_, scalings = scalings_;
  pose(figure, 255);
  pose(figure, 17);
  EXPECT_EQ(moves_, moves);
  EXPECT_EQ(scalings_, scalings);
  pose(figure, 255, {4, 2, 3});
  EXPECT_EQ(moves_, moves + 1);
  EXPECT_EQ(e.position[0], 4.0f);
  pose(figure, 255, {4, 2, 3}, 3.0f);
  EXPECT_EQ(scalings_, scalings + 1);
  EXPECT_EQ(e.scale, 3.0f);
  EXPECT_EQ(made_.size(), 1u);
}

TEST_F(EffectFigureTest, FadingOutDeletesTheEffectAndFadingInMakesANewOne) {
  {
    plovik::puppet::effect_t figure(42, 0, 0, 0);
    for (int appearance = 1; appearance <= 3; ++appearance) {
      pose(figure, 200);
      ASSERT_EQ(made_.size(), static_cast<size_t>(appearance));
      EXPECT_EQ(made_.back()->made_from.id, 42);
      EXPECT_EQ(live_.size(), 1u);
      pose(figure, 16);
      pose(figure, 0);
      EXPECT_TRUE(live_.empty());
      EXPECT_EQ(figure.request.id, 42);
    }
    EXPECT_EQ(calls_, (std::vector<char>{'u', 'd', 'u', 'd', 'u', 'd'}));
    // Shown at the end: the figure's end takes its effect with it.
    pose(figure, 255);
    EXPECT_EQ(live_.size(), 1u);
  }
  EXPECT_TRUE(live_.empty());
  EXPECT_EQ(made_.size(), 4u);
}

TEST_F(EffectFigureTest, AnEffectAlreadyInTheTableIsOnlyKeptAndOneThatLeftItIsOnlyDeleted) {
  // It put itself in the table when made.
  services().create_effect = [this](const effect_request_t& r) { return handle(make(r, kEffectRegistered)); };
  plovik::puppet::effect_t figure(5, 0, 0, 0);
  pose(figure, 255);
  ASSERT_EQ(made_.size(), 1u);
  EXPECT_EQ(made_[0]->flags, kEffectRegistered | kEffectKeep);
  // It ended by itself and, being kept, only left the table.
  made_[0]->flags &= ~kEffectRegistered;
  pose(figure, 0);
  EXPECT_EQ(calls_, std::vector<char>{'d'});
  EXPECT_TRUE(live_.empty());
}

TEST_F(EffectFigureTest, NothingIsMadeWithoutAnIdAFactoryOrAnEffect) {
  {
    // A hidden first pose keeps the id for the first appearance.
    plovik::puppet::effect_t figure(9, 0, 0, 0);
    pose(figure, 3);
    EXPECT_EQ(figure.request.id, 9);
    pose(figure, 255);
    EXPECT_EQ(made_.size(), 1u);
  }
  {
    plovik::puppet::effect_t figure(0, 0, 0, 0);
    pose(figure, 255);
    EXPECT_EQ(made_.size(), 1u);
  }
  // A factory that makes nothing: one try per appearance.
  int tries = 0;
  services().create_effect = [&tries](const effect_request_t&) -> handle_t* {
    ++tries;
    return nullptr;
  };
  {
    plovik::puppet::effect_t figure(3, 0, 0, 0);
    pose(figure, 255);
    pose(figure, 255);
    EXPECT_EQ(tries, 1);
    pose(figure, 0);
    pose(figure, 255);
    EXPECT_EQ(tries, 2);
  }
  // Empty entries: nothing made, nothing breaks.
  services() = services_t{};
  plovik::puppet::effect_t figure(3, 0, 0, 0);
  pose(figure, 255);
  pose(figure, 0);
  EXPECT_EQ(figure.effect, nullptr);
  EXPECT_TRUE(live_.empty());
}

}  // namespace puppet_effect_test
