// Drawing figures through the render pre-process on the recording device:
// the restored states, the blend table and multiply stage, the blend hook,
// the stencil references per depth format, the alpha-reference double draw
// and the figures that are not drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/app_globals.h"
#include "articulated_fixture.h"
#include "field/articulated/articulated.h"
#include "field/articulated/render_preprocess.h"
#include "framework/graphics/graphics_settings.h"

namespace articulated_draw_test {

using namespace articulated_test;
using articulated::CArticulated;
using articulated::CRenderPreprocess;
using articulated::detail::CRenderPreprocess3D;
using platform::d3d9::call_t;

// The device state seen at each draw, rebuilt from the recorded calls.
struct draw_state_t {
  // Holds only states set since the recording was last cleared; a state set earlier has no entry,
  // and at() throws for it.
  std::map<DWORD, DWORD> render;
  // Keyed by stage number and then state type.
  std::map<std::pair<DWORD, DWORD>, DWORD> stage;
};

// Builds small figure projects on disk, draws them on the recording device and reads the recorded
// calls back. Tests clear the recording just before the part they examine, so that setup calls do
// not count.
class ArticulatedDrawTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override { open(1280, 720); }
  void TearDown() override {
    // Drops the fixture's references to the players before the base fixture tears down.
    players_.clear();
    app_fixture_t::TearDown();
  }

  // Writes a one-pack project, loads it and brings the player to its first frame at a visible
  // place. The result is null when loading fails, so callers check it before use.
  std::shared_ptr<CArticulated> create(const std::string& parts, const std::string& part_animes,
                                       const std::string& map = cell_map()) {
    // A new folder for each project keeps a second player in the same test from overwriting the
    // files of the first.
    const std::string folder = "arti" + std::to_string(++projects_);
    auto player = CArticulated::Create(
        write_project(home_.path() / folder, {pack("hero", parts, anime("a", 4, part_animes))}, map).c_str());
    if (player) {
      // Depth 0.5 lies between the near and far planes; the test of figures not drawn uses 1.5 to
      // get past the far one.
      player->SetScreenPosition(100, 100, 0.5f);
      player->Update(0);
      players_.push_back(player);
    }
    return player;
  }
  // Parts named b0, b1, ... with the blend types given, drawn in that order.
  std::shared_ptr<CArticulated> create_blends(const std::vector<std::string>& blends,
                                              const std::string& map = cell_map()) {
    // The index serves as name suffix, part number and priority, so the position in `blends` is
    // also the position in the draw order that tests index by.
    std::string parts, animes;
    for (size_t i = 0; i < blends.size(); ++i) {
      const std::string name = "b" + std::to_string(i);
      parts += part(name, static_cast<int>(i), -1, "<alphaBlendType>" + blends[i] + "</alphaBlendType>");
      animes += part_anime(name, shown() + attribute("PRIO", key(0, std::to_string(i))));
    }
    return create(parts, animes, map);
  }

  // Replays the recording and copies the accumulated state at each draw. A state set once
  // therefore shows in every later snapshot, and the index of a snapshot is the number of the
  // draw.
  std::vector<draw_state_t> draws() {
    std::vector<draw_state_t> out;
    draw_state_t now;
    for (const auto& c : platform::d3d9::recorded_calls(device_)) {
      if (c.call == call_t::set_render_state) now.render[c.a] = c.b;
      if (c.call == call_t::set_texture_stage_state) now.stage[{c.a, c.b}] = c.c;
      if (c.call == call_t::draw_indexed_primitive_up) out.push_back(now);
    }
    return out;
  }
  // The values set for sampler 0's state `type`, in order.
  std::vector<DWORD> sampler_sets(D3DSAMPLERSTATETYPE type) {
    std::vector<DWORD> out;
    for (const auto& c : platform::d3d9::recorded_calls(device_))
      if (c.call == call_t::set_sampler_state && c.a == 0 && c.b == static_cast<DWORD>(type))
        out.push_back(c.c);
    return out;
  }
  size_t count(call_t call) {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& c : platform::d3d9::recorded_calls(device_)) n += c.call == call;
    return n;
  }
  void set_depth_format(D3DFORMAT format) {
    // Starts from the current parameters so that the reset changes nothing but the depth buffer.
    D3DPRESENT_PARAMETERS p = g_D3DApp->presentation;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = format;
    ASSERT_EQ(g_D3DApp->Reset(&p), D3D_OK);
  }

  // Keeps each created player alive until the test ends.
  std::vector<std::shared_ptr<CArticulated>> players_;
  int projects_ = 0;
};

