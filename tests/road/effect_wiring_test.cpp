// Every scene reaches the one effect runtime: after start-up's registration
// the 3-D layer's effect entries are filled, and the title's and the
// scenario's effect calls arrive at the same table.
#include <gtest/gtest.h>

#include <vector>

#include "app/startup/subsystems.h"
#include "core/layer3d/scene_services.h"
#include "effect/base/effect_handle.h"
#include "effect/base/effect_table.h"
#include "effect/frame/effect_frame.h"
#include "script/scene_services.h"
#include "system/title_effect_services.h"

namespace effect_wiring_test {
namespace {

namespace layer3d = plovik::core::layer3d;

class probe_t : public CEffect {
 public:
  // The probe enters the table from its own constructor, after its time group is set, so a test
  // only has to create it with new.
  probe_t(int32_t pass, uint32_t time_group) : CEffect(pass) {
    time_mask = time_group;
    Register(kRegisterFreeSlot);
  }
  bool Update(double step) override {
    steps.push_back(step);
    return true;
  }
  bool Draw() override {
    ++draws;
    return true;
  }
  std::vector<double> steps;
  int draws = 0;
};

class EffectWiring : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSubsystems(); }
  // The effect table outlives a single test, so it is emptied here; otherwise probes left by one
  // test would still be updated and drawn in the next.
  void TearDown() override { ClearEffects(); }
};

TEST_F(EffectWiring, TheRuntimeFillsTheLayersEffectEntries) {
  const layer3d::services_t& s = layer3d::services();
  // These are EXPECT checks, so one run reports every empty entry. They test only that an entry is
  // filled and call none of them.
  EXPECT_TRUE(s.setup_effect_camera);
  EXPECT_TRUE(s.apply_effect_lights);
  EXPECT_TRUE(s.update_effects);
  EXPECT_TRUE(s.draw_effects);
  EXPECT_TRUE(s.clear_effect_camera_changed);
  EXPECT_TRUE(s.reset_effects);
  EXPECT_TRUE(s.draw_effect_slots);
  EXPECT_TRUE(s.set_effect_pass);
  EXPECT_TRUE(s.set_effect_time_mask);
  EXPECT_TRUE(s.has_live_effects);
  EXPECT_TRUE(s.live_effect_count);
  EXPECT_TRUE(s.register_effect);
  EXPECT_TRUE(s.effect_flags);
  EXPECT_TRUE(s.unregister_effect);
  EXPECT_TRUE(s.delete_effect);
  EXPECT_TRUE(s.set_effect_position);
  EXPECT_TRUE(s.set_effect_scale);
  EXPECT_TRUE(s.set_effect_alpha);
  EXPECT_TRUE(s.advance_effect);
  EXPECT_TRUE(s.is_self_running);
  EXPECT_TRUE(s.is_registered_effect);
  EXPECT_TRUE(s.effect_random);
}

TEST_F(EffectWiring, TheTitleAndTheScenarioReachTheSameTable) {
  auto* ordinary = new probe_t(5, kEffectGroupOrdinary);
  auto* backdrop = new probe_t(5, kEffectGroupBackdrop);
  title_effect_services_t title;  // the defaults
  // This zero step gives both probes a first entry in steps; without it, back() on the ordinary
  // probe below would read an empty vector.
  title.UpdateEffects(0.0);
  EXPECT_TRUE(title.EffectPassHasEffects(5));
  EXPECT_FALSE(title.EffectPassHasEffects(4));
  title.DrawEffectPass(5);
  EXPECT_EQ(ordinary->draws, 1);
  EXPECT_EQ(backdrop->draws, 1);
  scene_services_t scenario;
  // The ordinary probe's steps stay {0.0} while the backdrop's become {0.0, 0.25}.
  scenario.UpdateEffects(0.25);
  EXPECT_EQ(ordinary->steps.back(), 0.0) << "the scenario moves only its backdrop";
  EXPECT_EQ(backdrop->steps.back(), 0.25);
  title.UpdateEffects(0.5);
  EXPECT_EQ(ordinary->steps.back(), 0.5) << "and leaves every group moving afterwards";
}

TEST_F(EffectWiring, AHoldersHandleGoesEmptyWhenTheEffectsAreCleared) {
  const layer3d::services_t& s = layer3d::services();
  layer3d::effect_t* handle = EffectHandle(new probe_t(16, kEffectGroupOrdinary));
  s.register_effect(handle, 1, layer3d::kEffectKeep);
  EXPECT_EQ(s.effect_flags(handle), layer3d::kEffectRegistered | layer3d::kEffectKeep);
  EXPECT_TRUE(s.is_registered_effect(handle));
  // The reset takes out even an effect registered with the keep flag, while the holder still has
  // its handle.
  s.reset_effects();
  EXPECT_FALSE(s.is_registered_effect(handle));
  EXPECT_EQ(s.effect_flags(handle), 0u);
  EXPECT_FALSE(s.advance_effect(handle, 0.1));
  // This call and the next have no result to check; they pass by returning normally on an empty
  // handle.
  s.set_effect_position(handle, 1, 2, 3);
  s.unregister_effect(handle);
  s.delete_effect(handle);  // gives the empty handle back
}

}  // namespace
}  // namespace effect_wiring_test
