// Sprite characters: the direction frame and mirror printed into a motion
// format, phase kept across direction frames, no restart of a playing
// motion, play flags, and placement handed to the sprite.
#include "field/objects/sprite_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../framework/graphics/sprite/sprite_fixture.h"
#include "field/objects/camera_object.h"
#include "field/objects/object_factory.h"

namespace sprite_object_test {

constexpr float kPi = static_cast<float>(M_PI);
float deg(float d) { return d * kPi / 180.0f; }

// Every animation runs 10 frames of 100 ms.
sprite_file_desc_t character_file() {
  sprite_file_desc_t desc;
  desc.textures = {{"t.png", 0}};
  desc.cells = {{0, 1, 0, 0, 4, 4, 0, 0}};
  // Mode 4 of the fixture picks the _1 and _3 frames in these tests, so RUN and STAND each have
  // both; the plain RUN serves the formats without a direction.
  for (const char* name : {"RUN_1", "RUN_3", "STAND_1", "STAND_3", "RUN", "CAST0_1"})
    desc.animations.push_back({name, "s100 p1,1,1,1,1,1,1,1,1,1"});
  return desc;
}

// Each test gets its own character with a sprite built from the description above, while the
// environment and the object list are shared by the whole program and have to be put back around
// every test.
class SpriteObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Facing is taken relative to the camera yaw held here, so a yaw left by an earlier test would
    // change which frame is picked.
    dravel::SceneFieldEnvironment() = SFieldEnvironment();
    auto* sprite = new ISprite;
    sprite->definition = sprite_test::ParseDefinition(character_file());
    ASSERT_NE(sprite->definition, nullptr);
    // The handle takes over the sprite together with a deleter that matches the new above; a test
    // must not delete it itself.
    character.sprite.reset(sprite, [](ISprite* s) { delete s; });
    character.sprite->detached = dravel::kCharacterSpritePass;
    character.info.direction_mode = 4;
  }
  void TearDown() override {
    dravel::ObjectList().clear();
    dravel::SceneFieldEnvironment() = SFieldEnvironment();
  }
  // Reads the name from the sprite, not from the character, so a test can tell what was asked for
  // from what is really running.
  std::string playing() const { return character.sprite->animation_name.c_str(); }
  bool mirrored() const { return (character.sprite->flags & kSpriteMirrorX) != 0; }

  dravel::CSpriteObj character;
};

TEST_F(SpriteObjectTest, DirectionFramePrintedIntoTheFormatAndMirror) {
  struct case_t {
    const char* format;
    float yaw, camera_axis;
    const char* name;
    bool mirror;
  };
  for (const case_t& k : std::vector<case_t>{{"RUN_%d", deg(100), 0, "RUN_1", true},
                                             {"RUN_%d", deg(300), 0, "RUN_3", false},
                                             // Relative to the camera's axis.
                                             {"RUN_%d", deg(130), deg(30), "RUN_1", true},
                                             {"RUN", deg(100), 0, "RUN", true},
                                             {"RUN", deg(200), 0, "RUN", false}}) {
    // The yaw in the trace is in radians, because the table has already converted it.
    SCOPED_TRACE(std::string(k.format) + " " + std::to_string(k.yaw));
    dravel::SceneFieldEnvironment().camera.yaw = k.camera_axis;
    // The previous facing can decide the side near a boundary, so each case starts from zero and
    // not from the facing the last case left.
    character.facing = 0.0f;
    // The last two cases both resolve to RUN, and a playing motion is not started again until it
    // is reset; the reset makes each case a fresh start.
    character.ResetMotion();
    character.SetYaw(k.yaw);
    character.PlayMotion(k.format, true, 0.0);
    EXPECT_EQ(playing(), k.name);
    // The character keeps the resolved name, RUN_1, and not the format it was given.
    EXPECT_EQ(character.motion, k.name);
    EXPECT_EQ(mirrored(), k.mirror);
  }
}

TEST_F(SpriteObjectTest, ChangeOfDirectionFrameKeepsThePhaseAndAChangeOfMotionStartsAnew) {
  character.SetYaw(deg(100));
  character.PlayMotion("RUN_%d", true, 0.0);
  character.Update(0.3);
  ASSERT_EQ(playing(), "RUN_1");
  const double phase = character.sprite->elapsed;
  EXPECT_NEAR(phase, 0.3, 1e-9);
  // Only the yaw changes here. The next Update resolves the kept format again, goes over to RUN_3
  // and adds its own step to the old phase: 0.3 + 0.1 = 0.4.
  character.SetYaw(deg(300));
  character.Update(0.1);
  EXPECT_EQ(playing(), "RUN_3");
  EXPECT_NEAR(character.sprite->elapsed, phase + 0.1, 1e-9);

  // The facing is still 300°, so the frame stays 3, but STAND is another motion and its clock
  // starts at zero instead of at 0.4.
  character.PlayMotion("STAND_%d", true, 0.0);
  EXPECT_EQ(playing(), "STAND_3");
  EXPECT_NEAR(character.sprite->elapsed, 0.0, 1e-9);
  character.ResetMotion();
  // The third argument is the start time. The reset comes first because STAND_3 is already playing
  // and would otherwise be left alone.
  character.PlayMotion("STAND_%d", true, 0.25);
  EXPECT_NEAR(character.sprite->elapsed, 0.25, 1e-9);
}