TEST_F(ArticulatedDrawTest, EveryCapturedStateIsRestored) {
  auto player = create_blends({"mul", "sub", "add"});
  ASSERT_NE(player, nullptr);
  // The first figure is drawn without a silhouette; a later one gets a colour, so both ways of
  // drawing touch the states.
  player->parts.silhouette = 0;
  // Distinct values everywhere the pre-process writes.
  const std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> render = {
      {D3DRS_ZWRITEENABLE, 0},
      {D3DRS_ZENABLE, 0},
      {D3DRS_ZFUNC, D3DCMP_GREATEREQUAL},
      {D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_BLENDOP, D3DBLENDOP_MAX},
      {D3DRS_SRCBLENDALPHA, D3DBLEND_DESTCOLOR},
      {D3DRS_DESTBLENDALPHA, D3DBLEND_INVDESTCOLOR},
      {D3DRS_BLENDOPALPHA, D3DBLENDOP_MIN},
      {D3DRS_ALPHABLENDENABLE, 0},
      {D3DRS_SEPARATEALPHABLENDENABLE, 0},
      {D3DRS_ALPHATESTENABLE, 1},
      {D3DRS_ALPHAREF, 0x33},
      {D3DRS_TEXTUREFACTOR, 0x12345678},
      {D3DRS_CULLMODE, D3DCULL_CW},
      {D3DRS_SCISSORTESTENABLE, 1},
      {D3DRS_STENCILENABLE, 0},
      {D3DRS_STENCILREF, 9},
      {D3DRS_STENCILFUNC, D3DCMP_NEVER},
      {D3DRS_STENCILPASS, D3DSTENCILOP_INCR},
      {D3DRS_STENCILZFAIL, D3DSTENCILOP_DECR},
      {D3DRS_STENCILFAIL, D3DSTENCILOP_INVERT},
      {D3DRS_STENCILMASK, 0x0F},
      {D3DRS_STENCILWRITEMASK, 0xF0},
      {D3DRS_COLORWRITEENABLE, 0x7},
  };
  // The values must be on the device before the pre-process exists, as they are what it has to put
  // back.
  for (auto [s, v] : render) device_->SetRenderState(s, v);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_ADD);
  device_->SetTextureStageState(1, D3DTSS_CONSTANT, 0xAABBCCDD);
  device_->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  {
    // The inner scope destroys the pre-process before the states are read; its destructor does the
    // restoring.
    CRenderPreprocess3D pre(nullptr, 0x40);
    player->Draw(pre, 0, 0);
    player->parts.silhouette = 0xFF00FF00;
    player->Draw(pre, 0, 0);
    // A third draw with a clear rectangle set adds the states that path may touch.
    pre.SetClearRect(0, 0, 300, 300);
    player->Draw(pre, 0, 0);
  }
  // Without draws the states would be unchanged for no good reason. Three parts in two passes make
  // 6 draws for a plain figure, so more than 6 shows that a later figure was drawn too.
  ASSERT_GT(count(call_t::draw_indexed_primitive_up), 6u);
  for (auto [s, v] : render) {
    DWORD now = 0;
    device_->GetRenderState(s, &now);
    EXPECT_EQ(now, v) << "render state " << s;
  }
  DWORD v = 0;
  device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_BORDER));
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_POINT));
  device_->GetSamplerState(0, D3DSAMP_MIPFILTER, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTEXF_POINT));
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_ADD));
  device_->GetTextureStageState(1, D3DTSS_CONSTANT, &v);
  EXPECT_EQ(v, 0xAABBCCDDu);
  device_->GetTextureStageState(2, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
  device_->GetTextureStageState(0, D3DTSS_COLORARG1, &v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DTA_DIFFUSE));
  device_->GetFVF(&v);
  EXPECT_EQ(v, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
  // The test binds no texture, so stage 0 must be empty again after figures that used one. A null
  // result also leaves no reference to release.
  IDirect3DBaseTexture9* texture = nullptr;
  device_->GetTexture(0, &texture);
  EXPECT_EQ(texture, nullptr);
}

