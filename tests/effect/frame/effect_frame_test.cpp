// The effect frame: start delays, time groups, volumes, the keep path, the
// draw sweeps and their states, and the clear.
#include <gtest/gtest.h>

#include <deque>

#include "../probe_effect.h"
#include "core/layer3d/scene_services.h"
#include "effect/base/effect_handle.h"
#include "effect/base/effect_table.h"
#include "effect/frame/effect_frame.h"
#include "framework/sound/play_sound_effect.h"
#include "support/effect_harness.h"

namespace effect_test {
namespace {

class EffectFrameTest : public effect_fixture_t {
 protected:
  // Logs outlive the effects, which the fixture clears after the test.
  probe_log_t& new_log() { return logs_.emplace_back(); }
  // Each probe writes to its log by reference, so adding a log must not move the earlier ones; a
  // deque keeps them in place.
  std::deque<probe_log_t> logs_;
};

TEST_F(EffectFrameTest, AStartDelayWaitsThenStartsWithAStepOfZero) {
  probe_log_t& log = new_log();
  // The probe enters itself in the table, which deletes it when it ends or is cleared, so no
  // pointer is kept here.
  new probe_t(log, 16, -0.5);
  struct row_t {
    size_t updates;
    double step, elapsed;
  };
  // The delay counts up from -0.5 to -0.3 and -0.1. The third step would reach 0.1, but the effect
  // starts at 0 with a step of 0, so the overshoot is dropped and the later steps give 0.2 and
  // 0.4.
  const row_t rows[] = {{0, 0, 0}, {0, 0, 0}, {1, 0.0, 0.0}, {2, 0.2, 0.2}, {3, 0.2, 0.4}};
  for (const row_t& r : rows) {
    UpdateEffects(0.2);
    ASSERT_EQ(log.updates.size(), r.updates);
    if (r.updates == 0) continue;
    EXPECT_NEAR(log.updates.back().step, r.step, 1e-12);
    EXPECT_NEAR(log.updates.back().elapsed, r.elapsed, 1e-12);
  }
}

TEST_F(EffectFrameTest, AnEffectOutsideTheTimeMaskStaysFrozen) {
  probe_log_t& log = new_log();
  auto* waiting = new probe_t(log, 16, -0.1);
  probe_log_t& running_log = new_log();
  new probe_t(running_log, 16);
  // The probes do not belong to this group. The waiting one gets no update and its delay stands
  // still; the one without a delay is still updated, but with steps of zero.
  CurrentTimeMask = kEffectGroupBackdrop;
  UpdateEffects(0.5);
  UpdateEffects(0.5);
  // The mask is global, so it goes back before the checks: a failed ASSERT leaves the test at
  // once.
  CurrentTimeMask = 0xFFFFFFFFu;
  EXPECT_TRUE(log.updates.empty());
  EXPECT_DOUBLE_EQ(waiting->elapsed, -0.1);
  ASSERT_EQ(running_log.updates.size(), 2u);
  EXPECT_EQ(running_log.updates[1].step, 0.0);
  EXPECT_EQ(running_log.updates[1].elapsed, 0.0);
}

TEST_F(EffectFrameTest, AnUpdateRunsWithTheEffectsVolumeAndGroup) {
  // Volume and group flag are taken when the probe is made. Both globals are changed back before
  // the update, so the values logged there can come from the effect alone, and the loop must
  // restore the globals afterwards.
  CurrentEffectVolume = 40;
  SpawnGroupFlag = true;
  probe_log_t& log = new_log();
  new probe_t(log, 16);
  SpawnGroupFlag = false;
  CurrentEffectVolume = 100;
  probe_log_t& child_log = new_log();
  probe_t* child = nullptr;
  UpdateEffects(0.1);
  ASSERT_EQ(log.updates.size(), 1u);
  EXPECT_EQ(log.updates[0].volume, 40);
  EXPECT_TRUE(log.updates[0].group_flag);
  EXPECT_EQ(CurrentEffectVolume, 100);
  EXPECT_FALSE(SpawnGroupFlag);
  // What it makes while updated joins its time group.
  probe_t* parent = static_cast<probe_t*>(effect_table.slots[0]);
  // The parent was made with the group flag set, so the flag is up again while it updates and the
  // child picks up the spawned group.
  parent->on_update = [&] {
    if (!child) child = new probe_t(child_log, 16);
  };
  UpdateEffects(0.1);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->time_mask, kEffectGroupSpawned);
  EXPECT_TRUE(child_log.updates.empty()) << "an effect made during the loop waits for the next frame";
}

TEST_F(EffectFrameTest, AnEffectEndingAtItsFirstUpdateIsNeverDrawn) {
  probe_log_t& log = new_log();
  // The last argument is how many updates pass before the one that ends the probe: 0 ends it at
  // the first, 1 at the second.
  new probe_t(log, 0, 0.0, 0);
  frames.step(0.1);
  EXPECT_EQ(log.updates.size(), 1u);
  EXPECT_EQ(log.deleted, 1);
  EXPECT_TRUE(log.draws.empty());
  EXPECT_EQ(effect_table.live_count(0), 0);
}

TEST_F(EffectFrameTest, AKeptEffectThatEndsLeavesTheTableButLives) {
  probe_log_t& log = new_log();
  auto* kept = new probe_t(log, 0, 0.0, 1);
  // With this flag an ending effect is taken out of the table but not deleted, so whoever holds
  // the pointer must delete it, as the test does below.
  kept->flags |= kEffectFlagKeep;
  // The second update ends it; the third frame finds it gone from the table, so the count stays at
  // two.
  frames.run(3, 0.1);
  EXPECT_EQ(log.updates.size(), 2u);
  EXPECT_EQ(log.deleted, 0);
  EXPECT_FALSE(kept->registered());
  EXPECT_TRUE(kept->started());
  // The effect still remembers its slot number after leaving, but the slot itself is empty.
  EXPECT_EQ(effect_table.slots[static_cast<size_t>(kept->table_slot)], nullptr);
  EXPECT_EQ(log.draws.size(), 1u) << "drawn once, between its two updates";
  delete kept;
  EXPECT_EQ(log.deleted, 1);
}

TEST_F(EffectFrameTest, PassesDrawTheirSweepsWithTheirColourOperations) {
  probe_log_t& one = new_log();
  probe_log_t& two = new_log();
  probe_log_t& three = new_log();
  probe_log_t& four = new_log();
  probe_log_t& five = new_log();
  new probe_t(one, 1);
  new probe_t(two, 2);
  new probe_t(three, 3);
  new probe_t(four, 4);
  new probe_t(five, 5);
  // A zero update starts the probes; effects that have not started are not drawn.
  UpdateEffects(0);
  // Gives the stage a known operation, so the plain sweeps and the final restore can be told from
  // the doubled ones.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // Pass 3 is not asked for by itself. Pass 4 sweeps its effects doubled and then plain, while
  // pass 5 sweeps its own doubled and then pass 3's plain.
  for (int32_t pass : {1, 2, 4, 5}) DrawEffects(pass, 0xFFFFFFFFu);
  EXPECT_EQ(one.draws.size(), 2u) << "pass 1 draws twice";
  EXPECT_EQ(two.draws.size(), 1u);
  ASSERT_EQ(three.draws.size(), 2u) << "pass 3 rides on passes 2 and 5";
  EXPECT_EQ(three.draws[1].colour_op, DWORD(D3DTOP_MODULATE)) << "after pass 5's doubled sweep";
  ASSERT_EQ(four.draws.size(), 2u);
  EXPECT_EQ(four.draws[0].colour_op, DWORD(D3DTOP_MODULATE2X));
  EXPECT_EQ(four.draws[1].colour_op, DWORD(D3DTOP_MODULATE));
  ASSERT_EQ(five.draws.size(), 1u);
  EXPECT_EQ(five.draws[0].colour_op, DWORD(D3DTOP_MODULATE2X));
  DWORD op = 0;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
  EXPECT_EQ(op, DWORD(D3DTOP_MODULATE));
}

TEST_F(EffectFrameTest, PassTwoDrawsPassThreeAloneAndAnEmptyPassTouchesNothing) {
  probe_log_t& three = new_log();
  new probe_t(three, 3);
  UpdateEffects(0);
  // Pass 2 has no effects of its own here, yet it must still run for the sake of pass 3.
  DrawEffects(2, 0xFFFFFFFFu);
  EXPECT_EQ(three.draws.size(), 1u);
  // Pass 4 is empty, so even its state changes must be skipped: nothing at all may reach the
  // device.
  platform::d3d9::clear_recorded_calls(device_);
  DrawEffects(4, 0xFFFFFFFFu);
  EXPECT_TRUE(platform::d3d9::recorded_calls(device_).empty());
}

TEST_F(EffectFrameTest, PassZeroSetsItsStatesInOrderAndRestoresThemInReverse) {
  probe_log_t& log = new_log();
  new probe_t(log, 0);
  UpdateEffects(0);
  platform::d3d9::clear_recorded_calls(device_);
  DrawEffects(0, 0xFFFFFFFFu);
  std::vector<DWORD> states;
  for (const auto& c : platform::d3d9::recorded_calls(device_))
    if (c.call == platform::d3d9::call_t::set_render_state) states.push_back(c.a);
  // Six states are set on the way in and the same six put back in reverse, so the list reads alike
  // from both ends. Just the state names are compared, not their values.
  const std::vector<DWORD> expected = {D3DRS_ALPHAREF,  D3DRS_ALPHAFUNC, D3DRS_ALPHATESTENABLE, D3DRS_ALPHABLENDENABLE,
                                       D3DRS_SRCBLEND,  D3DRS_DESTBLEND, D3DRS_DESTBLEND,       D3DRS_SRCBLEND,
                                       D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_ALPHAREF};
  EXPECT_EQ(states, expected);
  EXPECT_EQ(log.draws.size(), 1u);
}

TEST_F(EffectFrameTest, DrawMasksAndUnstartedEffectsAreLeftOut) {
  probe_log_t& shown = new_log();
  probe_log_t& hidden = new_log();
  probe_log_t& fresh = new_log();
  new probe_t(shown, 6);
  auto* backdrop = new probe_t(hidden, 6);
  // The draw mask is apart from the time mask: this probe starts and updates like the other, and
  // is merely left out of the sweep.
  backdrop->draw_mask = kEffectGroupBackdrop;
  UpdateEffects(0);
  // Made after the update, so it has had no chance to start before the draw.
  new probe_t(fresh, 6);
  DrawEffects(6, kEffectGroupOrdinary);
  EXPECT_EQ(shown.draws.size(), 1u);
  EXPECT_TRUE(hidden.draws.empty());
  EXPECT_TRUE(fresh.draws.empty()) << "not started yet";
}

TEST_F(EffectFrameTest, ClearingDeletesEverythingAndEmptiesHandles) {
  probe_log_t& a = new_log();
  probe_log_t& b = new_log();
  new probe_t(a, 5);
  auto* kept = new probe_t(b, 5);
  // The keep flag spares an effect that ends by itself, not one that is cleared: both probes are
  // deleted.
  kept->flags |= kEffectFlagKeep;
  // The handle outlives its effect and then reads as null, so a holder can still ask for the
  // effect, or give the handle back, after a clear.
  plovik::core::layer3d::effect_t* handle = EffectHandle(kept);
  // Moved off 100 so that the reset by the clear can be seen.
  CurrentEffectVolume = 30;
  ASSERT_TRUE(ClaimSoundName("ef071"));
  ClearEffects();
  EXPECT_EQ(a.deleted, 1);
  EXPECT_EQ(b.deleted, 1);
  EXPECT_EQ(effect_table.slot_count(), 0);
  for (int32_t pass = 0; pass < kEffectPassCount; ++pass) EXPECT_EQ(effect_table.live_count(pass), 0);
  EXPECT_EQ(CurrentEffectVolume, 100);
  EXPECT_TRUE(ClaimSoundName("ef071")) << "claims are dropped";
  EXPECT_EQ(EffectOf(handle), nullptr);
  EffectDeleteHandle(handle);  // the holder gives it back: nothing left to delete
  EXPECT_EQ(b.deleted, 1);
}

TEST_F(EffectFrameTest, SoundClaimsAgeOnlyInStepsThatMove) {
  ASSERT_TRUE(ClaimSoundName("sb024"));
  // A step of zero does not age the claim, so the name stays taken.
  UpdateEffects(0);
  EXPECT_FALSE(ClaimSoundName("sb024"));
  UpdateEffects(0.03);
  EXPECT_FALSE(ClaimSoundName("sb024"));
  // One step of 0.03 was too little, but the second frees the name. The refused tries in between
  // did not renew the claim, or it would still be held.
  UpdateEffects(0.03);
  EXPECT_TRUE(ClaimSoundName("sb024"));
}

}  // namespace
}  // namespace effect_test
