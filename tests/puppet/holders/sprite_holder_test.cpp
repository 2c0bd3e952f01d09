// The sprite figure: the direction variant a facing picks, the play forms
// with their end handlers, the pose, and the lengths, on a real sprite file.
#include "puppet/holder/sprite_holder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "core/view/camera_snapshot.h"
#include "holder_fixture.h"
#include "puppet/holder/make_holder.h"

namespace puppet_holder_test {
namespace {

using plovik::puppet::name_t;
using plovik::puppet::sprite_t;

// Makes sprite figures from the archive that holder_fixture_t mounts and reads the outcome from
// the ISprite inside. The teardown there expects no sprite definition to be left, so a test must
// let go of its holders and retained copies by its end.
class SpriteHolder : public holder_fixture_t {
 protected:
  std::unique_ptr<sprite_t> figure(int32_t digit_mode = 0) {
    auto holder = std::make_unique<sprite_t>("unit\\figure", digit_mode);
    // An ASSERT cannot stand here, since it returns without a value. A failed load is reported by
    // this line and the holder is still returned.
    EXPECT_NE(holder->sprite, nullptr);
    return holder;
  }
  // The default lean is NaN, which means none. The pose works without a pass, so null is handed
  // over.
  void pose(sprite_t& holder, D3DCOLOR colour = 0xFFFFFFFF, float lean = kNone) {
    const float scale[2] = {1.0f, 1.0f};
    holder.pose(nullptr, D3DXVECTOR3(0, 0, 0), scale, lean, colour);
  }
  // The name on the sprite includes the direction digit, unlike holder.motion, which keeps the
  // bare name given to play.
  static std::string shown(const sprite_t& holder) { return holder.sprite->animation_name.c_str(); }
  static bool mirrored(const sprite_t& holder) { return holder.sprite->flags & kSpriteMirrorX; }
};

TEST_F(SpriteHolder, TheFacingPicksTheVariantAndTheMirror) {
  // For RUN the digit falls as the figure turns from 0: 4 at 0, 3 at kPi / 4, 2 at kPi / 2 and 0
  // at kPi. At 3 * kPi / 2 digit 2 is used again, this time without the mirror.
  struct row_t {
    const char* motion;
    float facing;
    const char* variant;
    bool mirror;
  } rows[] = {
      // All five directions: the back of the figure is digit 0.
      {"RUN", 0.0f, "RUN_4", false},
      {"RUN", kPi, "RUN_0", false},
      {"RUN", kPi / 2, "RUN_2", true},
      {"RUN", 3 * kPi / 2, "RUN_2", false},
      {"RUN", kPi / 4, "RUN_3", true},
      // 0, 2 and 4: four directions.
      {"TRIO", 0.0f, "TRIO_4", false},
      {"TRIO", kPi / 2, "TRIO_2", true},
      {"TRIO", kPi, "TRIO_0", false},
      {"TRIO", 3 * kPi / 2, "TRIO_2", false},
      // Only the diagonals: the axes move onto one (no side seen before).
      {"DIAG", 0.0f, "DIAG_3", false},
      {"DIAG", kPi, "DIAG_1", false},
      {"DIAG", kPi / 2, "DIAG_1", true},
      {"DIAG", 3 * kPi / 2, "DIAG_1", false},
      // One numbered variant, or none: the side test alone.
      {"SOLO", kPi / 2, "SOLO_0", true},
      {"SOLO", 3 * kPi / 2, "SOLO_0", false},
      {"STAND", kPi / 2, "STAND", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.motion) + " at " + std::to_string(row.facing));
    // Each row needs a new figure, because the side remembered from one facing can decide the
    // mirror at the next, as it would for DIAG at 0 and kPi.
    auto holder = figure();
    holder->facing = row.facing;
    ASSERT_TRUE(holder->play(row.motion, false));
    pose(*holder);
    EXPECT_EQ(shown(*holder), row.variant);
    EXPECT_EQ(mirrored(*holder), row.mirror);
    EXPECT_EQ(holder->motion, row.motion);
  }
}

TEST_F(SpriteHolder, DiagonalsOnTheViewAxisKeepTheSideSeenBefore) {
  auto holder = figure();
  holder->facing = kPi / 2;  // mirrored 1
  // With just 1 and 3 present direction_kind is 2, and at kPi / 2 the side becomes true. That
  // stored side settles the facings 0 and kPi, which lie midway between a plain diagonal and its
  // mirrored twin; a new figure shows both unmirrored.
  ASSERT_TRUE(holder->play("DIAG", false));
  EXPECT_EQ(holder->direction_kind, 2);
  ASSERT_TRUE(holder->side);
  holder->facing = 0.0f;  // straight on: stays on the mirrored side
  pose(*holder);
  EXPECT_EQ(shown(*holder), "DIAG_3");
  EXPECT_TRUE(mirrored(*holder));
  holder->facing = kPi;  // straight away, still mirrored: 7
  pose(*holder);
  EXPECT_EQ(shown(*holder), "DIAG_1");
  EXPECT_TRUE(mirrored(*holder));
}

TEST_F(SpriteHolder, WithoutNumberedVariantsTheSideHasAMarginOfFifteenDegrees) {
  auto holder = figure();
  holder->yaw_offset = 0.0f;
  ASSERT_TRUE(holder->play("STAND", false));
  EXPECT_EQ(holder->direction_kind, 0);
  // The rows must run in this order, as each result depends on the side left by the one before.
  // The side changes once the facing is more than 15 degrees past 0 or 180: 194 is 14 past and
  // stays true, 196 turns false, 166 is 14 short of 180 and stays false, 164 turns true. 355 and
  // 344 do the same around 0.
  struct step_t {
    float degrees;
    bool side;
  } steps[] = {{10, false},  {15.5f, true}, {170, true}, {194, true},  {196, false}, {350, false},
               {166, false}, {164, true},   {355, true}, {344, false}, {14, false}};
  for (const auto& step : steps) {
    holder->facing = step.degrees * kPi / 180;
    pose(*holder);
    EXPECT_EQ(holder->side, step.side) << step.degrees;
    EXPECT_EQ(mirrored(*holder), step.side) << step.degrees;
    EXPECT_EQ(shown(*holder), "STAND");
  }
}

TEST_F(SpriteHolder, TheViewYawTurnsTheFigureAtTheNextPose) {
  auto holder = figure();
  ASSERT_TRUE(holder->play("RUN", false));
  EXPECT_EQ(shown(*holder), "RUN_4");
  // The snapshot is shared state, so the yaw is put back right after each pose, before anything is
  // checked. Half a turn of the view has the same effect on the variant as half a turn of the
  // figure.
  plovik::graphic::camera_snapshot.yaw = kPi;
  pose(*holder);
  plovik::graphic::camera_snapshot.yaw = 0.0f;
  EXPECT_EQ(holder->view_yaw, kPi);
  EXPECT_EQ(shown(*holder), "RUN_0");
  // Nothing changed since: the pose leaves the variant alone.
  holder->sprite->animation_name = "KEPT";
  // Zeroing view_yaw by hand does not count as a turn. The pose takes kPi from the snapshot again,
  // the direction comes out as before, and the name written over the sprite's is not replaced.
  holder->view_yaw = 0.0f;
  plovik::graphic::camera_snapshot.yaw = kPi;
  pose(*holder);
  plovik::graphic::camera_snapshot.yaw = 0.0f;
  EXPECT_EQ(shown(*holder), "KEPT");
}

TEST_F(SpriteHolder, TheTwoDigitSuffixFormNamesItsVariantsWithALeadingZero) {
  auto holder = figure(1);
  ASSERT_TRUE(holder->play("LONG", false));
  // LONG has 00 and 04 but no 02, which gives direction_kind 1. Facing 0 then shows LONG_00, where
  // RUN shows its digit 4.
  EXPECT_EQ(holder->direction_kind, 1);
  EXPECT_EQ(shown(*holder), "LONG_00");
  EXPECT_DOUBLE_EQ(holder->variant_length("LONG"), kPass);
  // The one-digit form finds none of them.
  EXPECT_FALSE(figure(0)->play("LONG", false));
}

TEST_F(SpriteHolder, ATurnSwitchesTheVariantWithoutDisturbingPlayback) {
  auto holder = figure();
  // Two passes last 0.8 s. The turn comes at 0.25 s, in the third frame, and must carry over the
  // frame, the time and the passes still to play.
  ASSERT_TRUE(holder->play_times("RUN", 0.0, 2));
  holder->advance(0.25);
  const int32_t frame = holder->sprite->current_frame;
  const double elapsed = holder->sprite->elapsed;
  holder->facing = kPi;
  pose(*holder);
  EXPECT_EQ(shown(*holder), "RUN_0");
  EXPECT_EQ(holder->sprite->current_frame, frame);
  EXPECT_NEAR(holder->sprite->elapsed, elapsed, 1e-9);
  // The flag is clear although the figure plays, because the holder's own advance moves the
  // sprite. With the flag set, ISprite::AdvanceAll would move it a second time.
  EXPECT_EQ(holder->sprite->flags & kSpritePlaying, 0u);
  // The counted play goes on in the new variant and still ends after two passes.
  holder->advance(0.5);
  // 0.25 + 0.5 = 0.75 s is still inside the second pass; 0.1 s more goes past 0.8 s.
  EXPECT_TRUE(holder->playing);
  holder->advance(0.1);
  EXPECT_FALSE(holder->playing);
  EXPECT_EQ(shown(*holder), "RUN_0");
}

TEST_F(SpriteHolder, CountedPlaysStartInsideAPassAndStopAfterTheLast) {
  auto holder = figure();
  // 2.5 passes in with three passes to play: half of the last one is left.
  ASSERT_TRUE(holder->play_times("RUN", 2.5 * kPass, 3));
  EXPECT_TRUE(holder->playing);
  // A counted play has the loop flag set too, so its stop has to come from the end handler. After
  // the last pass the flag is clear and the handler is gone.
  EXPECT_EQ(holder->sprite->flags & (kSpriteLoop | kSpritePlaying | kSpriteGroundDepth),
            kSpriteLoop | kSpriteGroundDepth);
  // Two whole passes come off the count, and the third starts at 0.2 s with 0.2 s left. An advance
  // of 0.15 s stays inside it, and the next 0.1 s ends it.
  EXPECT_NEAR(holder->sprite->elapsed, 0.5 * kPass, 1e-9);
  holder->advance(0.15);
  EXPECT_TRUE(holder->playing);
  holder->advance(0.1);
  EXPECT_FALSE(holder->playing);
  EXPECT_EQ(holder->sprite->flags & (kSpriteLoop | kSpritePlaying), 0u);
  EXPECT_EQ(holder->sprite->on_end, nullptr);

  // No pass to play: the last frame shows and the play is over at once.
  ASSERT_TRUE(holder->play_times("STAND", 0.0, 0));
  EXPECT_FALSE(holder->playing);
  // Frame 4 is the last of the pass. The advance of 1.0 s, longer than two passes, must not set it
  // moving again.
  EXPECT_EQ(holder->sprite->current_frame, 4);
  holder->advance(1.0);
  EXPECT_EQ(holder->sprite->current_frame, 4);
}

TEST_F(SpriteHolder, PlayAtTheLargestDoubleLoopsFromTheEnd) {
  auto holder = figure();
  ASSERT_TRUE(holder->play_at("RUN", std::numeric_limits<double>::max()));
  EXPECT_TRUE(holder->playing);
  // The largest double is taken as the end of a pass and starts at the full 0.4 s, not at some
  // remainder.
  EXPECT_DOUBLE_EQ(holder->sprite->elapsed, kPass);
  EXPECT_EQ(holder->sprite->flags & kSpriteLoop, kSpriteLoop);
  // Looping: it goes on into the next pass.
  holder->advance(1.0);
  EXPECT_TRUE(holder->playing);
  EXPECT_TRUE(holder->sprite->flags & kSpriteLoop);

  ASSERT_TRUE(holder->play_at("RUN", 1.0));  // 2.5 passes: half way
  EXPECT_NEAR(holder->sprite->elapsed, 0.2, 1e-9);
}

TEST_F(SpriteHolder, AMissingAnimationLeavesThePlayExceptForPlayAt) {
  auto holder = figure();
  ASSERT_TRUE(holder->play("RUN", false));
  EXPECT_FALSE(holder->play("NOPE", false));
  EXPECT_FALSE(holder->play_times("NOPE", 0.0, 2));
  EXPECT_TRUE(holder->playing);
  EXPECT_EQ(shown(*holder), "RUN_4");
  // play_at treats a missing name differently from the two calls above: it stops the running play
  // and clears the loop flag.
  EXPECT_FALSE(holder->play_at("NOPE", 0.0));
  EXPECT_FALSE(holder->playing);
  EXPECT_EQ(holder->sprite->flags & kSpriteLoop, 0u);
}

TEST_F(SpriteHolder, OnlyTheFiguresOwnAdvanceMovesTheSprite) {
  auto holder = figure();
  ASSERT_TRUE(holder->play("RUN", false));
  EXPECT_EQ(holder->sprite->flags & kSpritePlaying, 0u);
  // AdvanceAll passes this sprite by because kSpritePlaying is clear. The holder's own 0.25 s then
  // brings up frame 3. If stop had no effect, the last 0.1 s would reach 0.35 s and show frame 4.
  ISprite::AdvanceAll(0.25);  // the frame's pass over every sprite
  EXPECT_EQ(holder->sprite->current_frame, 1);
  holder->advance(0.25);
  EXPECT_EQ(holder->sprite->current_frame, 3);
  EXPECT_EQ(holder->sprite->flags & kSpritePlaying, 0u);
  holder->stop();
  holder->advance(0.1);
  EXPECT_EQ(holder->sprite->current_frame, 3);
}

TEST_F(SpriteHolder, RandomStartsFallInTheFirstThreeQuartersOfAPass) {
  auto holder = figure();
  bool differ = false;
  // -1 marks that there is no earlier start yet; after that each start is compared with the one
  // before it.
  double first = -1;
  for (int i = 0; i < 32; ++i) {
    ASSERT_TRUE(holder->play("RUN", true));
    const double at = holder->sprite->elapsed;
    EXPECT_GE(at, 0.0);
    // Three quarters of 0.4 s is 0.3 s, so a random start leaves more than 0.1 s of the first pass
    // to play.
    EXPECT_LT(at, 0.75 * kPass);
    if (first >= 0 && at != first) differ = true;
    first = at;
  }
  EXPECT_TRUE(differ);
  // A length that is zero, negative, infinite or NaN offers no range to draw from, so the start is
  // 0.
  for (double length : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_EQ(plovik::puppet::random_start_time(length), 0.0) << length;
}

TEST_F(SpriteHolder, LengthsOfAnimationsAndOfTheFirstVariant) {
  auto holder = figure();
  EXPECT_DOUBLE_EQ(holder->anime_length("RUN_2"), kPass);
  // anime_length takes the exact name, and the file has RUN_0 to RUN_4 but no bare RUN. STAND
  // below is the reverse: it exists, but without a numbered variant variant_length finds nothing.
  EXPECT_EQ(holder->anime_length("RUN"), 0.0);
  EXPECT_DOUBLE_EQ(holder->variant_length("RUN"), kPass);
  EXPECT_DOUBLE_EQ(holder->variant_length("DIAG"), kPass);
  // 1 and 3 are missing: 2 (a shorter pass) comes before 0.
  EXPECT_DOUBLE_EQ(holder->variant_length("TRIO"), 0.2);
  EXPECT_EQ(holder->variant_length("STAND"), 0.0);
}

TEST_F(SpriteHolder, PoseCopiesPlacementColourMirrorAndLean) {
  auto holder = figure();
  holder->facing = kPi / 2;
  ASSERT_TRUE(holder->play("RUN", false));
  const float scale[2] = {2.0f, 3.0f};
  holder->pose(nullptr, D3DXVECTOR3(1, 2, 3), scale, 0.01f, 0x80FF0000);
  const ISprite& s = *holder->sprite;
  EXPECT_EQ((D3DXVECTOR3(s.x3, s.y3, s.z3)), D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(s.scale_x, 2.0f);
  EXPECT_EQ(s.scale_y, 3.0f);
  // The pose's scale holds two values, so the third axis stays at 1.
  EXPECT_EQ(s.scale_z, 1.0f);
  EXPECT_EQ(s.color, 0x80FF0000u);
  // A finite lean sets the eye-ray flag. The second pose, with NaN and the other side facing, must
  // clear both flags and not leave them from the first.
  EXPECT_EQ(s.flags & (kSpriteMirrorX | kSpriteGroundDepthEyeRay), kSpriteMirrorX | kSpriteGroundDepthEyeRay);
  holder->facing = 3 * kPi / 2;
  holder->pose(nullptr, D3DXVECTOR3(1, 2, 3), scale, kNone, 0x80FF0000);
  EXPECT_EQ(s.flags & (kSpriteMirrorX | kSpriteGroundDepthEyeRay), 0u);
}

TEST_F(SpriteHolder, RetainedCopiesKeepTheDefinitionLoaded) {
  auto holder = figure();
  SpriteDefinition* definition = holder->sprite->definition;
  const int32_t references = definition->ref_count;
  // A counted play gives the sprite an end handler, which the copy must not inherit: the handler
  // serves the holder, and the copy may outlive that.
  ASSERT_TRUE(holder->play_times("RUN", 0.0, 1));
  plovik::puppet::retained_t kept;
  holder->retain_data(kept);
  ASSERT_EQ(kept.size(), 1u);
  const auto* copy = static_cast<const ISprite*>(kept[0].get());
  EXPECT_EQ(copy->on_end, nullptr);
  EXPECT_EQ(copy->definition, definition);
  EXPECT_NE(copy->serial, holder->sprite->serial);
  // The copy holds a reference of its own. When the holder goes, one reference is dropped and the
  // count is back at its first value, so the definition stays loaded for the copy.
  EXPECT_EQ(definition->ref_count, references + 1);
  holder.reset();
  EXPECT_EQ(definition->ref_count, references);
  ISprite::AdvanceAll(1.0);  // the copy outlives its holder safely
  kept.clear();
}

TEST_F(SpriteHolder, HoldersWithoutADrawableDoNothing) {
  plovik::puppet::holder_recipe_t unknown;
  unknown.kind = 'Q';
  unknown.name = "unit\\figure";
  std::unique_ptr<plovik::puppet::holder_t> holders[] = {
      plovik::puppet::make_holder(unknown),
      std::make_unique<sprite_t>("unit\\absent", 0),
  };
  // An unknown kind and a missing sprite file must behave alike. For the unknown kind make_holder
  // returns a holder that does nothing, not null.
  for (auto& holder : holders) {
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(holder->play("RUN", false));
    EXPECT_FALSE(holder->play_at("RUN", 0.0));
    EXPECT_FALSE(holder->play_times("RUN", 0.0, 1));
    EXPECT_EQ(holder->anime_length("RUN_0"), 0.0);
    EXPECT_EQ(holder->variant_length("RUN"), 0.0);
    EXPECT_FALSE(holder->playing);
    plovik::puppet::retained_t kept;
    holder->retain_data(kept);
    EXPECT_TRUE(kept.empty());
    const float scale[2] = {1, 1};
    holder->pose(nullptr, D3DXVECTOR3(0, 0, 0), scale, kNone, 0xFFFFFFFF);
    holder->advance(0.1);
    // Cleared after the pose and the advance, so that the check below covers just the renders of
    // passes 1 to 7.
    platform::d3d9::clear_recorded_calls(device_);
    plovik::render::pass_t pass;
    for (int32_t id = 1; id <= 7; ++id) {
      pass.pass = id;
      holder->render(pass, 255, nullptr);
    }
    EXPECT_TRUE(platform::d3d9::recorded_calls(device_).empty());
  }
}

TEST_F(SpriteHolder, TheKindLetterChoosesTheHolder) {
  plovik::puppet::holder_recipe_t recipe;
  recipe.kind = 'S';
  recipe.name = "unit\\figure";
  recipe.digit_mode = 1;
  auto holder = plovik::puppet::make_holder(recipe);
  // The cast gives null unless kind S made a sprite_t. digit_mode has to arrive from the recipe,
  // as it decides whether names like LONG_00 are found.
  auto* sprite = dynamic_cast<sprite_t*>(holder.get());
  ASSERT_NE(sprite, nullptr);
  EXPECT_NE(sprite->sprite, nullptr);
  EXPECT_EQ(sprite->digit_mode, 1);
  EXPECT_EQ(sprite->sprite->flags & kSpriteDrawnByList, 0u);
}

}  // namespace
}  // namespace puppet_holder_test