TEST_F(ArticulatedDrawTest, BlendTableAndTheMultiplyStage) {
  auto player = create_blends({"mix", "add", "sub", "mul", "mix"});
  ASSERT_NE(player, nullptr);
  // Loading and placing are over, so the first recorded draw is the first of the mask pass.
  platform::d3d9::clear_recorded_calls(device_);
  {
    CRenderPreprocess pre(nullptr, 0);
    player->Draw(pre, 0, 0);
  }
  const auto seen = draws();
  ASSERT_EQ(seen.size(), 10u);  // the mask pass, then the colour pass
  struct row_t {
    // What one part of the colour pass must have set; `stage1` is the colour operation of texture
    // stage 1.
    DWORD separate, op, src, dest, op_alpha, src_alpha, dest_alpha, stage1;
  };
  // Serves twice: in a row it means the value is not checked, and from the lookup below it means
  // the state was never set. A state that is missing thus fails its comparison instead of
  // throwing.
  constexpr DWORD kAny = 0xFFFFFFFF;
  const row_t mix{0, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAny, kAny, kAny, kAny};
  // Mix stands at both ends on purpose. The first has nothing to undo, so its stage 1 is left
  // unchecked; the last follows multiply and must find that stage disabled again.
  const row_t rows[5] = {
      mix,
      {0, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, kAny, kAny, kAny, kAny},
      {1, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, D3DBLEND_ZERO,
       D3DBLEND_DESTALPHA, kAny},
      {1, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, D3DBLEND_INVSRCALPHA,
       D3DBLEND_ONE, D3DTOP_BLENDCURRENTALPHA},
      {0, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAny, kAny, kAny, D3DTOP_DISABLE},
  };
  for (int i = 0; i < 5; ++i) {
    // The first five snapshots belong to the mask pass, so part i of the colour pass is at 5 + i.
    const draw_state_t& s = seen[5 + i];
    const row_t& r = rows[i];
    auto rs = [&s](DWORD state) { return s.render.count(state) ? s.render.at(state) : kAny; };
    EXPECT_EQ(rs(D3DRS_SEPARATEALPHABLENDENABLE), r.separate) << i;
    EXPECT_EQ(rs(D3DRS_BLENDOP), r.op) << i;
    EXPECT_EQ(rs(D3DRS_SRCBLEND), r.src) << i;
    EXPECT_EQ(rs(D3DRS_DESTBLEND), r.dest) << i;
    // The separate alpha factors matter only to rows that turn separate alpha blending on; the
    // others leave them unchecked.
    if (r.op_alpha != kAny) {
      EXPECT_EQ(rs(D3DRS_BLENDOPALPHA), r.op_alpha) << i;
      EXPECT_EQ(rs(D3DRS_SRCBLENDALPHA), r.src_alpha) << i;
      EXPECT_EQ(rs(D3DRS_DESTBLENDALPHA), r.dest_alpha) << i;
    }
    if (r.stage1 != kAny) {
      EXPECT_EQ(s.stage.at({1, D3DTSS_COLOROP}), r.stage1) << i;
      // For multiply, stage 1 blends only the colour and passes one alpha argument through; once
      // it is disabled, both operations are off.
      EXPECT_EQ(s.stage.at({1, D3DTSS_ALPHAOP}),
                r.stage1 == D3DTOP_DISABLE ? DWORD{D3DTOP_DISABLE} : DWORD{D3DTOP_SELECTARG1})
          << i;
    }
  }
  // Snapshot 8 is 5 + 3, the multiply part; it has an all-white texture factor.
  EXPECT_EQ(seen[8].render.at(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
  // The mask pass writes no colour and replaces the stencil.
  EXPECT_EQ(seen[0].render.at(D3DRS_COLORWRITEENABLE), 0u);
  EXPECT_EQ(seen[0].render.at(D3DRS_STENCILPASS), static_cast<DWORD>(D3DSTENCILOP_REPLACE));
  // The colour pass draws only where the stencil equals the reference, which is where the mask
  // pass has replaced it.
  EXPECT_EQ(seen[5].render.at(D3DRS_STENCILFUNC), static_cast<DWORD>(D3DCMP_EQUAL));
}

TEST_F(ArticulatedDrawTest, BlendHookSeesEachCodeChangeAndMayReplaceIt) {
  auto player = create_blends({"mix", "add", "add"});
  ASSERT_NE(player, nullptr);
  // The code and flag of each hook call, in order.
  std::vector<std::pair<int, bool>> calls;
  player->blend_hook = [&](const std::shared_ptr<CArticulated>&, int code, bool first) {
    calls.emplace_back(code, first);
    // The codes seen here are 1 for mix, 2 for add and 4 for multiply.
    return code == 2 ? 4 : code;  // add is drawn as multiply
  };
  platform::d3d9::clear_recorded_calls(device_);
  {
    CRenderPreprocess pre(nullptr, 0);
    player->Draw(pre, 0, 0);
  }
  // Each change of code makes two calls, the flag false in the earlier and true in the later, and
  // the later gets what the earlier returned: 2 goes in, 4 comes back and is passed on. The third
  // part repeats code 2 and causes no call, although its code was replaced.
  EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{1, false}, {1, true}, {2, false}, {4, true}}));
  const auto seen = draws();
  ASSERT_EQ(seen.size(), 6u);
  // Three parts make three mask draws, so snapshot 4 is the second part in the colour pass. Its
  // destination factor is that of multiply, not the ONE of add.
  EXPECT_EQ(seen[4].render.at(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_SRCCOLOR));
}

