// The articulated figure: variants by facing, counted plays through the
// player's end handler, the pose handed to the player, and which blend codes
// each pass of the scene draws, on the recording device.
#include "puppet/holder/articulated_holder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "../../field/articulated/articulated_fixture.h"
#include "core/view/camera_snapshot.h"
#include "holder_fixture.h"

namespace puppet_articulated_test {
namespace {

using plovik::puppet::articulated_t;
using namespace articulated_test;

constexpr float kPi = std::numbers::pi_v<float>;
// Passed as the lean to mean none. A NaN compares unequal even to itself, so a test has to look
// for it with std::isnan.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
// Four frames at 10 per second.
constexpr double kPass = 0.4;

// Loads an articulated figure from a project written to disk for each test, then poses it and
// renders it one pass at a time on the recording device.
class ArticulatedHolder : public d3dapp_test::app_fixture_t {
 protected:
  // Fog is switched on here so that codes_drawn can see it go off for the draws and come back. The
  // camera is set before the snapshot is captured, since the snapshot in pass_ is what poses and
  // renders are given.
  void SetUp() override {
    open(1280, 720);
    puppet_holder_test::look_at_origin();
    plovik::graphic::capture_device_transform(pass_.snapshot);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    // Parts of the four blend codes, in every direction of "RUN".
    const char* blends[] = {"mix", "add", "sub", "mul"};
    std::string parts, part_animes, animes;
    for (int i = 0; i < 4; ++i) {
      // Parts b0 to b3 take one blend type each, and their PRIO value rises with the index.
      const std::string name = "b" + std::to_string(i);
      parts += part(name, i, -1, std::string("<alphaBlendType>") + blends[i] + "</alphaBlendType>");
      part_animes += part_anime(name, shown() + attribute("PRIO", key(0, std::to_string(i))));
    }
    // Each direction runs four frames, which at 10 per second makes the 0.4 s of kPass.
    for (int d = 0; d < 5; ++d) animes += anime("RUN_" + std::to_string(d), 4, part_animes);
    path_ = write_project(home_.path() / "figure", {pack("fig", parts, animes)});
    holder = std::make_unique<articulated_t>(path_.c_str(), 0);
    ASSERT_NE(holder->player, nullptr);
  }
  void TearDown() override {
    // The figure is destroyed before the base fixture's teardown runs.
    holder.reset();
    d3dapp_test::app_fixture_t::TearDown();
  }
  // A null scale stands for 1, 1.
  void pose(D3DCOLOR colour = 0xFFFFFFFF, float lean = kNone, const float* scale = nullptr) {
    const float one[2] = {1.0f, 1.0f};
    holder->pose(&pass_, D3DXVECTOR3(0, 0, 0), scale ? scale : one, lean, colour);
  }
  // Gives an empty string while no animation is current, so that a comparison fails instead of a
  // null pointer being read.
  std::string variant() const {
    return holder->current.second ? holder->current.second->data->name.c_str() : std::string();
  }
  // The blend codes the pass's draws set up, each once.
  std::set<int> codes_drawn(int32_t id, int32_t alpha = 255) {
    std::set<int> codes;
    bool visible_while_drawn = false;
    // Calls with first set are left out of the result. The code is returned as it came, so the
    // hook watches the drawing without changing it.
    holder->player->blend_hook = [&](const std::shared_ptr<articulated::CArticulated>&, int code,
                                     bool first) {
      if (!first) codes.insert(code);
      return code;
    };
    holder->player->draw_hook = [&](const std::shared_ptr<articulated::CArticulated>& p, bool&, int, int) {
      // Visibility has to be read during the draw, because the parts are hidden again by the time
      // render returns.
      visible_while_drawn = p->parts.visible;
    };
    platform::d3d9::clear_recorded_calls(device_);
    pass_.pass = id;
    holder->render(pass_, alpha, nullptr);
    // With no code seen the flag may still hold its starting false, so it is checked just when
    // something was drawn.
    if (!codes.empty()) {
      EXPECT_TRUE(visible_while_drawn) << id;
    }
    EXPECT_FALSE(holder->player->parts.visible);
    // Starts at the state SetUp left and follows the recorded changes in order: each draw must
    // find fog off, and the last change must have put it back on.
    DWORD fog = TRUE;
    for (const auto& c : platform::d3d9::recorded_calls(device_)) {
      if (c.call == platform::d3d9::call_t::set_render_state && c.a == D3DRS_FOGENABLE) fog = c.b;
      if (c.call == platform::d3d9::call_t::draw_indexed_primitive_up) {
        EXPECT_EQ(fog, 0u) << id;
      }
    }
    EXPECT_EQ(fog, DWORD{TRUE}) << id;
    return codes;
  }

