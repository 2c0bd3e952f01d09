// The resident aura: its effect made at the figure and kept by the aura,
// following, sizing and fading with the figure, stepped when it does not
// run by itself, and deleted exactly once whoever ends it: its own end, the
// effect table, the figure's death or the aura's release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "auras_fixture.h"
#include "battle/interface/auras/auras.h"
#include "puppet/body/implement.h"

namespace resident_aura_test {

using auras_fixture::AuraFixture;
using auras_fixture::kResidentEffect;
using auras_fixture::record_size;
using auras_fixture::recorded_effect_t;
using namespace plovik::Interface;
namespace layer3d = plovik::core::layer3d;

class ResidentAura : public AuraFixture {
 public:
  // A drawn figure wearing the twinkle aura at `strength`; its one effect.
  recorded_effect_t& twinkle(float strength = 2.0f) {
    actor = figure(4);
    frame();
    // Compared with the count before, since one test calls this twice and the recorder keeps the
    // earlier effects. A gtest ASSERT cannot stand in a function that returns a value, so a wrong
    // count throws, which fails the test.
    const size_t before = recorder.made.size();
    actor->set_aura(4, strength, true);
    if (recorder.made.size() != before + 1) throw std::logic_error("not one effect made");
    return *recorder.made.back();
  }
  plovik::puppet::implement_t& figure_body() { return *actor->puppet->body; }
  // Goes through `actor`, so twinkle must have run first. The size grows linearly with the
  // strength and with the figure's width.
  float expected_size(float strength) { return strength * figure_body().width * record_size(37) / 1.75f; }

  // One of the figure's owners: a test that wants the figure dead must reset this as well as call
  // remove_actor.
  std::shared_ptr<actor_t> actor;
};

TEST_F(ResidentAura, ItsEffectIsMadeAtTheFigureKeptAndFollowsIt) {
  recorded_effect_t& effect = twinkle(2.0f);
  EXPECT_EQ(effect.request.id, kResidentEffect);
  EXPECT_EQ(D3DXVECTOR3(effect.request.position), figure_body().position);
  EXPECT_FLOAT_EQ(effect.request.size, expected_size(2.0f));
  EXPECT_NE(effect.flags & layer3d::kEffectKeep, 0u) << "the table must not delete what the aura owns";
  EXPECT_EQ(effect.alpha, 255);

  figure_body().position = D3DXVECTOR3(3.0f, 1.0f, -2.0f);
  frame();
  EXPECT_EQ(effect.position, D3DXVECTOR3(3.0f, 1.0f, -2.0f));
  EXPECT_FLOAT_EQ(effect.scale, expected_size(2.0f));
  EXPECT_EQ(effect.steps, (std::vector<double>{1.0 / 64})) << "stepped here with the frame's game time";

  // Faint: only the alpha follows.
  const auto fade = actor->add_alpha_factor(0.2);
  figure_body().position = D3DXVECTOR3(9.0f, 0.0f, 0.0f);
  frame();
  // 0.2 of 255 is 51. The position stays where the last frame before the fade put it, although the
  // body has moved on to x 9, while the effect is still stepped.
  EXPECT_EQ(effect.alpha, 51);
  EXPECT_EQ(effect.position, D3DXVECTOR3(3.0f, 1.0f, -2.0f));
  EXPECT_EQ(effect.steps.size(), 2u);
  frame(1.0 / 64, false);
  EXPECT_EQ(effect.steps.size(), 2u) << "nothing on frames that are not live";
}

TEST_F(ResidentAura, AFaintFigureGetsItsEffectAtSizeZero) {
  actor = figure(4);
  const auto fade = actor->add_alpha_factor(0.1);
  frame();
  // The fade is in place before the aura is put on, so the effect starts out faint: 0.1 of 255 is
  // 25.5, cut to 25, and even a strength of 2 gives size 0.
  actor->set_aura(4, 2.0f, true);
  ASSERT_EQ(recorder.made.size(), 1u);
  EXPECT_EQ(recorder.made[0]->request.size, 0.0f);
  EXPECT_EQ(recorder.made[0]->alpha, 25);
}

TEST_F(ResidentAura, AnEffectThatEndsIsTakenOutOfTheTableAndDeletedOnce) {
  recorded_effect_t& effect = twinkle();
  effect.goes_on = false;
  // The step in this frame reports the end, and the aura unregisters and deletes the effect before
  // the frame is over. The step count then stays at 1.
  frame();
  EXPECT_EQ(effect.unregisters, 1);
  EXPECT_EQ(effect.deletes, 1);
  frames(5);
  EXPECT_EQ(effect.steps.size(), 1u);
  actor->set_aura(4, 0.0f, false);
  EXPECT_EQ(effect.deletes, 1) << "released with nothing left to delete";
}

TEST_F(ResidentAura, ASelfRunningEffectEndedByTheTableIsDeletedOnceByTheAura) {
  recorder.self_running = true;
  recorded_effect_t& effect = twinkle();
  figure_body().position = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
  frame();
  EXPECT_TRUE(effect.steps.empty()) << "it runs by itself";
  EXPECT_EQ(effect.position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));

  recorder.table_ends(effect);
  EXPECT_EQ(effect.table_deletes, 0) << "kept: the table only takes it out of its list";
  // The aura deletes the effect on its first frame after the table dropped it. Neither releasing
  // the aura nor letting the figure go may delete it again.
  frame();
  EXPECT_EQ(effect.deletes, 1);
  actor->set_aura(4, 0.0f, false);
  actor.reset();
  EXPECT_EQ(effect.deletes, 1);
  EXPECT_EQ(effect.table_deletes, 0);
}

TEST_F(ResidentAura, TheEffectEndsWithTheFigure) {
  // The figure dies, and its slot releases the aura.
  recorded_effect_t& first = twinkle();
  // No frame runs before the checks, so the deletion has to come from the release itself and not
  // from the aura's own frame.
  body().remove_actor(4);
  actor.reset();
  EXPECT_EQ(first.unregisters, 1);
  EXPECT_EQ(first.deletes, 1);

  // The aura outlives its figure: its next frame drops the effect.
  recorded_effect_t& second = twinkle();
  // This handle keeps the aura alive past its slot, so the figure's death alone deletes nothing.
  // The clean-up waits for the aura's next frame, which also clears its effect pointer.
  const std::shared_ptr<base_aura_t> held = actor->auras[4];
  body().remove_actor(4);
  actor.reset();
  EXPECT_EQ(second.deletes, 0);
  frame();
  EXPECT_EQ(second.deletes, 1);
  EXPECT_EQ(static_cast<resident_aura_t&>(*held).effect, nullptr);
  frames(3);
  EXPECT_EQ(second.deletes, 1);
}

TEST_F(ResidentAura, WithoutAFigureTheAuraStaysInert) {
  const auto aura = make_aura(4, &harness().core(), std::weak_ptr<actor_t>(), 1.0f);
  ASSERT_TRUE(aura);
  frames(3);
  EXPECT_TRUE(recorder.made.empty());
}

class ResidentAuraWithoutRecord : public AuraFixture {
 public:
  ResidentAuraWithoutRecord() : AuraFixture(auras_fixture::singly_rows(false)) {}
};

// The slot is filled even though no effect can be made, so an aura without an effect has to get
// through its frames.
TEST_F(ResidentAuraWithoutRecord, MakesNoEffect) {
  const auto actor = figure(4);
  actor->set_aura(4, 1.0f, true);
  EXPECT_TRUE(actor->auras[4]);
  frames(3);
  EXPECT_TRUE(recorder.made.empty());
}

}  // namespace resident_aura_test
