/*
 * Checks that scopes and keepers, objects that change Direct3D 9 device state for as long as they
 * live, put the old state back when they are destroyed. A table pairs a deferred constructor for
 * each of them with the values it must hold; one test walks that table on a device filled with
 * distinctive state, reads the values back and compares snapshots taken before and after. Further
 * tests nest scopes, change state inside one, hook in user filters, or run with failing reads or
 * no device. ApplyUserTextureFilters, SceneScale and the remembered 2-D filter outlive a single
 * test, so a test that changes them has to put them back.
 */
#include "core/graphic/state_scope.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../framework/graphics/graphics_fixture.h"
#include "bound_device.h"
#include "core/graphic/blend.h"
#include "device_snapshot.h"
#include "platform/d3d9/device_extras.h"

namespace state_scope_test {

using graphic_test::expect_same;
using graphic_test::take_snapshot;
using namespace plovik::graphic;

// Direct3D 9 takes float-valued render states as the raw bits in a DWORD, so a numeric cast would
// be wrong: 2.0f must arrive as 0x40000000, not as 2. Copying the bytes avoids reading the float
// through a pointer of another type.
DWORD float_bits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// A state a scope must hold while it lives.
struct held_t {
  // Selects the device getter that read() calls. Only stage entries use stage_index; sampler
  // entries are read from sampler 0 whatever it says.
  enum kind_t { render, sampler, stage } kind;
  DWORD stage_index;
  DWORD type;
  DWORD value;
};

// One row of the table test. The object is built through a function because it changes the device
// in its constructor, which must not happen before the first snapshot. Held values are checked
// while it lives; an empty list leaves only the check that everything is restored.
struct scope_case_t {
  std::string name;
  std::function<std::shared_ptr<void>()> make;
  std::vector<held_t> held;
  bool unbinds = false;  // texture, stream source and indices are unbound meanwhile
};

// Returns a factory that holds copies of the arguments, so it can run long after this call. The
// shared_ptr<void> still destroys a real T, because make_shared fixed the deleter before the type
// was erased; that destructor is what restores the state. A pointer argument is copied as a
// pointer only, so its target must outlive the factory.
template <class T, class... Args>
std::function<std::shared_ptr<void>()> maker(Args... args) {
  return [=] { return std::make_shared<T>(args...); };
}

// Lists the 16 states an extended blend covers: eight render states, six of texture stage 1 and
// two of stage 2. Both the 2-D scope and blend_keeper_t are checked against this list, so a field
// added to the blend needs a row here to be tested.
std::vector<held_t> blend_ex_held(const raw_blend_ex_t& r) {
  return {{held_t::render, 0, D3DRS_SEPARATEALPHABLENDENABLE, r.separate_alpha},
          {held_t::render, 0, D3DRS_BLENDOP, r.op},
          {held_t::render, 0, D3DRS_SRCBLEND, r.src},
          {held_t::render, 0, D3DRS_DESTBLEND, r.dest},
          {held_t::render, 0, D3DRS_BLENDOPALPHA, r.alpha_op},
          {held_t::render, 0, D3DRS_SRCBLENDALPHA, r.alpha_src},
          {held_t::render, 0, D3DRS_DESTBLENDALPHA, r.alpha_dest},
          {held_t::render, 0, D3DRS_TEXTUREFACTOR, r.texture_factor},
          {held_t::stage, 1, D3DTSS_RESULTARG, r.stage1_result},
          {held_t::stage, 1, D3DTSS_COLOROP, r.stage1_color_op},
          {held_t::stage, 1, D3DTSS_COLORARG1, r.stage1_color_arg1},
          {held_t::stage, 1, D3DTSS_COLORARG2, r.stage1_color_arg2},
          {held_t::stage, 1, D3DTSS_ALPHAOP, r.stage1_alpha_op},
          {held_t::stage, 1, D3DTSS_ALPHAARG1, r.stage1_alpha_arg1},
          {held_t::stage, 2, D3DTSS_COLOROP, r.stage2_color_op},
          {held_t::stage, 2, D3DTSS_ALPHAOP, r.stage2_alpha_op}};
}

std::vector<scope_case_t> scope_cases() {
  std::vector<scope_case_t> cases;
  // The min and mag filters are missing on purpose: the 2-D scope picks them from the scene scale,
  // which has its own test. The two depth bias values are float states, and 0 is also the bit
  // pattern of 0.0f.
  std::vector<held_t> two_d = {
      {held_t::render, 0, D3DRS_CULLMODE, D3DCULL_CCW},
      {held_t::render, 0, D3DRS_LIGHTING, FALSE},
      {held_t::render, 0, D3DRS_SPECULARENABLE, FALSE},
      {held_t::render, 0, D3DRS_FOGENABLE, FALSE},
      {held_t::render, 0, D3DRS_ZENABLE, FALSE},
      {held_t::render, 0, D3DRS_ZWRITEENABLE, TRUE},
      {held_t::render, 0, D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {held_t::render, 0, D3DRS_DEPTHBIAS, 0},
      {held_t::render, 0, D3DRS_SLOPESCALEDEPTHBIAS, 0},
      {held_t::render, 0, D3DRS_ALPHATESTENABLE, TRUE},
      {held_t::render, 0, D3DRS_ALPHAFUNC, D3DCMP_GREATER},
      {held_t::render, 0, D3DRS_ALPHAREF, 0},
      {held_t::render, 0, D3DRS_ALPHABLENDENABLE, TRUE},
      {held_t::sampler, 0, D3DSAMP_MIPFILTER, D3DTEXF_NONE},
      {held_t::sampler, 0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
      {held_t::sampler, 0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
      {held_t::sampler, 0, D3DSAMP_BORDERCOLOR, 0},
  };
  // The 2-D scope also applies the extended blend preset at index 1, so that preset's values are
  // expected on top of its own.
  for (const held_t& h : blend_ex_held(*blend_ex_presets[1])) two_d.push_back(h);
  cases.push_back({"state_scope", maker<state_scope_t>(), two_d, true});

  // Unlike the 2-D list, lighting and depth testing are on here, and fog, specular, address modes
  // and blend factors are absent. The scene scope saves those for the drawing code to change,
  // without forcing a value that could be checked.
  std::vector<held_t> three_d = {
      {held_t::render, 0, D3DRS_CULLMODE, D3DCULL_CCW},
      {held_t::render, 0, D3DRS_LIGHTING, TRUE},
      {held_t::render, 0, D3DRS_ZENABLE, TRUE},
      {held_t::render, 0, D3DRS_ZWRITEENABLE, TRUE},
      {held_t::render, 0, D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {held_t::render, 0, D3DRS_DEPTHBIAS, 0},
      {held_t::render, 0, D3DRS_SLOPESCALEDEPTHBIAS, 0},
      {held_t::render, 0, D3DRS_ALPHATESTENABLE, TRUE},
      {held_t::render, 0, D3DRS_ALPHAFUNC, D3DCMP_GREATER},
      {held_t::render, 0, D3DRS_ALPHAREF, 0},
      {held_t::render, 0, D3DRS_ALPHABLENDENABLE, TRUE},
      {held_t::sampler, 0, D3DSAMP_MIPFILTER, D3DTEXF_NONE},
  };
  cases.push_back({"scene_state_scope", maker<scene_state_scope_t>(), three_d, true});

  // One case per preset, so a wrong table entry is reported under its own index. A plain preset
  // covers just source, destination and operation, while the extended ones below go through the
  // full 16-state list.
  for (int i = 0; i < kBlendPresetCount; ++i) {
    const raw_blend_t& p = *blend_presets[i];
    cases.push_back({"blend_preset_keeper " + std::to_string(i),
                     maker<blend_preset_keeper_t>(i),
                     {{held_t::render, 0, D3DRS_SRCBLEND, p.src},
                      {held_t::render, 0, D3DRS_DESTBLEND, p.dest},
                      {held_t::render, 0, D3DRS_BLENDOP, p.op}}});
  }
  for (int i = 0; i < kBlendExPresetCount; ++i) {
    // The factory keeps this raw pointer, so the preset table has to stay alive and unchanged
    // until the case has run.
    const raw_blend_ex_t* p = blend_ex_presets[i].get();
    cases.push_back({"blend_keeper " + std::to_string(i), maker<blend_keeper_t>(p), blend_ex_held(*p)});
  }
  // Neither the vertex format nor the stage 0 texture can be described by a held_t, so these two
  // cases rely on the snapshots alone.
  cases.push_back({"fvf_keeper", maker<fvf_keeper_t>(DWORD{D3DFVF_XYZRHW}), {}});
  cases.push_back({"stage0_texture_clearer", maker<stage0_texture_clearer_t>(), {}});
  cases.push_back({"render_state_keeper",
                   maker<render_state_keeper_t>(D3DRS_FOGENABLE, DWORD{FALSE}),
                   {{held_t::render, 0, D3DRS_FOGENABLE, FALSE}}});
  cases.push_back({"sampler_state_keeper",
                   maker<sampler_state_keeper_t>(D3DSAMP_ADDRESSU, DWORD{D3DTADDRESS_MIRROR}),
                   {{held_t::sampler, 0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR}}});
  return cases;
}

// Gives the tests a bound device whose state is far from the defaults, plus a switch that makes a
// chosen render state unreadable and a reader for held_t entries.
class StateScopeTest : public graphic_test::bound_device_fixture_t {
 protected:
  void SetUp() override {
    open_bound();
    IDirect3DDevice9* d = device_;
    // Values no scope sets, so that every change shows.
    d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // Float states go through float_bits. The separate alpha blend values differ from the colour
    // ones, so a scope that mixed up the two groups on restoring would be noticed.
    const std::pair<D3DRENDERSTATETYPE, DWORD> render[] = {
        {D3DRS_CULLMODE, D3DCULL_NONE},
        {D3DRS_LIGHTING, FALSE},
        {D3DRS_SPECULARENABLE, TRUE},
        {D3DRS_FOGENABLE, TRUE},
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZWRITEENABLE, FALSE},
        {D3DRS_ZFUNC, D3DCMP_ALWAYS},
        {D3DRS_DEPTHBIAS, float_bits(0.25f)},
        {D3DRS_SLOPESCALEDEPTHBIAS, float_bits(2.0f)},
        {D3DRS_ALPHATESTENABLE, FALSE},
        {D3DRS_ALPHAFUNC, D3DCMP_LESS},
        {D3DRS_ALPHAREF, 77},
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_AMBIENT, 0xFF203040},
        {D3DRS_FOGCOLOR, 0xFF808080},
        {D3DRS_FOGSTART, float_bits(10.0f)},
        {D3DRS_FOGEND, float_bits(90.0f)},
        {D3DRS_FOGTABLEMODE, D3DFOG_LINEAR},
        {D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR},
        {D3DRS_DESTBLEND, D3DBLEND_INVDESTALPHA},
        {D3DRS_BLENDOP, D3DBLENDOP_MAX},
        {D3DRS_SEPARATEALPHABLENDENABLE, TRUE},
        {D3DRS_BLENDOPALPHA, D3DBLENDOP_MIN},
        {D3DRS_SRCBLENDALPHA, D3DBLEND_SRCCOLOR},
        {D3DRS_DESTBLENDALPHA, D3DBLEND_SRCALPHA},
        {D3DRS_TEXTUREFACTOR, 0x11223344},
    };
    for (auto [state, value] : render) d->SetRenderState(state, value);
    // These filters are neither point nor linear, the two results the 2-D filter test looks for,
    // so a scope that failed to set them could not pass by accident.
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    d->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0x12345678);
    d->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 8);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_ADD);
    d->SetTextureStageState(1, D3DTSS_RESULTARG, D3DTA_TEMP);
    d->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // Braces zero the fields not set below. An enabled point light gives the scene scope something
    // to bring back after a test has replaced it with a directional light and switched it off.
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    light.Position = {1.0f, 2.0f, 3.0f};
    light.Range = 50.0f;
    light.Attenuation0 = 1.0f;
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);
  }
  // Reading `state` fails until the test clears the switch.
  void fail_render_state_read(D3DRENDERSTATETYPE state) {
    // The lambda copies the state because the switch stays active after this call returns. It
    // compares the kind of read as well as the number, since numbers repeat between kinds: 28 is
    // both D3DRS_FOGENABLE and D3DTSS_RESULTARG.
    platform::d3d9::set_failing_state_reads(
        device_, [state](platform::d3d9::state_read_t read, DWORD, DWORD type) {
          return read == platform::d3d9::state_read_t::render_state && type == DWORD(state);
        });
  }

  DWORD read(const held_t& h) {
    // A getter that fails may leave the output alone; this start value keeps such a read from
    // passing as 0 or FALSE.
    DWORD value = 0xDEADBEEF;
    switch (h.kind) {
      case held_t::render:
        device_->GetRenderState(static_cast<D3DRENDERSTATETYPE>(h.type), &value);
        break;
      case held_t::sampler:
        device_->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(h.type), &value);
        break;
      case held_t::stage:
        device_->GetTextureStageState(h.stage_index, static_cast<D3DTEXTURESTAGESTATETYPE>(h.type), &value);
        break;
    }
    return value;
  }
};

