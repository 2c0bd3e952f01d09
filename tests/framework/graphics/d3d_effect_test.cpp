/*
 * Exercises the effect wrapper: loading from a file, lookup by path, the Begin and End pairing and
 * what happens to effects across a device reset. Tests write the small effect text to a file, load
 * it, choose a technique and run passes between Begin and End, reading device states before and
 * after. The shared state is the global effect list and the single current effect, which Begin
 * sets and End clears. Effects a test leaves behind are released in TearDown.
 */
#include "framework/graphics/d3d_effect.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics_fixture.h"

namespace d3d_effect_test {

// Two techniques of fixed-function passes that change states Begin keeps.
constexpr const char* kEffect = R"(# test effect
parameter float4 Tint = 1 0 0 1

technique plain
  pass p0
    render_state D3DRS_CULLMODE D3DCULL_NONE
  end_pass
end_technique

technique fogged
  pass p0
    render_state D3DRS_FOGENABLE TRUE
  end_pass
end_technique
)";

// Opens a device before each test and adds helpers for reading states and loading the sample
// effect.
class EffectTest : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override { open(); }
  void TearDown() override {
    // Runs before the base class cleans up, because several tests keep their effects loaded to the
    // end and a failed ASSERT can leave one current.
    ReleaseAllEffects();
    app_fixture_t::TearDown();
  }
  // Reads the state from the device itself, so the tests see what an effect really left there.
  DWORD rs(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device_->GetRenderState(state, &value);
    return value;
  }
  // Returns an effect with one reference that the caller may release, or null if loading failed,
  // which callers check first. It uses EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  D3DEffect* load(const std::string& name) {
    const std::string path = write_text(name, kEffect);
    D3DEffect* effect = nullptr;
    EXPECT_EQ(LoadD3DEffect(&effect, path.c_str()), D3D_OK);
    return effect;
  }
};

TEST_F(EffectTest, LoadNamesTheEffectAndFindsTechniquesByName) {
  D3DEffect* effect = load("Glow.fx");
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(effect->effect, nullptr);
  EXPECT_STREQ(effect->name.get(), "Glow.fx");
  EXPECT_NE(effect->effect->GetTechniqueByName("fogged"), nullptr);
  EXPECT_NE(effect->effect->GetTechniqueByName("plain"), nullptr);
  EXPECT_EQ(effect->effect->GetTechniqueByName("missing"), nullptr);
  // Glow.fx has seven characters, so replacing the last seven changes the case of the file name
  // and leaves the folder as it was. Find must still match.
  std::string upper = effect->path.get();
  upper.replace(upper.size() - 7, 7, "GLOW.FX");
  EXPECT_EQ(D3DEffect::Find(upper.c_str()), effect);
  EXPECT_EQ(D3DEffect::Find("nothing.fx"), nullptr);
  EXPECT_EQ(effect->ref_count, 1u);  // Find adds no reference
  // Dropping the last reference also takes the effect off the global list.
  EXPECT_EQ(effect->Release(), 0u);
  EXPECT_TRUE(D3DEffectList().empty());
}

TEST_F(EffectTest, BeginAndEndPairAroundThePasses) {
  D3DEffect* effect = load("a.fx");
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->effect->SetTechnique("plain"), D3D_OK);
  // Taken before Begin, as this is the value End has to bring back.
  const DWORD cull = rs(D3DRS_CULLMODE);
  ASSERT_EQ(effect->Begin(), D3D_OK);
  EXPECT_EQ(CurrentD3DEffect(), effect);
  ASSERT_EQ(effect->effect->BeginPass(0), D3D_OK);
  // Culling off comes from the plain technique's pass, which shows that BeginPass applied its
  // states.
  EXPECT_EQ(rs(D3DRS_CULLMODE), DWORD{D3DCULL_NONE});
  effect->effect->EndPass();
  effect->End();
  EXPECT_EQ(CurrentD3DEffect(), nullptr);
  EXPECT_EQ(rs(D3DRS_CULLMODE), cull);
}

TEST_F(EffectTest, BeginningWhileAnotherIsCurrentEndsTheOtherAndLogsIt) {
  D3DEffect* first = load("first.fx");
  D3DEffect* second = load("second.fx");
  ASSERT_TRUE(first && second);
  first->effect->SetTechnique("plain");
  second->effect->SetTechnique("fogged");
  const DWORD cull = rs(D3DRS_CULLMODE);
  ASSERT_EQ(first->Begin(), D3D_OK);
  // The pass is opened and closed so that first has changed the cull mode, but first itself is
  // left begun for second to end.
  first->effect->BeginPass(0);
  first->effect->EndPass();
  // Starts capturing here so that the text covers second's Begin and not the loading before it.
  graphics_test::log_capture_t log;
  ASSERT_EQ(second->Begin(), D3D_OK);
  // The line names the effect that was still current, not the one being started.
  EXPECT_TRUE(log.contains("D3DEffect::Begin: first.fx")) << log.text();
  EXPECT_EQ(CurrentD3DEffect(), second);
  EXPECT_EQ(rs(D3DRS_CULLMODE), cull);  // the first effect's End put its state back
  second->End();
  EXPECT_EQ(CurrentD3DEffect(), nullptr);
  // Ending an effect that is not current leaves the mark alone.
  ASSERT_EQ(first->Begin(), D3D_OK);
  second->End();
  EXPECT_EQ(CurrentD3DEffect(), first);
  first->End();
}