  std::unique_ptr<articulated_t> holder;
  plovik::render::pass_t pass_;
  std::string path_;
};

TEST_F(ArticulatedHolder, TheFacingPicksTheVariantAndTheMirror) {
  // Facing 0 gives digit 4 and half a turn gives digit 0. The two quarter turns share RUN_2, and
  // the mirror tells them apart.
  struct row_t {
    float facing;
    const char* variant;
    bool mirror;
  } rows[] = {
      {0.0f, "RUN_4", false}, {kPi, "RUN_0", false}, {kPi / 2, "RUN_2", true}, {3 * kPi / 2, "RUN_2", false}};
  for (const auto& row : rows) {
    holder->facing = row.facing;
    ASSERT_TRUE(holder->play("RUN", false));
    pose();
    EXPECT_EQ(variant(), row.variant) << row.facing;
    EXPECT_EQ(holder->player->placement.flip_x, row.mirror) << row.facing;
  }
  // A turn while playing keeps the time and the loop.
  holder->facing = 0.0f;
  ASSERT_TRUE(holder->play("RUN", false));
  // 0.25 s lies inside the 0.4 s pass, so the time has not wrapped when the turn swaps RUN_4 for
  // RUN_0.
  holder->advance(0.25);
  holder->facing = kPi;
  pose();
  EXPECT_EQ(variant(), "RUN_0");
  EXPECT_NEAR(holder->player->time, 0.25, 1e-9);
  EXPECT_TRUE(holder->player->loop);
  EXPECT_TRUE(holder->player->playing);
}

TEST_F(ArticulatedHolder, LengthsAreFramesOverFramesPerSecond) {
  EXPECT_DOUBLE_EQ(holder->anime_length("RUN_3"), kPass);
  EXPECT_DOUBLE_EQ(holder->variant_length("RUN"), kPass);
  // anime_length wants the full name with its digit, variant_length the name without it. A name
  // that is not found gives 0.
  EXPECT_EQ(holder->anime_length("RUN"), 0.0);
  EXPECT_EQ(holder->variant_length("WALK"), 0.0);
}

TEST_F(ArticulatedHolder, CountedPlaysEndThroughThePlayersEndHandler) {
  ASSERT_TRUE(holder->play_times("RUN", 2.5 * kPass, 3));
  // 2.5 of the three passes are already gone, which leaves one pass entered at 0.2 s. 0.15 s more
  // reaches 0.35 s, short of 0.4; another 0.1 s crosses it, which ends the play and removes the
  // end hook.
  EXPECT_NEAR(holder->player->time, 0.5 * kPass, 1e-9);
  holder->advance(0.15);
  EXPECT_TRUE(holder->playing);
  holder->advance(0.1);
  EXPECT_FALSE(holder->playing);
  EXPECT_FALSE(holder->player->playing);
  EXPECT_FALSE(holder->player->end_hook);

  ASSERT_TRUE(holder->play_times("RUN", 0.0, 2));
  holder->advance(0.5);  // into the second pass
  EXPECT_TRUE(holder->playing);
  // 0.5 + 0.35 = 0.85 s, past the 0.8 s of two passes.
  holder->advance(0.35);
  EXPECT_FALSE(holder->playing);

  // Nothing to count: the last frame, stopped.
  ASSERT_TRUE(holder->play_times("RUN", 0.0, 0));
  EXPECT_FALSE(holder->playing);
  EXPECT_EQ(holder->player->current_frame, holder->player->last_frame);
}

TEST_F(ArticulatedHolder, PlayAtAndMissingAnimations) {
  ASSERT_TRUE(holder->play_at("RUN", std::numeric_limits<double>::max()));
  EXPECT_TRUE(holder->playing);
  EXPECT_TRUE(holder->player->loop);
  // A failed play or play_times leaves the running loop alone, while a failed play_at stops it.
  EXPECT_FALSE(holder->play("WALK", false));
  EXPECT_FALSE(holder->play_times("WALK", 0, 1));
  EXPECT_TRUE(holder->playing);
  EXPECT_FALSE(holder->play_at("WALK", 0));
  EXPECT_FALSE(holder->playing);
  EXPECT_FALSE(holder->player->playing);
}

TEST_F(ArticulatedHolder, PoseHandsThePlayerItsPlacementLeanAndColour) {
  ASSERT_TRUE(holder->play("RUN", false));
  const float scale[2] = {2.0f, 3.0f};
  holder->pose(&pass_, D3DXVECTOR3(1, 2, 3), scale, 0.01f, 0x80FF0000);
  const auto& p = *holder->player;
  EXPECT_EQ(p.placement.world[0], 1.0f);
  EXPECT_EQ(p.placement.world[2], 3.0f);
  EXPECT_EQ(p.placement.base_scale[1], 3.0f);
  // The lean arrives in the player as ground_height.
  EXPECT_EQ(p.parts.ground_height, 0.01f);
  EXPECT_EQ(p.parts.color, 0x80FF0000u);
  EXPECT_FALSE(p.parts.visible);
  // Measured on screen while visible.
  EXPECT_GT(holder->screen.right, holder->screen.left);
  // The NaN is handed through and replaces the 0.01 of the pose before.
  holder->pose(&pass_, D3DXVECTOR3(1, 2, 3), scale, kNone, 0x80FF0000);
  EXPECT_TRUE(std::isnan(p.parts.ground_height));
}

TEST_F(ArticulatedHolder, EachPassDrawsItsOwnBlendCodes) {
  ASSERT_TRUE(holder->play("RUN", false));
  pose();
  EXPECT_EQ(codes_drawn(1), (std::set<int>{1, 4}));
  EXPECT_EQ(codes_drawn(3), (std::set<int>{2}));
  EXPECT_EQ(codes_drawn(5), (std::set<int>{3}));
  for (int32_t id : {0, 2, 4, 6, 7}) EXPECT_TRUE(codes_drawn(id).empty()) << id;
  // At zero alpha even pass 1, which drew two codes above, draws none.
  EXPECT_TRUE(codes_drawn(1, 0).empty());

  // Translucency moves codes 1 and 4 out of pass 1 and into pass 5, next to code 3.
  holder->set_translucent(true);
  EXPECT_TRUE(codes_drawn(1).empty());
  EXPECT_EQ(codes_drawn(5), (std::set<int>{1, 3, 4}));
}

TEST_F(ArticulatedHolder, WithoutAProjectNothingPlays) {
  // A project that does not exist leaves player null, and the calls have to cope with that: plays
  // return false, the length is 0 and retain_data adds nothing.
  articulated_t absent((home_.path() / "nowhere.sspj").string().c_str(), 0);
  EXPECT_EQ(absent.player, nullptr);
  EXPECT_FALSE(absent.play("RUN", false));
  EXPECT_FALSE(absent.play_times("RUN", 0, 1));
  EXPECT_EQ(absent.variant_length("RUN"), 0.0);
  plovik::puppet::retained_t kept;
  absent.retain_data(kept);
  EXPECT_TRUE(kept.empty());
  holder->retain_data(kept);
  ASSERT_EQ(kept.size(), 1u);
  // The retained entry is the player itself, shared with the holder, and not a copy.
  EXPECT_EQ(kept[0].get(), holder->player.get());
}

}  // namespace
}  // namespace puppet_articulated_test