// Runs the whole table on one device. A case that leaked state would also change the starting
// point of the next one, so the first reported failure is the one to look at.
TEST_F(StateScopeTest, EveryScopeAndKeeperSetsItsStatesAndRestoresEverything) {
  for (const scope_case_t& c : scope_cases()) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case and before the object exists, because construction already changes
    // the device.
    const auto before = take_snapshot(device_);
    {
      // This is the only owner, so the closing brace of the block destroys the object and triggers
      // the restore. The second snapshot has to come after that brace.
      auto scope = c.make();
      for (const held_t& h : c.held) EXPECT_EQ(read(h), h.value) << "state " << h.type;
      if (c.unbinds) {
        const auto inside = take_snapshot(device_);
        EXPECT_EQ(inside.texture, nullptr);
        EXPECT_EQ(inside.stream, nullptr);
        EXPECT_EQ(inside.indices, nullptr);
      }
    }
    expect_same(before, take_snapshot(device_));
  }
}

// Each object saves what it finds, so the inner ones must end first. C++ destroys locals in
// reverse order: the additive keeper puts back the 2-D blend, the 2-D scope puts back the scene
// values, and the scene scope puts back the SetUp state.
TEST_F(StateScopeTest, NestedScopesRestoreInReverseOrder) {
  const auto before = take_snapshot(device_);
  {
    scene_state_scope_t scene;
    // Changes a state between the two scopes: the 2-D scope turns fog off and has to return to
    // this TRUE.
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    {
      state_scope_t two_d;
      // Preset 2 has D3DBLEND_ONE as its destination factor, which must win over the blend the 2-D
      // scope has just set.
      blend_preset_keeper_t additive(2);
      DWORD dest = 0;
      device_->GetRenderState(D3DRS_DESTBLEND, &dest);
      EXPECT_EQ(dest, DWORD{D3DBLEND_ONE});
    }
    DWORD lighting = 0;
    device_->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, DWORD{TRUE});  // the 3-D scope's value, back after the 2-D scope
  }
  expect_same(before, take_snapshot(device_));
}