// An 8-bit stencil offers the references 1 to 255. Figures 0 to 254 use them up, figure 255 clears
// and starts again at 1, and figure 256 gets 2. D16 has no stencil bits, and there every figure
// clears and the reference stays at 1.
TEST_F(ArticulatedDrawTest, StencilReferencesFollowTheDepthFormat) {
  auto player = create_blends({"mix"});
  ASSERT_NE(player, nullptr);
  struct row_t {
    D3DFORMAT format;
    int figures;
    std::vector<int> clears_before;  // figure numbers whose mask starts with a clear
    DWORD last_reference;
  };
  std::vector<int> every(5);
  for (int i = 0; i < 5; ++i) every[i] = i;
  for (const row_t& r : {row_t{D3DFMT_D24S8, 257, {0, 255}, 2}, row_t{D3DFMT_D16, 5, every, 1}}) {
    set_depth_format(r.format);
    // Made after the reset, once for each format, so that it meets the new depth format and its
    // references start afresh.
    CRenderPreprocess3D pre(nullptr, 0);
    std::vector<int> clears;
    std::vector<DWORD> references;
    for (int i = 0; i < r.figures; ++i) {
      // Emptied before each figure, so that a clear found below belongs to this figure alone.
      platform::d3d9::clear_recorded_calls(device_);
      player->Draw(pre, 0, 0);
      if (count(call_t::clear)) clears.push_back(i);
      // Read after the draw, this is the reference the figure has just used.
      references.push_back(pre.reference);
    }
    EXPECT_EQ(clears, r.clears_before) << r.format;
    EXPECT_EQ(references.back(), r.last_reference) << r.format;
    if (r.format == D3DFMT_D24S8) {
      // The assertion ends the test at the first wrong reference instead of reporting up to 255 of
      // them.
      for (int i = 0; i < 255; ++i) ASSERT_EQ(references[i], static_cast<DWORD>(i + 1));
      EXPECT_EQ(references[255], 1u);
    }
  }
}

