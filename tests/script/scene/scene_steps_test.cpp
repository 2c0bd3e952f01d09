/*
 * Runs the timed steps queued on layers and sprites and checks the values they leave frame by
 * frame. Steps are handed over as a queue and carried out by UpdateSceneObjects, or directly by
 * RunLayerSteps and RunSpriteSteps. A positive duration makes later steps wait, while a negative
 * one runs for the same length beside them. A timed move or fade only starts its clock in its
 * first frame, which is why many tests update by 0.0 before letting time pass.
 */
#include "script/scene/scene_steps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "scene_fixture.h"

namespace scene_steps_test {

using scene_test::int_step;
using scene_test::step;

class SceneStepsTest : public scene_test::SceneFixture {
 protected:
  void SetUp() override { open_scene(); }

  // Makes an opaque black 64 x 64 layer at the scene's corner, replacing one of the same name. The
  // steps come by value because SetLayerSteps empties the vector it is given; mode 0 makes them
  // the whole queue.
  CLayer* layer_with(std::vector<SceneStep> steps, const char* name = "L") {
    CLayer* layer = colour_layer(name, 0xFF000000u, 1, 64, 64);
    SetLayerSteps(layer, steps, 0);
    return layer;
  }
};

// Mode 0 replaces the queue, 1 appends and 2 puts the new steps in front. Other modes, here 3 and
// -1, leave the queue as it was. The handed vector is emptied in each case, and the result is the
// queue's new length.
TEST_F(SceneStepsTest, HandingStepsByMode) {
  struct row_t {
    int32_t mode;
    std::vector<uint32_t> kinds;
  };
  const row_t rows[] = {{0, {2}}, {1, {2, 4}}, {2, {4, 2}}, {3, {4}}, {-1, {4}}};
  for (const row_t& row : rows) {
    CLayer* layer = layer_with({step(4, 1.0)});
    std::vector<SceneStep> handed{step(2, 1.0)};
    EXPECT_EQ(SetLayerSteps(layer, handed, row.mode), row.kinds.size()) << row.mode;
    EXPECT_TRUE(handed.empty());
    std::vector<uint32_t> kinds;
    for (const SceneStep& s : layer->steps) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, row.kinds) << row.mode;
  }
}

TEST_F(SceneStepsTest, WaitingStepHoldsTheLaterOnes) {
  CLayer* layer = layer_with({step(2, 1.0, 100, 0), int_step(4, 0, 0)});
  UpdateSceneObjects(0.0);  // starts the move's clock
  UpdateSceneObjects(0.5);
  EXPECT_FLOAT_EQ(layer->x, 50.0f);
  // The move carries the shake's rest position along, so a shake would swing around where the
  // layer is now.
  EXPECT_FLOAT_EQ(layer->shake.base_x, 50.0f);
  EXPECT_EQ(layer->color >> 24, 0xFFu);
  // The move ends here and releases the instant fade in the same frame, so both results show at
  // once.
  UpdateSceneObjects(0.5);
  EXPECT_FLOAT_EQ(layer->x, 100.0f);
  EXPECT_EQ(layer->color >> 24, 0u);
  EXPECT_TRUE(layer->steps.empty());
}

// The negative duration lets the fade act in the first frame while the move goes on, reaching 100
// x 0.25 = 25.
TEST_F(SceneStepsTest, StepsWithoutTheWaitRunTogether) {
  CLayer* layer = layer_with({step(2, -1.0, 100, 0), int_step(4, 0, 0)});
  UpdateSceneObjects(0.0);
  EXPECT_EQ(layer->color >> 24, 0u);
  UpdateSceneObjects(0.25);
  EXPECT_FLOAT_EQ(layer->x, 25.0f);
  // The fade is done but still counted: a finished step stays in the queue while the move ahead of
  // it is running.
  EXPECT_EQ(layer->steps.size(), 2u);
}