TEST_F(StateScopeTest, SceneScopeRestoresWhatDrawingChangedInsideIt) {
  const auto before = take_snapshot(device_);
  {
    scene_state_scope_t scene;
    // Drawing code changes the saved-only states freely.
    device_->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    // The same raw number goes to all eight states, including the float ones, where it is merely a
    // bit pattern. Only its removal at the end of the scope matters, as nothing is drawn with it.
    for (D3DRENDERSTATETYPE state :
         {D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGCOLOR, D3DRS_FOGENABLE, D3DRS_FOGVERTEXMODE,
          D3DRS_FOGTABLEMODE, D3DRS_RANGEFOGENABLE, D3DRS_SPECULARENABLE})
      device_->SetRenderState(state, 3);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    // Blend, stage and anisotropy values are not among those the scene scope is expected to hold,
    // yet it must still have saved them.
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device_->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 1);
    D3DLIGHT9 other{};
    other.Type = D3DLIGHT_DIRECTIONAL;
    other.Direction = {0.0f, -1.0f, 0.0f};
    device_->SetLight(0, &other);
    device_->LightEnable(0, FALSE);
  }
  expect_same(before, take_snapshot(device_));
}

// The scene scope has to run the hook while it is set, and has to save the filters before doing
// so, or the hook's point filter and anisotropy of 2 would survive the scope.
TEST_F(StateScopeTest, SceneScopeAppliesTheUserFiltersAndUndoesThem) {
  // The hook takes no arguments, so it reaches the device through the global application object.
  ApplyUserTextureFilters = [] {
    IDirect3DDevice9* d = g_D3DApp->device;
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 2);
  };
  const auto before = take_snapshot(device_);
  {
    scene_state_scope_t scene;
    DWORD min = 0;
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &min);
    EXPECT_EQ(min, DWORD{D3DTEXF_POINT});
  }
  // The hook is global and would otherwise run in the scene scopes of later tests.
  ApplyUserTextureFilters = nullptr;
  expect_same(before, take_snapshot(device_));
}