TEST_F(EffectTest, DestroyingTheCurrentEffectEndsItFirst) {
  D3DEffect* effect = load("current.fx");
  ASSERT_NE(effect, nullptr);
  effect->effect->SetTechnique("fogged");
  const DWORD fog = rs(D3DRS_FOGENABLE);
  // The effect stays current on purpose; its End is left to the destructor.
  ASSERT_EQ(effect->Begin(), D3D_OK);
  effect->effect->BeginPass(0);
  effect->effect->EndPass();
  graphics_test::log_capture_t log;
  // Brings the count to zero, so the destructor runs while the effect is current. It has to log
  // this, restore the fog state and clear the current mark, or the global would point at freed
  // memory.
  EXPECT_EQ(effect->Release(), 0u);
  EXPECT_TRUE(log.contains("D3DEffect::destructor: current.fx")) << log.text();
  EXPECT_EQ(CurrentD3DEffect(), nullptr);
  EXPECT_EQ(rs(D3DRS_FOGENABLE), fog);
  EXPECT_TRUE(D3DEffectList().empty());
}

TEST_F(EffectTest, EffectsSurviveALostDeviceAndReset) {
  D3DEffect* effect = load("reset.fx");
  ASSERT_NE(effect, nullptr);
  platform::d3d9::simulate_device_lost(device_, 1);
  // The device still counts as lost for this first attempt; the second one goes through.
  EXPECT_EQ(g_D3DApp->Reset(nullptr), D3DERR_DEVICELOST);
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  ASSERT_EQ(D3DEffectList().size(), 1u);
  // The same pointer is used again after the reset, so the wrapper and its Direct3D effect must
  // both still work without a reload.
  effect->effect->SetTechnique("plain");
  ASSERT_EQ(effect->Begin(), D3D_OK);
  ASSERT_EQ(effect->effect->BeginPass(0), D3D_OK);
  EXPECT_EQ(rs(D3DRS_CULLMODE), DWORD{D3DCULL_NONE});
  effect->effect->EndPass();
  effect->End();
}

TEST_F(EffectTest, BadFilesFailWithALogLineAndLeaveNoRecord) {
  graphics_test::log_capture_t log;
  // The text names an unknown state and also ends before its pass and technique are closed, so the
  // load must fail; the exact code is left open.
  const std::string broken =
      write_text("broken.fx", "technique t\n  pass p\n    render_state NO_SUCH_STATE 1\n");
  // A non-null marker that is not a real object: it must be overwritten with null by the failed
  // load, and is not dereferenced.
  D3DEffect* effect = reinterpret_cast<D3DEffect*>(1);
  EXPECT_TRUE(FAILED(LoadD3DEffect(&effect, broken.c_str())));
  EXPECT_EQ(effect, nullptr);
  EXPECT_TRUE(log.contains("D3DEffect::Load: ")) << log.text();
  EXPECT_TRUE(log.contains(broken)) << log.text();

  // Removes the lines of the broken file, so the next match belongs to the missing one.
  log.clear();
  // A file that cannot be read gives the same code as a null path below; the log line tells them
  // apart.
  EXPECT_EQ(LoadD3DEffect(&effect, (folder_.string() + "/missing.fx").c_str()), E_OUTOFMEMORY);
  EXPECT_EQ(effect, nullptr);
  EXPECT_TRUE(log.contains("D3DEffect::Load: E_OUTOFMEMORY")) << log.text();
  EXPECT_EQ(LoadD3DEffect(&effect, nullptr), E_OUTOFMEMORY);
  EXPECT_TRUE(log.contains("\"(NULL)\"")) << log.text();
  EXPECT_TRUE(D3DEffectList().empty());
  EXPECT_EQ(CurrentD3DEffect(), nullptr);
}

TEST_F(EffectTest, AnEffectWithoutADirect3dEffectDoesNotBecomeCurrent) {
  // Built directly instead of loaded, so it has no Direct3D effect to begin.
  D3DEffect empty;
  EXPECT_EQ(empty.Begin(), E_FAIL);
  EXPECT_EQ(CurrentD3DEffect(), nullptr);
  // End must also cope with an effect that did not begin.
  empty.End();
}

}  // namespace