TEST_F(ArticulatedDrawTest, ClearRectangleComesFromBoundsInsideTheScreen) {
  CRenderPreprocess3D pre(nullptr, 0);
  // The left and right edges lie outside the screen and are cut to 0 and its width. The others
  // move outwards, 3.7 to 1 and 700.2 to 702, so the rectangle covers the bounds with a margin.
  pre.SetClearRect(-5.0f, 3.7f, 2000.0f, 700.2f);
  EXPECT_TRUE(pre.has_rect);
  EXPECT_EQ(pre.rect.x1, 0);
  EXPECT_EQ(pre.rect.y1, 1);
  EXPECT_EQ(pre.rect.x2, ScreenWidth);
  EXPECT_EQ(pre.rect.y2, 702);
  platform::d3d9::clear_recorded_calls(device_);
  // Starting the first mask issues the stencil clear, without a figure being needed.
  pre.BeginMask();
  const auto calls = platform::d3d9::recorded_calls(device_);
  auto clear =
      std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.call == call_t::clear; });
  // Stops here when no clear was recorded, as the iterator is dereferenced below.
  ASSERT_NE(clear, calls.end());
  // Only the stencil flag is set, so this clear leaves colour and depth alone.
  EXPECT_EQ(clear->a, static_cast<DWORD>(D3DCLEAR_STENCIL));
  EXPECT_EQ(clear->c, 1u);  // one rectangle
}

TEST_F(ArticulatedDrawTest, AlphaReferenceOverrideDrawsTwiceWhileDepthIsWritten) {
  auto player = create_blends({"mix"});
  ASSERT_NE(player, nullptr);
  // Set before the pre-process exists: the second draw derives its comparison from this one, and
  // the value is expected back at the end.
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  for (int reference : {0, 0x40}) {
    platform::d3d9::clear_recorded_calls(device_);
    {
      CRenderPreprocess pre(nullptr, reference);
      player->Draw(pre, 0, 0);
    }
    const auto seen = draws();
    // Reference 0 means no override: one part is drawn once in the mask pass and once in the
    // colour pass.
    if (reference == 0) {
      EXPECT_EQ(seen.size(), 2u);
      continue;
    }
    // The mask pass writes depth: two draws there; the colour pass does not.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].render.at(D3DRS_ALPHAREF), 0x40u);
    EXPECT_EQ(seen[1].render.at(D3DRS_ZWRITEENABLE), 0u);
    // Subtracting from 9 turns a Direct3D comparison into its opposite: GREATEREQUAL is 7, and 9 -
    // 7 = 2 is LESS. The second draw thus takes the pixels the first rejected, and does so without
    // writing depth.
    EXPECT_EQ(seen[1].render.at(D3DRS_ALPHAFUNC), static_cast<DWORD>(9 - D3DCMP_GREATEREQUAL));
  }
  DWORD func = 0;
  // Read after the scope has closed, so this checks the restored function.
  device_->GetRenderState(D3DRS_ALPHAFUNC, &func);
  EXPECT_EQ(func, static_cast<DWORD>(D3DCMP_GREATEREQUAL));
}

