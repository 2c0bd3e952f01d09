// Playing animations: frame timing, loops, events, moves, the callbacks,
// mirroring and the program-wide advance with sprites deleted on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sprite_fixture.h"

namespace sprite_test {
namespace sprite_playback_test {

// Builds a set with one texture and one cell, though the scripts below name frames up to 9. That
// is enough because the tests read current_frame and positions and do not draw. The magic matters:
// "SPA4" and "SPA2" are used with two-part moves, "SPX0" with three-part ones.
sprite_file_desc_t with_scripts(const std::string& magic, std::vector<sprite_animation_desc_t> a) {
  sprite_file_desc_t desc;
  desc.magic = magic;
  desc.textures = {{"t.png", 0}};
  desc.cells = {{0, 1, 0, 0, 4, 4, 0, 0}};
  desc.animations = std::move(a);
  return desc;
}

// A sprite on the heap holding a definition of its own.
std::unique_ptr<ISprite> make_sprite(const sprite_file_desc_t& desc) {
  auto sprite = std::make_unique<ISprite>();
  // The sprite takes over the one reference that ParseDefinition returns, so nothing here releases
  // it. SpriteCopy relies on this when it expects ref_count to be 1 before any copy is made.
  sprite->definition = ParseDefinition(desc);
  sprite->scale_x = sprite->scale_y = sprite->scale_z = 1.0f;
  return sprite;
}

// A sprite that reports its destruction.
struct tracked_sprite_t : ISprite {
  explicit tracked_sprite_t(bool* gone_flag) : gone(gone_flag) {}
  ~tracked_sprite_t() override { *gone = true; }
  // Points outside the sprite, so the test can still read the flag once the sprite is gone.
  bool* gone;
};

// Set as on_event, with on_event_user pointing at the instance, which must therefore outlive any
// advance that can fire an event. Letters arrive as numbers from 0, so "a" is 0 and "b" is 1. The
// result is handed back to the sprite, where 0 means delete it.
struct events_t {
  std::vector<int32_t> letters;
  std::vector<int32_t> frames;  // the current frame when each fired
  int result = 1;
  static int record(ISprite* sprite, int32_t letter, void* user) {
    auto* self = static_cast<events_t*>(user);
    self->letters.push_back(letter);
    self->frames.push_back(sprite->current_frame);
    return self->result;
  }
};

TEST(SpritePlayback, FramesFollowTheFrameTimeAndMovesSpreadOverThePattern) {
  for (bool mirror : {false, true}) {
    SCOPED_TRACE(mirror ? "mirror x" : "plain");
    // Four frames of 100 ms make 400 ms, and a move of 40 shared by four frames gives 10 a frame.
    auto sprite = make_sprite(with_scripts("SPA4", {{"walk", "s100 p1-4 m40,0"}}));
    const float sign = mirror ? -1.0f : 1.0f;
    ASSERT_TRUE(sprite->SetAnimation("WALK", kSpritePlaying | (mirror ? kSpriteMirrorX : 0), 0.0));
    EXPECT_DOUBLE_EQ(sprite->GetAnimationLength(nullptr), 0.4);
    EXPECT_EQ(sprite->current_frame, 1);
    // The first frame's share of the move is applied by SetAnimation itself, before any Advance.
    EXPECT_EQ(sprite->x, 10.0f * sign);
    // The steps add up to 0.05, 0.11, 0.21, 0.31 and 0.36 s. Frame and position change just where
    // the sum passes 0.1, 0.2 and 0.3, so the first and last steps change nothing.
    struct step_t {
      double dt;
      int32_t frame;
      float x;
    } steps[] = {{0.05, 1, 10}, {0.06, 2, 20}, {0.1, 3, 30}, {0.1, 4, 40}, {0.05, 4, 40}};
    for (const auto& s : steps) {
      EXPECT_TRUE(sprite->Advance(s.dt));
      EXPECT_EQ(sprite->current_frame, s.frame);
      EXPECT_EQ(sprite->x, s.x * sign);
      EXPECT_EQ(sprite->y, 0.0f);
    }
    EXPECT_TRUE(sprite->flags & kSpritePlaying);
    // Past 400 ms the script ends: the last frame stays, playing stops.
    EXPECT_TRUE(sprite->Advance(0.1));
    EXPECT_FALSE(sprite->flags & kSpritePlaying);
    EXPECT_EQ(sprite->current_frame, 4);
    EXPECT_EQ(sprite->x, 40.0f * sign);
    // A sprite that has stopped still returns true from Advance; false is kept for other cases,
    // such as a missing definition or a callback that returned 0.
    EXPECT_TRUE(sprite->Advance(1.0));
    EXPECT_EQ(sprite->current_frame, 4);
  }
}

TEST(SpritePlayback, MirrorYNegatesVerticalMovesAndThreeDimensionalSetsMoveInWorldUnits) {
  auto flat = make_sprite(with_scripts("SPA2", {{"fall", "s10 p1,2 m0,-7"}}));
  ASSERT_TRUE(flat->SetAnimation("fall", kSpritePlaying | kSpriteMirrorY, 0.0));
  // -7 / 2 per frame truncates to -3, negated by the mirror.
  EXPECT_EQ(flat->y, 3.0f);
  // 11 ms passes the 10 ms of frame 1, so frame 2 adds its own 3. The total is 6 and not 7,
  // because the part lost in truncation is not made up later.
  flat->Advance(0.011);
  EXPECT_EQ(flat->y, 6.0f);

  // Three-part moves are not truncated: the halves 0.5, 1.25 and -1.5 are added once for each of
  // the two frames and reach the full 1, 2.5 and -3.
  auto deep = make_sprite(with_scripts("SPX0", {{"fly", "s10 p1,2 m1,2.5,-3"}}));
  ASSERT_TRUE(deep->SetAnimation("fly", kSpritePlaying | kSpriteMirrorX, 0.0));
  deep->Advance(0.011);
  EXPECT_FLOAT_EQ(deep->x3, 1.0f);  // mirroring leaves world moves alone
  EXPECT_FLOAT_EQ(deep->y3, 2.5f);
  EXPECT_FLOAT_EQ(deep->z3, -3.0f);
  // World moves go to x3, y3 and z3 and leave the flat position alone.
  EXPECT_EQ(deep->x, 0.0f);
}

TEST(SpritePlayback, APatternWithoutAMoveKeepsTheLastMovement) {
  // The move gives 20 / 2 = 10 a frame. Frames 3 and 4 have no move of their own and go on adding
  // 10, which makes 40; if the movement were reset at the new pattern, x would stop at 20.
  auto sprite = make_sprite(with_scripts("SPA4", {{"a", "s100 p1,2 m20,0 p3,4"}}));
  ASSERT_TRUE(sprite->SetAnimation("a", kSpritePlaying, 0.0));
  sprite->Advance(0.35);
  EXPECT_EQ(sprite->current_frame, 4);
  EXPECT_EQ(sprite->x, 40.0f);
}

TEST(SpritePlayback, EventsFireInTheStepThatReachesThem) {
  // Without an "s" command a frame lasts 20 ms, so frame 2 starts at 20 ms and frame 3 at 40 ms.
  // The event stands after frame 2 in the script.
  auto sprite = make_sprite(with_scripts("SPA4", {{"a", "p1,2,a,3"}}));
  events_t events;
  sprite->on_event = &events_t::record;
  sprite->on_event_user = &events;
  ASSERT_TRUE(sprite->SetAnimation("a", kSpritePlaying, 0.0));
  sprite->Advance(0.021);
  EXPECT_EQ(sprite->current_frame, 2);
  EXPECT_TRUE(events.letters.empty());
  // At 41 ms the step leaves frame 2 and meets the event on its way to frame 3. The callback
  // therefore still sees frame 2 as current, although frame 3 is current once Advance returns.
  sprite->Advance(0.02);
  EXPECT_EQ(sprite->current_frame, 3);
  EXPECT_EQ(events.letters, std::vector<int32_t>{0});
  EXPECT_EQ(events.frames, std::vector<int32_t>{2});
}

TEST(SpritePlayback, ALongStepRunsTheInterveningPatternsAtOnce) {
  auto sprite = make_sprite(with_scripts("SPA4", {{"a", "s100 p1,2,a p3,b p4"}}));
  events_t events;
  sprite->on_event = &events_t::record;
  sprite->on_event_user = &events;
  ASSERT_TRUE(sprite->SetAnimation("a", kSpritePlaying, 0.0));
  // One step of 350 ms crosses three frame limits. Frames 2 and 3 each become current in turn, so
  // their events see the right frame instead of the final one.
  EXPECT_TRUE(sprite->Advance(0.35));
  EXPECT_EQ(sprite->current_frame, 4);
  EXPECT_EQ(events.letters, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(events.frames, (std::vector<int32_t>{2, 3}));
}

TEST(SpritePlayback, ALoopRestartsWithTheSurplusTime) {
  auto sprite = make_sprite(with_scripts("SPA4", {{"a", "s100 p1,2"}}));
  std::vector<double> ends;
  sprite->on_end = [](ISprite*, double t, void* user) {
    static_cast<std::vector<double>*>(user)->push_back(t);
    return 1;
  };
  sprite->on_end_user = &ends;
  ASSERT_TRUE(sprite->SetAnimation("a", kSpritePlaying | kSpriteLoop, 0.0));
  // The script lasts 200 ms, so 0.25 s overruns it by 0.05 s. That surplus is what on_end receives
  // and what elapsed holds after the restart, which puts the sprite back on frame 1.
  EXPECT_TRUE(sprite->Advance(0.25));
  EXPECT_TRUE(sprite->flags & kSpritePlaying);
  EXPECT_EQ(sprite->current_frame, 1);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(ends[0], 0.05, 1e-9);
  EXPECT_NEAR(sprite->elapsed, 0.05, 1e-9);
  // 0.05 + 0.06 = 0.11 s passes the first 100 ms; had the surplus been dropped, 0.06 s would still
  // show frame 1.
  sprite->Advance(0.06);
  EXPECT_EQ(sprite->current_frame, 2);
}

TEST(SpritePlayback, CallbacksThatReturnZeroStopTheAdvance) {
  auto sprite = make_sprite(with_scripts("SPA4", {{"a", "s100 p1,2"}}));
  std::vector<double> steps;
  sprite->speed = 1.0f;
  sprite->on_advance = [](ISprite*, double s, void* user) {
    static_cast<std::vector<double>*>(user)->push_back(s);
    return 0;
  };
  sprite->on_advance_user = &steps;
  ASSERT_TRUE(sprite->SetAnimation("a", kSpritePlaying, 0.0));
  EXPECT_TRUE(steps.empty());  // a start at time 0 has no step to report
  sprite->speed = 2.0f;
  // The callback gets the step after scaling by speed, 0.06 * 2 = 0.12 s. That would be enough to
  // reach frame 2, so staying on frame 1 shows that the zero result cut the advance short.
  EXPECT_FALSE(sprite->Advance(0.06));
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_DOUBLE_EQ(steps[0], 0.12);
  // The frame steps did not run.
  EXPECT_EQ(sprite->current_frame, 1);

  // on_advance has to go first, since its zero result would end the advance before the script's
  // end is reached.
  sprite->on_advance = nullptr;
  sprite->on_end = [](ISprite*, double, void*) { return 0; };
  EXPECT_FALSE(sprite->Advance(1.0));
  // A zero from on_end returns before the playing flag is cleared, unlike a script that ends
  // without a callback.
  EXPECT_TRUE(sprite->flags & kSpritePlaying);
}

TEST(SpritePlayback, AnEventCallbackReturningZeroDeletesTheSprite) {
  bool gone = false;
  // Held by a plain pointer because Advance deletes the sprite itself; an owning pointer would
  // delete it a second time.
  auto* sprite = new tracked_sprite_t(&gone);
  sprite->definition = ParseDefinition(with_scripts("SPA4", {{"a", "p1,2,a,3"}}));
  events_t events;
  events.result = 0;
  sprite->on_event = &events_t::record;
  sprite->on_event_user = &events;
  ASSERT_TRUE(sprite->SetAnimation("a", kSpritePlaying, 0.0));
  EXPECT_TRUE(sprite->Advance(0.021));
  EXPECT_FALSE(gone);
  // The event fires here and the sprite is deleted inside the call. False tells the caller not to
  // touch the pointer again.
  EXPECT_FALSE(sprite->Advance(0.02));
  EXPECT_TRUE(gone);
  for (ISprite* s = FirstSprite(); s; s = NextSprite(s)) EXPECT_NE(s, static_cast<ISprite*>(sprite));
}

TEST(SpritePlayback, StartingAtATimeLandsOnThatFrame) {
  auto sprite = make_sprite(with_scripts("SPA4", {{"a", "s100 p1-5"}}));
  // 0.25 s at 100 ms a frame falls in the third frame, which covers 200 to 300 ms.
  ASSERT_TRUE(sprite->SetAnimation("a", kSpritePlaying, 0.25));
  EXPECT_EQ(sprite->current_frame, 3);
  // An unknown name is refused before the sprite's state changes, so the animation that was
  // playing keeps its frame.
  EXPECT_FALSE(sprite->SetAnimation("missing", kSpritePlaying, 0.0));
  EXPECT_EQ(sprite->current_frame, 3);
}

TEST(SpritePlayback, ScriptsThatTakeNoTimeOrWereDiscardedEndCleanly) {
  // "z" has a frame but no duration, so a loop makes no progress in time. In "d" the ";" is an
  // unknown command, which drops the code and leaves an empty script.
  auto zero = make_sprite(with_scripts("SPA4", {{"z", "s0 p1"}, {"d", "p1;"}}));
  ASSERT_TRUE(zero->SetAnimation("z", kSpritePlaying | kSpriteLoop, 0.0));
  EXPECT_TRUE(zero->Advance(5.0));  // returns instead of restarting for ever
  EXPECT_EQ(zero->current_frame, 1);

  // Starting an empty script succeeds and ends at once: the playing flag is cleared and no frame
  // is current, shown as -1.
  ASSERT_TRUE(zero->SetAnimation("d", kSpritePlaying, 0.0));
  EXPECT_FALSE(zero->flags & kSpritePlaying);
  EXPECT_EQ(zero->current_frame, -1);
  EXPECT_DOUBLE_EQ(zero->GetAnimationLength("d"), 0.02);  // the duration counted before the discard
}

TEST(SpritePlayback, AStepOfZeroOrAStoppedSpriteChangesNothing) {
  auto sprite = make_sprite(with_scripts("SPA4", {{"a", "s10 p1-9"}}));
  ASSERT_TRUE(sprite->SetAnimation("a", kSpritePlaying, 0.0));
  sprite->drawn = 1;
  // A zero step still clears the drawn mark; it just moves no time.
  EXPECT_TRUE(sprite->Advance(0.0));
  EXPECT_EQ(sprite->drawn, 0);
  EXPECT_EQ(sprite->current_frame, 1);
  sprite->flags &= ~kSpritePlaying;
  EXPECT_TRUE(sprite->Advance(0.5));
  EXPECT_EQ(sprite->current_frame, 1);
  // Without a definition both calls fail, whereas a stopped sprite that has one returns true.
  ISprite empty;
  EXPECT_FALSE(empty.Advance(0.1));
  EXPECT_FALSE(empty.SetAnimation("a", kSpritePlaying, 0.0));
}

TEST(SpritePlayback, AnimationsAreFoundIgnoringCaseWithinTheirLength) {
  // The third name is written as two literals because "b" is a hex digit: joined to the escape
  // before it, it would be read as part of that escape.
  auto sprite = make_sprite(with_scripts("SPA4", {{"Walk", "p1"},
                                                  {"run", "p1"},
                                                  {"\x83\x61"
                                                   "b",
                                                   "p1"}}));
  EXPECT_EQ(sprite->FindAnimation("walk"), 0);
  EXPECT_EQ(sprite->FindAnimation("RUN"), 1);
  // The length limits the name to its first three characters, so "runner" is compared as "run".
  // Without it, the whole name must match.
  EXPECT_EQ(sprite->FindAnimation("runner", 3), 1);
  EXPECT_EQ(sprite->FindAnimation("runner"), -1);
  EXPECT_EQ(sprite->FindAnimation(nullptr), -1);
  // The second byte of a double-byte character is not a letter to fold.
  EXPECT_EQ(sprite->FindAnimation("\x83\x61"
                                  "B"),
            2);
  // 0x61 and 0x41 are "a" and "A" in ASCII, so folding byte by byte would wrongly match this name.
  // The final "B" is a single-byte letter and does fold.
  EXPECT_EQ(sprite->FindAnimation("\x83\x41"
                                  "B"),
            -1);
  const std::string long_name(300, 'w');
  EXPECT_EQ(sprite->FindAnimation(long_name.c_str()), -1);
  ISprite empty;
  EXPECT_EQ(empty.FindAnimation("walk"), -1);
  EXPECT_EQ(empty.GetAnimationLength("walk"), 0.0);
}

TEST(SpriteCopy, ACopySharesTheDefinitionWithAReferenceOfItsOwn) {
  auto original = make_sprite(with_scripts("SPA4", {{"a", "s100 p1-4 m40,0"}}));
  SpriteDefinition* def = original->definition;
  ASSERT_TRUE(original->SetAnimation("a", kSpritePlaying, 0.15));
  EXPECT_EQ(def->ref_count, 1);
  {
    // The copy constructor adds a reference and gives the copy a serial of its own; assignment,
    // further down, copies the serial as well.
    ISprite copy(*original);
    EXPECT_EQ(def->ref_count, 2);
    EXPECT_EQ(copy.definition, def);
    EXPECT_NE(copy.serial, original->serial);
    EXPECT_EQ(copy.current_frame, 2);
    // The copy plays on from the same place.
    copy.Advance(0.1);
    // The copy starts from the original's 0.15 s, and 0.1 s more makes 0.25 s, which is frame 3.
    // The original keeps its own time.
    EXPECT_EQ(copy.current_frame, 3);
    EXPECT_EQ(original->current_frame, 2);

    ISprite assigned;
    assigned = *original;
    EXPECT_EQ(def->ref_count, 3);
    EXPECT_EQ(assigned.serial, original->serial);  // a duplicate takes its serial from the caller
    // Self-assignment must leave the count alone; a release without a matching new reference would
    // let the definition go while others still use it.
    assigned = assigned;
    EXPECT_EQ(def->ref_count, 3);
    // Assigning another sprite releases the old definition.
    ISprite other_owner;
    // The count goes from 3 to 4 here and back to 3 on the next line, when an empty sprite
    // replaces the definition.
    other_owner = assigned;
    other_owner = ISprite();
    EXPECT_EQ(def->ref_count, 3);
  }
  // The copy and the assigned sprite give back their references as they leave the scope, which
  // leaves the original's.
  EXPECT_EQ(def->ref_count, 1);
}

TEST(SpriteCopy, AssignmentReleasesTheDefinitionItReplaces) {
  auto a = make_sprite(with_scripts("SPA4", {{"a", "p1"}}));
  auto b = make_sprite(with_scripts("SPA4", {{"b", "p1"}}));
  // Compared as a difference, so other definitions in the list do not matter. The replaced one had
  // a single reference and leaves the list when that is released.
  const size_t before = SpriteDefinitionList().size();
  *a = *b;
  EXPECT_EQ(SpriteDefinitionList().size(), before - 1);
  EXPECT_EQ(b->definition->ref_count, 2);
}

// Sprites of the program-wide pass that count their advances and may delete
// another sprite (or themselves) from their event callback.
struct pass_sprite_t : ISprite {
  // The callback casts its ISprite back to pass_sprite_t, so it must not be set on a sprite of
  // another type.
  pass_sprite_t(int* advances_out, bool* gone_out) : advances(advances_out), gone(gone_out) {
    on_advance = [](ISprite* s, double, void*) {
      ++*static_cast<pass_sprite_t*>(s)->advances;
      return 1;
    };
  }
  ~pass_sprite_t() override { *gone = true; }
  int* advances;
  bool* gone;
  ISprite* victim = nullptr;
};

// Returning 0 leaves the deletion to the caller, so a sprite that is its own victim must not be
// deleted here too. With no victim set, the delete does nothing.
int delete_victim(ISprite* s, int32_t, void*) {
  auto* self = static_cast<pass_sprite_t*>(s);
  if (self->victim == s) return 0;  // deletes itself
  delete self->victim;
  return 1;
}

TEST(SpriteRegistry, SpritesDeletedByCallbacksDuringTheAdvanceAreNotReachedAgain) {
  // The event follows frame 1, which lasts 10 ms, so a pass of 15 ms reaches it in each sprite
  // that gets its turn.
  const auto desc = with_scripts("SPA4", {{"a", "s10 p1,a,2"}});
  int advances[4] = {};
  bool gone[4] = {};
  pass_sprite_t* s[4];
  for (int i = 0; i < 4; ++i) {
    s[i] = new pass_sprite_t(&advances[i], &gone[i]);
    s[i]->definition = ParseDefinition(desc);
    ASSERT_TRUE(s[i]->SetAnimation("a", kSpritePlaying, 0.0));
  }
  // 0 deletes 2 (later in the list), 1 deletes itself, 3 deletes 0 (earlier).
  s[0]->victim = s[2];
  s[1]->victim = s[1];
  s[3]->victim = s[0];
  // Sprite 2 has no event callback, as it should be gone before the pass gets to it.
  for (int i : {0, 1, 3}) s[i]->on_event = &delete_victim;
  // The pass runs in order of creation. 0 deletes 2, which the pass must then skip; 1 deletes
  // itself, so the next sprite cannot be read from it afterwards; 3 deletes 0, which has already
  // had its turn.
  ISprite::AdvanceAll(0.015);
  EXPECT_TRUE(gone[0]);
  EXPECT_TRUE(gone[1]);
  EXPECT_TRUE(gone[2]);
  EXPECT_FALSE(gone[3]);
  EXPECT_EQ(advances[0], 1);
  EXPECT_EQ(advances[2], 0);  // deleted before its turn
  EXPECT_EQ(advances[3], 1);
  // The registry is shared by the whole program, so this holds only if earlier tests have
  // destroyed their sprites.
  EXPECT_EQ(FirstSprite(), static_cast<ISprite*>(s[3]));
  EXPECT_EQ(NextSprite(s[3]), nullptr);
  delete s[3];
}

TEST(SpriteRegistry, ThePassSkipsDetachedSpritesAndClearsDrawnFlagsOnAZeroStep) {
  const auto desc = with_scripts("SPA4", {{"a", "s10 p1-9"}});
  auto attached = make_sprite(desc);
  auto detached = make_sprite(desc);
  ASSERT_TRUE(attached->SetAnimation("a", kSpritePlaying, 0.0));
  ASSERT_TRUE(detached->SetAnimation("a", kSpritePlaying, 0.0));
  detached->detached = 1;
  // Detached sprites stay in the list and are still found by walking it; it is the timed pass that
  // leaves them out.
  EXPECT_EQ(FirstSprite(), attached.get());
  EXPECT_EQ(NextSprite(attached.get()), detached.get());
  // 25 ms at 10 ms a frame reaches frame 3, while the detached sprite stays on the frame it
  // started with.
  ISprite::AdvanceAll(0.025);
  EXPECT_EQ(attached->current_frame, 3);
  EXPECT_EQ(detached->current_frame, 1);
  attached->drawn = detached->drawn = 1;
  // The zero step clears the drawn mark on the detached sprite too, though a timed pass does not
  // advance it.
  ISprite::AdvanceAll(0.0);
  EXPECT_EQ(attached->drawn, 0);
  EXPECT_EQ(detached->drawn, 0);
  EXPECT_EQ(attached->current_frame, 3);
}

}  // namespace sprite_playback_test
}  // namespace sprite_test