// The first 2-D scope chooses between point and linear sampling and later scopes reuse the choice
// until it is forgotten. Here 1.0 gives point, 1.5 still gives point from memory, and 1.5 after
// forgetting gives linear.
TEST_F(StateScopeTest, The2dFilterFollowsTheSceneScaleOfTheFirstScopeOnly) {
  // The scene scale of a 1280 x 720 back buffer is exactly 1: point sampling.
  ASSERT_EQ(SceneScale, 1.0);
  // An earlier test in the same process may already have opened a 2-D scope and fixed the choice.
  forget_scope_2d_filter();
  {
    state_scope_t scope;
    DWORD min = 0, mag = 0;
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &min);
    device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag);
    EXPECT_EQ(min, DWORD{D3DTEXF_POINT});
    EXPECT_EQ(mag, DWORD{D3DTEXF_POINT});
  }
  const double saved = SceneScale;
  SceneScale = 1.5;
  {
    state_scope_t scope;
    DWORD min = 0;
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &min);
    EXPECT_EQ(min, DWORD{D3DTEXF_POINT});
  }
  // Decided afresh at 1.5: linear.
  forget_scope_2d_filter();
  {
    state_scope_t scope;
    DWORD mag = 0;
    device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag);
    EXPECT_EQ(mag, DWORD{D3DTEXF_LINEAR});
  }
  // Both steps are needed: restoring the scale alone would leave the linear choice made at 1.5 in
  // force for later tests.
  SceneScale = saved;
  forget_scope_2d_filter();
}