// Kind 3 moves by an amount, not to a point, so each cycle adds 100 and 10 to where the last one
// ended. Kind 12 restarts the queue, and neither step is ever dropped from it.
TEST_F(SceneStepsTest, LoopRepeatsTheMoveForever) {
  CLayer* layer = layer_with({step(3, 1.0, 100, 10), step(12, 0)});
  for (int cycle = 1; cycle <= 3; ++cycle) {
    UpdateSceneObjects(0.0);
    UpdateSceneObjects(1.0);
    EXPECT_FLOAT_EQ(layer->x, 100.0f * cycle);
    EXPECT_FLOAT_EQ(layer->y, 10.0f * cycle);
    EXPECT_EQ(layer->steps.size(), 2u);
  }
}

TEST_F(SceneStepsTest, RemoveStepEndsTheObject) {
  // After a waiting fade: when the fade has ended.
  layer_with({int_step(4, 2.0, 0), step(10, 0)}, "waits");
  // After a fade without the wait: at once.
  layer_with({int_step(4, -2.0, 0), step(10, 0)}, "at once");
  UpdateSceneObjects(0.0);
  EXPECT_EQ(names(), std::vector<std::string>{"waits"});
  UpdateSceneObjects(1.0);
  EXPECT_NE(FindLayer("waits"), nullptr);
  // One of two seconds has passed: 255 x 0.5 = 127.5, cut to 127.
  EXPECT_EQ(FindLayer("waits")->color >> 24, 127u);
  UpdateSceneObjects(1.0);
  EXPECT_TRUE(SceneList().empty());
}

// In skip mode even waiting steps of five seconds reach their end values in a frame of no time,
// one after the other.
TEST_F(SceneStepsTest, SkippingCompletesEveryStepInItsFrame) {
  CLayer* layer = layer_with({step(2, 5.0, 100, 50), step(5, 5.0, 2, 3), step(6, 5.0, 90)});
  Scenario().skip_mode = true;
  UpdateSceneObjects(0.0);
  EXPECT_FLOAT_EQ(layer->x, 100.0f);
  EXPECT_FLOAT_EQ(layer->y, 50.0f);
  EXPECT_FLOAT_EQ(layer->scale_x, 2.0f);
  EXPECT_FLOAT_EQ(layer->scale_y, 3.0f);
  // The step takes degrees and the layer keeps radians: 90 becomes half of pi, with acos(-1)
  // standing for pi.
  EXPECT_NEAR(layer->rotation, std::acos(-1.0f) / 2, 1e-6f);
  EXPECT_TRUE(layer->steps.empty());
}

// Each channel moves on its own from opaque black and is cut to a whole number. Half way, alpha is
// 191.5, so 0xBF, and red is 127.5, so 0x7F; green is 0x20 and blue 0x10.
TEST_F(SceneStepsTest, ColourMovesChannelByChannel) {
  CLayer* layer = layer_with({int_step(16, 1.0, static_cast<int32_t>(0x80FF4020u))});
  UpdateSceneObjects(0.0);
  UpdateSceneObjects(0.5);
  EXPECT_EQ(layer->color, 0xBF7F2010u);
  UpdateSceneObjects(0.5);
  EXPECT_EQ(layer->color, 0x80FF4020u);
}