TEST_F(ArticulatedDrawTest, FiguresNotDrawnStillCallTheDrawHook) {
  auto player = create_blends({"mix"});
  ASSERT_NE(player, nullptr);
  int hook_calls = 0;
  // The two numbers given to Draw must arrive unchanged; `drawn` is left alone so that the hook
  // does not influence the outcome.
  player->draw_hook = [&](const std::shared_ptr<CArticulated>&, bool& drawn, int a, int b) {
    ++hook_calls;
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    (void)drawn;
  };
  struct row_t {
    const char* name;
    void (*setup)(CArticulated&);
  };
  // Each row has a different reason for not drawing. The first also shows that a silhouette colour
  // does not bring back a figure whose alpha is 0.
  const row_t rows[] = {
      {"player alpha 0 with a silhouette",
       [](CArticulated& p) { p.parts.alpha = 0, p.parts.silhouette = 0xFFFFFFFF; }},
      {"transparent player colour", [](CArticulated& p) { p.SetColor(0x00FFFFFF); }},
      {"invisible", [](CArticulated& p) { p.parts.visible = false; }},
      {"behind the far plane", [](CArticulated& p) { p.SetScreenPosition(100, 100, 1.5f); }},
  };
  for (const row_t& r : rows) {
    // A new player for each row keeps one row's change from hiding the effect of the next.
    auto fresh = create_blends({"mix"});
    // The copied hook still counts in the same variable, so the four rows must add up to exactly
    // one call each.
    fresh->draw_hook = player->draw_hook;
    r.setup(*fresh);
    platform::d3d9::clear_recorded_calls(device_);
    {
      CRenderPreprocess pre(nullptr, 0);
      fresh->Draw(pre, 3, 4);
    }
    EXPECT_EQ(count(call_t::draw_indexed_primitive_up), 0u) << r.name;
  }
  EXPECT_EQ(hook_calls, 4);
  // The hook may refuse a figure that would be drawn.
  player->draw_hook = [](const std::shared_ptr<CArticulated>&, bool& drawn, int, int) { drawn = false; };
  platform::d3d9::clear_recorded_calls(device_);
  {
    CRenderPreprocess pre(nullptr, 0);
    player->Draw(pre, 3, 4);
  }
  EXPECT_EQ(count(call_t::draw_indexed_primitive_up), 0u);
}

TEST_F(ArticulatedDrawTest, MipFilterFollowsTheSettingAndTheCapturedFilter) {
  auto player = create_blends({"mix"});
  ASSERT_NE(player, nullptr);
  // MipMap is a program-wide setting, so the test puts it back when it is done.
  const int32_t saved = MipMap;
  struct row_t {
    int32_t mip_map;
    DWORD min_filter, expected;
  };
  // A linear or anisotropic minification filter gives linear mip filtering while the setting is
  // on. A point filter, or the setting being off, gives none.
  for (const row_t& r :
       {row_t{1, D3DTEXF_LINEAR, D3DTEXF_LINEAR}, row_t{1, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR},
        row_t{1, D3DTEXF_POINT, D3DTEXF_NONE}, row_t{0, D3DTEXF_LINEAR, D3DTEXF_NONE}}) {
    MipMap = r.mip_map;
    // Must come before the pre-process is constructed, because the captured filter decides the mip
    // filter.
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, r.min_filter);
    platform::d3d9::clear_recorded_calls(device_);
    {
      CRenderPreprocess pre(nullptr, 0);
      player->Draw(pre, 0, 0);
    }
    const auto mips = sampler_sets(D3DSAMP_MIPFILTER);
    ASSERT_FALSE(mips.empty());
    // The first value is the one used for drawing; a later one may be the restoring set.
    EXPECT_EQ(mips.front(), r.expected) << r.mip_map << " " << r.min_filter;
  }
  MipMap = saved;
}

TEST_F(ArticulatedDrawTest, AddressAndFilterStatesAreSetOncePerChange) {
  // Three parts over a mirrored cell map that asks for linear filtering.
  auto player =
      create_blends({"mix", "add", "mix"},
                    cell_map("<overrideTexSettings>1</overrideTexSettings><wrapMode>mirror</wrapMode>"
                             "<filterMode>linear</filterMode>"));
  ASSERT_NE(player, nullptr);
  // Point filtering differs from the linear filter the cell map asks for, so a set is really
  // needed and shows up in the recording.
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  platform::d3d9::clear_recorded_calls(device_);
  {
    CRenderPreprocess pre(nullptr, 0);
    player->Draw(pre, 0, 0);
    // A second figure with the same settings must add no sets, even though the blend type changes
    // between the parts.
    player->Draw(pre, 0, 0);
  }
  // Each set once inside the scope, then restored by the destructor.
  EXPECT_EQ(sampler_sets(D3DSAMP_ADDRESSU), (std::vector<DWORD>{D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP}));
  // WRAP is the Direct3D default, which this test has not changed, so it is the value to be
  // restored.
  EXPECT_EQ(sampler_sets(D3DSAMP_ADDRESSV), (std::vector<DWORD>{D3DTADDRESS_MIRROR, D3DTADDRESS_WRAP}));
  EXPECT_EQ(sampler_sets(D3DSAMP_MAGFILTER), (std::vector<DWORD>{D3DTEXF_LINEAR, D3DTEXF_POINT}));
  EXPECT_EQ(sampler_sets(D3DSAMP_MINFILTER), (std::vector<DWORD>{D3DTEXF_LINEAR, D3DTEXF_POINT}));
}