// Uses TEST rather than the fixture so that no device is opened. The scopes must then survive
// construction and destruction with a null application object, and a keeper must report that it
// captured nothing.
TEST(StateScopeWithoutDevice, KeepersCaptureNothingAndRestoreNothing) {
  ASSERT_EQ(g_D3DApp, nullptr);
  state_scope_t two_d;
  scene_state_scope_t three_d;
  render_state_keeper_t keeper(D3DRS_LIGHTING, TRUE);
  EXPECT_FALSE(keeper.captured());
  // A failed capture must leave the caller's pointer as it was. The comparison is by address, so
  // it relies on default_blend() handing out the same object on both calls.
  std::shared_ptr<const raw_blend_t> holder = default_blend();
  EXPECT_FALSE(capture_blend(holder));
  EXPECT_EQ(holder, default_blend());
}

}  // namespace state_scope_test

namespace state_scope_test {

// A state that could not be saved could not be restored either, so the scope must not touch it.
// The failure stays limited to that state: depth testing is still switched off and put back.
TEST_F(StateScopeTest, AStateWhoseReadFailsIsNeitherSetNorRestored) {
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  // Must come before the scope is built, since the scope reads the old values in its constructor.
  fail_render_state_read(D3DRS_LIGHTING);
  {
    state_scope_t scope;
    // The test's own reads work again; the scope already made its own.
    platform::d3d9::set_failing_state_reads(device_, nullptr);
    // The start values are the opposite of the expected ones, so a read that wrote nothing would
    // fail the checks.
    DWORD lighting = 0, z = 1;
    device_->GetRenderState(D3DRS_LIGHTING, &lighting);
    device_->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(lighting, DWORD{TRUE});  // left untouched
    EXPECT_EQ(z, DWORD{FALSE});        // the others are set as usual
    // Drawing changes lighting; the scope does not put it back.
    device_->SetRenderState(D3DRS_LIGHTING, 5);
  }
  DWORD lighting = 0, z = 0;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  device_->GetRenderState(D3DRS_ZENABLE, &z);
  EXPECT_EQ(lighting, 5u);
  EXPECT_EQ(z, DWORD{TRUE});
}

}  // namespace state_scope_test

namespace state_scope_test {

// A blend is handled as a whole, unlike the single states of a scope: when only the source factor
// is unreadable, the destination factor must not be set either. Otherwise preset 2 would show
// D3DBLEND_ONE here instead of the SetUp value.
TEST_F(StateScopeTest, ABlendThatCannotBeReadIsLeftAlone) {
  const auto before = take_snapshot(device_);
  fail_render_state_read(D3DRS_SRCBLEND);
  {
    blend_preset_keeper_t preset(2);
    blend_keeper_t block(blend_ex_presets[3].get());
    DWORD dest = 0;
    device_->GetRenderState(D3DRS_DESTBLEND, &dest);
    EXPECT_EQ(dest, DWORD{D3DBLEND_INVDESTALPHA});
  }
  // Cleared only after both keepers are gone, so their destructors run with the failure still
  // active, and before the snapshot, which needs to read the source factor itself.
  platform::d3d9::set_failing_state_reads(device_, nullptr);
  expect_same(before, take_snapshot(device_));
}

}  // namespace state_scope_test