// The step changes only the entry's priority, from 1 to 5; the new order appears once the list is
// sorted.
TEST_F(SceneStepsTest, PriorityStepReordersTheScene) {
  layer_with({int_step(13, 0, 5)}, "a");
  colour_layer("b", 0xFF000000u, 2);
  UpdateSceneObjects(0.0);
  SortSceneList();
  EXPECT_EQ(names(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(FindSceneObject("a")->priority, 5);
}

// The first number selects the blend and the second the mosaic size. A first number of -1 keeps
// the blend already set, so the second step changes the mosaic alone.
TEST_F(SceneStepsTest, BlendAndMosaicStep) {
  CLayer* layer = layer_with({int_step(9, 0, 2), int_step(9, 0, -1, 8)});
  UpdateSceneObjects(0.0);
  EXPECT_EQ(layer->source_blend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(layer->destination_blend, static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(layer->mosaic, 8);
}

TEST_F(SceneStepsTest, OriginStepShiftsAnInstantLayer) {
  // With no duration the picture stays put on screen while its origin moves.
  CLayer* layer = layer_with({step(1, 0, 10, 20)});
  layer->x = 100;
  layer->y = 100;
  UpdateSceneObjects(0.0);
  EXPECT_EQ(layer->origin_x, 10);
  EXPECT_EQ(layer->origin_y, 20);
  EXPECT_EQ(layer->x, 110);
  EXPECT_EQ(layer->y, 120);
  // Over time only the origin moves.
  std::vector<SceneStep> timed{step(1, 1.0, 30, 20)};
  SetLayerSteps(layer, timed, 0);
  UpdateSceneObjects(0.0);
  UpdateSceneObjects(0.5);
  // Half way from 10 to 30.
  EXPECT_EQ(layer->origin_x, 20);
  EXPECT_EQ(layer->x, 110);
}

TEST_F(SceneStepsTest, SoundStepPlaysAtItsVolume) {
  static std::vector<std::string> played;
  played.clear();
  SceneHooks().play_sound = [](const char* name, int32_t volume) {
    played.push_back(std::string(name) + "@" + std::to_string(volume));
  };
  SceneStep sound = int_step(15, 0, 9500);
  sound.name = "se010";
  layer_with({sound});
  UpdateSceneObjects(0.0);
  UpdateSceneObjects(0.0);  // once: the step is done
  // The hook receives the step's number less 10000: 9500 arrives as -500.
  EXPECT_EQ(played, std::vector<std::string>{"se010@-500"});
}

// Kinds without an action still take part in the queue and leave it when their time is up, so the
// one-second step of kind 200 is gone after the second update.
TEST_F(SceneStepsTest, UnknownKindsDoNothing) {
  CLayer* layer = layer_with({step(0, 0), step(7, 0), step(17, 0), step(200, 1.0)});
  const float x = layer->x;
  UpdateSceneObjects(0.0);
  UpdateSceneObjects(1.0);
  EXPECT_EQ(layer->x, x);
  EXPECT_EQ(layer->color, 0xFF000000u);
  EXPECT_TRUE(layer->steps.empty());
}

// The offset stays below the amplitude in whole hundredths: 0.05 allows at most 0.04 either way,
// with a little room for float rounding.
TEST_F(SceneStepsTest, LayerShakeStaysWithinItsHundredths) {
  CLayer* layer = layer_with({step(8, 0, 0.05f, 0.05f)});
  // The shake is applied around the base, so position and base must be set together or the layer
  // would jump to the old base.
  layer->x = layer->shake.base_x = 10;
  layer->y = layer->shake.base_y = 20;
  bool moved = false;
  for (int frame = 0; frame < 120; ++frame) {
    RunLayerSteps(layer, 1.0 / 60.0);
    EXPECT_LE(std::fabs(layer->x - 10), 0.0401f);
    EXPECT_LE(std::fabs(layer->y - 20), 0.0401f);
    moved = moved || layer->x != 10;
  }
  // Guards against the bounds above being met by a layer that never moves.
  EXPECT_TRUE(moved);
  // Amplitude 0 puts the layer back at rest.
  std::vector<SceneStep> stop{step(8, 0)};
  SetLayerSteps(layer, stop, 0);
  RunLayerSteps(layer, 1.0 / 60.0);
  EXPECT_EQ(layer->x, 10);
  EXPECT_EQ(layer->y, 20);
}

// Sprite offsets are cut to whole pixels below the amplitude, so 0.9 gives no movement at all and
// 3.0 gives at most 2.
TEST_F(SceneStepsTest, SpriteShakeMovesByWholePixelsOnly) {
  auto* sprite = new CSprite;
  sprite->x = sprite->shake.base_x = 40;
  sprite->y = sprite->shake.base_y = 30;
  SceneList().push_back(std::make_unique<SceneEntry>("s", sprite));
  std::vector<SceneStep> small{step(8, 0, 0.9f, 0.9f)};
  SetSpriteSteps(sprite, small, 0);
  for (int frame = 0; frame < 30; ++frame) RunSpriteSteps(sprite, 1.0 / 60.0);
  EXPECT_EQ(sprite->x, 40);
  EXPECT_EQ(sprite->y, 30);
  std::vector<SceneStep> large{step(8, 0, 3.0f, 3.0f)};
  SetSpriteSteps(sprite, large, 0);
  for (int frame = 0; frame < 30; ++frame) {
    RunSpriteSteps(sprite, 1.0 / 60.0);
    EXPECT_EQ(sprite->x, std::trunc(sprite->x));
    EXPECT_LE(std::fabs(sprite->x - 40), 2.0f);
  }
}

TEST_F(SceneStepsTest, ScrollWrapsTextureCoordinates) {
  CLayer* layer = layer_with({step(14, 0, 0.75f, 0)});
  // Scrolling counts its first frame too, unlike a move: 4 x 0.75 = 3.
  for (int frame = 0; frame < 4; ++frame) UpdateSceneObjects(1.0);
  const void* vertices = nullptr;
  UINT count = 0;
  ASSERT_EQ(layer->GetVertices(&vertices, &count), 0);
  const auto* quad = static_cast<const plane_vertex1_t*>(vertices);
  // 3 units moved in all; the smallest u never drifts past 1.
  EXPECT_LE(quad[0].u, 1.0f);
  // The corners shift together, so the width in u stays 1 after wrapping.
  EXPECT_FLOAT_EQ(quad[1].u - quad[0].u, 1.0f);
  EXPECT_FLOAT_EQ(std::fmod(quad[0].u, 1.0f), 0.0f);
  EXPECT_EQ(layer->sampler_filter, static_cast<DWORD>(D3DTEXF_LINEAR));
}

// Scrolling rewrites vertices that already hold a colour; the alpha of 0x80 set before must
// survive that.
TEST_F(SceneStepsTest, ScrollKeepsTheLayerColour) {
  CLayer* layer = layer_with({int_step(4, 0, 0x80), step(14, 0, 0.5f, 0)});
  UpdateSceneObjects(0.0);
  layer->Draw(true);  // the colour reaches the buffer
  UpdateSceneObjects(0.5);
  void* locked = nullptr;
  ASSERT_EQ(layer->vertex_buffer->Lock(0, 0, &locked, D3DLOCK_READONLY), D3D_OK);
  const auto* drawn = static_cast<const plane_vertex1_t*>(locked);
  EXPECT_EQ(drawn[0].color, 0x80000000u);
  // The right edge starts at 1 and moves by 0.5 x 0.5 = 0.25. These checks do not return on
  // failure, so the buffer is still unlocked.
  EXPECT_FLOAT_EQ(drawn[1].u, 1.25f);
  layer->vertex_buffer->Unlock();
}

// With the flag set, steps read the clock hook instead of the frame time. From 10.0 to 10.25 is a
// quarter of the move, so x is 25, whereas the 5.0 passed in would have finished it.
TEST_F(SceneStepsTest, FlagTwentyOneTakesTheMonotonicClock) {
  static double clock = 0;
  clock = 10.0;
  SceneHooks().system_flag = [](int32_t flag) { return flag == 21; };
  SceneHooks().clock = [] { return clock; };
  CLayer* layer = layer_with({step(2, 1.0, 100, 0)});
  UpdateSceneObjects(5.0);  // the clock's first reading starts the move
  clock = 10.25;
  UpdateSceneObjects(5.0);
  EXPECT_FLOAT_EQ(layer->x, 25.0f);
}

// The fade's elapsed time grows with each update even when the scene is empty, the first frame
// included: 0.25 + 0.25 = 0.5.
TEST_F(SceneStepsTest, CaptureFadeCountsTheFrameTime) {
  SceneState().capture_fade.duration = 1.0;
  UpdateSceneObjects(0.25);
  UpdateSceneObjects(0.25);
  EXPECT_DOUBLE_EQ(SceneState().capture_fade.elapsed, 0.5);
}

}  // namespace