TEST_F(ArticulatedDrawTest, WorldPlacementProjectsScalesAndClampsToTheGround) {
  auto player = create_blends({"mix"});
  ASSERT_NE(player, nullptr);
  articulated::camera_snapshot_t camera;
  camera.viewport = D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f};
  // The camera looks at the origin from 5 up and 10 back, at a distance of √(25 + 100) = √125,
  // about 11.18.
  const D3DXVECTOR3 eye(0, 5, -10), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&camera.view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&camera.projection, static_cast<float>(M_PI / 4), 1280.0f / 720.0f, 1.0f,
                             100.0f);
  D3DXMatrixIdentity(&camera.world);
  // With row vectors the view comes before the projection; the world matrix is the identity and
  // drops out.
  camera.view_projection_world = camera.view * camera.projection;

  EXPECT_TRUE(player->SetWorldPosition(0, 0, 0));
  // The setter reports whether anything changed, so the same position given again returns false.
  EXPECT_FALSE(player->SetWorldPosition(0, 0, 0));
  EXPECT_TRUE(player->SetBaseScale(2, 2));
  // The screen position, scale and vertices read below are worked out in this call from the
  // camera; the setters alone do not give them.
  player->GetBounds(&camera, nullptr);
  // The figure stands at the point the camera looks at, so it projects to the middle of the 1280
  // by 720 viewport.
  EXPECT_NEAR(player->placement.screen[0], 640, 1e-3);
  EXPECT_NEAR(player->placement.screen[1], 360, 1e-3);
  // 64 pixels at the figure's distance span 64 * 2 d tan(fov / 2) / 720 world units.
  const double d = std::sqrt(125.0);
  // With d = 11.18 and tan 22.5° = 0.414, 64 pixels span about 0.823 units, so a figure meant to
  // be 2 units high needs a scale of about 2.43.
  const double units = 64 * 2 * d * std::tan(M_PI / 8) / 720;
  EXPECT_NEAR(player->placement.scale[1], 2 / units, 0.02);
  EXPECT_NEAR(player->placement.scale[0], 2 / units, 0.02);
  // The corners lie on the sprite plane: it stands upright through the
  // position, so depth changes from top to bottom but not across.
  const auto* s = player->parts.draw_list.at(0);
  const float plane_depth = player->placement.screen[2];
  // Vertices 0 and 1 are the upper corners, 2 and 3 the lower.
  EXPECT_FLOAT_EQ(s->vertices[0].z, s->vertices[1].z);
  EXPECT_FLOAT_EQ(s->vertices[2].z, s->vertices[3].z);
  EXPECT_NE(s->vertices[0].z, s->vertices[2].z);
  EXPECT_NEAR((s->vertices[0].z + s->vertices[2].z) / 2, plane_depth, 1e-4);
  // Kept as plain numbers because the next placing overwrites the vertices that `s` points to.
  const float top = s->vertices[0].z, bottom = s->vertices[2].z;

  // On the ground at height 0 the lower corners, below it, move in front of
  // where the camera ray meets the ground; the upper ones stay.
  player->parts.ground_height = 0;
  // Camera and position are the same as before, so the flag asks for the vertices to be placed
  // again with the new ground height.
  player->parts.vertices_need_placing = true;
  player->GetBounds(&camera, nullptr);
  EXPECT_FLOAT_EQ(s->vertices[0].z, top);
  EXPECT_FLOAT_EQ(s->vertices[1].z, top);
  // A smaller depth is nearer to the camera; the margin of 1e-4 keeps rounding from passing as a
  // move.
  EXPECT_LT(s->vertices[2].z, bottom - 1e-4);
  EXPECT_LT(s->vertices[3].z, bottom - 1e-4);
}

}  // namespace