TEST_F(SpriteObjectTest, PlayingMotionIsNotRestartedUntilReset) {
  character.PlayMotion("RUN", true, 0.0);
  character.Update(0.4);
  character.PlayMotion("run", true, 0.0);  // the same name in other case
  EXPECT_NEAR(character.sprite->elapsed, 0.4, 1e-9);
  character.ResetMotion();
  character.PlayMotion("RUN", true, 0.0);
  EXPECT_NEAR(character.sprite->elapsed, 0.0, 1e-9);
}

TEST_F(SpriteObjectTest, LoopAndOnceFlagsAndMotionLength) {
  character.PlayMotion("RUN", true, 0.0);
  // The mirror bit follows the facing and is masked out. The looping value 25 and the single-run
  // value 9 differ by one bit, 16.
  EXPECT_EQ(character.sprite->flags & ~kSpriteMirrorX, 25u);
  character.ResetMotion();
  character.PlayMotion("RUN", false, 0.0);
  EXPECT_EQ(character.sprite->flags & ~kSpriteMirrorX, 9u);
  // Ten frames of 100 ms give 1.0 second; a name the sprite lacks gives 0 and no failure.
  EXPECT_NEAR(character.GetMotionLength("CAST0_1"), 1.0, 1e-9);
  EXPECT_EQ(character.GetMotionLength("CAST9_1"), 0.0);
}

TEST_F(SpriteObjectTest, PlacementScaleColourAndRollReachTheSprite) {
  character.info.base_scale = 2.0f;
  character.info.lift = 0.5f;
  character.SetPosition(1, 2, 3);
  character.SetOffset(0.5f, 0.25f, -1);
  character.SetScale(1.5f, 3, 4);
  character.SetRotation(0.0f, 0.0f, 0.7f);
  character.SetColor(1.2f, 0.5f, 0.0f, -1.0f);
  character.PlayMotion("RUN", true, 0.0);
  const ISprite& s = *character.sprite;
  // Position, offset and lift add up: x is 1 + 0.5, y is 2 + 0.25 + 0.5 with the lift, z is 3 - 1.
  EXPECT_FLOAT_EQ(s.x3, 1.5f);
  EXPECT_FLOAT_EQ(s.y3, 2.75f);
  EXPECT_FLOAT_EQ(s.z3, 2.0f);
  // The base scale of 2 multiplies width and height: 1.5 becomes 3 and 3 becomes 6.
  EXPECT_FLOAT_EQ(s.scale_x, 3.0f);
  EXPECT_FLOAT_EQ(s.scale_y, 6.0f);
  EXPECT_FLOAT_EQ(s.scale_z, 4.0f);  // the base scale leaves depth alone
  // Channels are clamped before packing: red 1.2 becomes FF, green 0.5 rounds up from 127.5 to 80,
  // and alpha -1 becomes 00.
  EXPECT_EQ(s.color, 0x00FF8000u);
  EXPECT_FLOAT_EQ(s.rotation, 0.7f);
}

TEST_F(SpriteObjectTest, InactiveOrEmptyCharacterDoesNothing) {
  // Assigning the visible bit alone drops every other flag, so the character counts as inactive
  // and PlayMotion leaves its motion name empty.
  character.flags = dravel::kObjectVisible;
  character.PlayMotion("RUN", true, 0.0);
  EXPECT_TRUE(character.motion.empty());
  // This one has no sprite at all; each call has to return without touching one.
  dravel::CSpriteObj empty;
  empty.PlayMotion("RUN", true, 0.0);
  empty.Update(1.0);
  empty.DrawStage(0, 1);
  EXPECT_EQ(empty.GetMotionLength("RUN"), 0.0);
}

TEST(ObjectColor, ChannelsRoundAndClamp) {
  struct case_t {
    D3DXCOLOR color;
    uint32_t argb;
  };
  // The colour lists red, green, blue, alpha, while the packed value has alpha on top. In the last
  // row 0.2 × 255 = 51 = 33 hex, and 0.8 gives 204 = CC in the top byte.
  for (const case_t& k : std::vector<case_t>{{{1, 1, 1, 0.5f}, 0x80FFFFFFu},
                                             {{0, 0, 0, 1}, 0xFF000000u},
                                             {{2, -1, 0.5f, 0.001f}, 0x00FF0080u},
                                             {{0.2f, 0.4f, 0.6f, 0.8f}, 0xCC336699u}})
    EXPECT_EQ(dravel::PackObjectColor(k.color), k.argb);
}

TEST(CreateObject, OnlyCharactersThatLoadEnterTheList) {
  EXPECT_EQ(dravel::CreateObject(dravel::kObjectField, "field"), nullptr);
  EXPECT_EQ(dravel::CreateObject(dravel::kObjectCamera, "camera"), nullptr);
  // The kind is right but the sprite cannot be loaded, so nothing is returned and, as checked
  // next, nothing is left in the list.
  EXPECT_EQ(dravel::CreateObject(dravel::kObjectSprite, "no_such_sprite"), nullptr);
  EXPECT_TRUE(dravel::ObjectList().empty());
}

}  // namespace sprite_object_test
