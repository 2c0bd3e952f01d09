// The title's draw on the recording device: layer order with the effects
// between layers 7 and 8, the looks of the hovered and pressed items, drop
// shadows and glow.
#include "system/title_draw.h"

#include <gtest/gtest.h>

#include "../framework/graphics/app_fixture.h"
#include "title_fixture.h"

namespace title_draw_test {

using platform::d3d9::call_t;
using title_layout = title_item_layout;
using title_test::item_record_t;

// Records when the effects were drawn, counted in quads drawn before.
class effect_services_t : public title_test::recording_services_t {
 public:
  // Only pass 3 reports effects. Pass 5 is still drawn in the layer test, so its drawing does not
  // hang on this answer.
  bool EffectPassHasEffects(int32_t pass) override { return pass == 3; }
  // Calls quads, which the fixture must have set: an empty std::function throws.
  void DrawEffectPass(int32_t pass) override { passes.push_back({pass, quads()}); }
  std::function<size_t()> quads;
  std::vector<std::pair<int32_t, size_t>> passes;
};

class TitleDraw : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    // The device must exist before the counter set below is used, as that reads the device's
    // recorded calls.
    open(1280, 720);
    title_test::install_services(&services_);
    Title() = TitleData{};
    ResetTitleState(std::make_unique<TitleState>());
    services_.quads = [this] { return quads(); };
  }
  void TearDown() override {
    // The state goes first, while the services and the device that its items were made with are
    // still there. The services are then uninstalled, because services_ dies with the fixture.
    ResetTitleState(nullptr);
    title_test::install_services(nullptr);
    d3dapp_test::app_fixture_t::TearDown();
  }
  TitleState& state() { return *CurrentTitleState(); }
  void add(const std::vector<item_record_t>& records) {
    const std::vector<uint8_t> bytes = title_test::join(records);
    // A failed ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(AddTitleItemsFromBytes(state(), bytes.data(), bytes.size(), nullptr, 0));
  }
  size_t quads() {
    size_t n = 0;
    // Counts one quad for each draw_primitive_up call since the recording was last cleared.
    for (const auto& c : platform::d3d9::recorded_calls(device_)) n += c.call == call_t::draw_primitive_up;
    return n;
  }
  // The (source, destination) blend of each quad drawn, in order.
  std::vector<std::pair<DWORD, DWORD>> quad_blends() {
    std::vector<std::pair<DWORD, DWORD>> out;
    // Blend states persist on the device, so each quad takes the latest values seen before it,
    // even when they were set several quads earlier.
    DWORD source = 0, destination = 0;
    for (const auto& c : platform::d3d9::recorded_calls(device_)) {
      if (c.call == call_t::set_render_state && c.a == D3DRS_SRCBLEND) source = c.b;
      if (c.call == call_t::set_render_state && c.a == D3DRS_DESTBLEND) destination = c.b;
      if (c.call == call_t::draw_primitive_up) out.push_back({source, destination});
    }
    return out;
  }
  void draw() {
    // Each draw starts from an empty recording, so quads() and quad_blends() describe the latest
    // draw only. The effect passes and balloons kept in services_ are not cleared.
    platform::d3d9::clear_recorded_calls(device_);
    device_->BeginScene();
    DrawTitle(state());
    device_->EndScene();
  }

  effect_services_t services_;
};

// With these blends, kAlpha mixes source and target by the source alpha, kShadow drops the source
// and multiplies the target by its colour, and kGlow adds the source, weighted by alpha, onto the
// target.
constexpr std::pair<DWORD, DWORD> kAlpha{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
constexpr std::pair<DWORD, DWORD> kShadow{D3DBLEND_ZERO, D3DBLEND_SRCCOLOR};
constexpr std::pair<DWORD, DWORD> kGlow{D3DBLEND_SRCALPHA, D3DBLEND_ONE};

TEST_F(TitleDraw, LayersInOrderWithTheEffectsBeforeLayerEight) {
  // Items are added out of layer order, so the draw has to sort by layer and not by position. One
  // quad, from layer 3, precedes both passes.
  add({item_record_t(1, 0, 0, 1).set(title_layout::layer, 9),
       item_record_t(2, 0, 0, 1).set(title_layout::layer, 3),
       item_record_t(3, 0, 0, 1).set(title_layout::layer, 8),
       item_record_t(4, 0, 0, 1).set(title_layout::layer, 16)});
  draw();
  EXPECT_EQ(quads(), 3u) << "layer 16 is never drawn";
  EXPECT_EQ(services_.passes, (std::vector<std::pair<int32_t, size_t>>{{5, 1}, {3, 1}}))
      << "both passes after layer 3, before layers 8 and 9";
}

TEST_F(TitleDraw, ShadowsMultiplyTheTargetAndGlowAddsToTheHoveredLook) {
  // Flag 1 asks for the shadow strips, which come before their item, and flag 2 for the glow,
  // which follows the hovered look.
  add({item_record_t(1, 0, 0, 1).set(title_layout::flags, 1),
       item_record_t(2, 200, 0, 2).set(title_layout::flags, 2).set(title_layout::picture[1], "hover")});
  state().hovered = 1;
  draw();
  EXPECT_EQ(quad_blends(), (std::vector<std::pair<DWORD, DWORD>>{kShadow, kShadow, kAlpha, kAlpha, kGlow}))
      << "shadow strips, the shadowed item, the hovered item, its glow";
}

TEST_F(TitleDraw, TheHoveredAndPressedLooksComeLastAndFallBack) {
  add({item_record_t(1, 0, 0, 1).set(title_layout::picture[2], "pressed"),
       item_record_t(2, 200, 0, 2).set(title_layout::flags, 2)});
  // The pressed item with its own picture is drawn once, last; the hovered
  // item without a hovered picture stays in its layer in the normal look, so
  // no glow.
  state().pressed = 0;
  state().hovered = 1;
  draw();
  EXPECT_EQ(quad_blends(), (std::vector<std::pair<DWORD, DWORD>>{kAlpha, kAlpha}));

  // No picture at all: nothing drawn.
  state().items[1]->pictures[0]->Release();
  state().items[1]->pictures[0] = nullptr;
  // With nothing pressed, item 0 falls back to its normal picture and gives the one quad expected.
  state().pressed = -1;
  draw();
  EXPECT_EQ(quads(), 1u);
}

TEST_F(TitleDraw, TheHoverBalloonWaitsForBalloonTime) {
  Title().names = {"scene", "*hidden"};
  Title().balloons = {"見た場面", "*secret"};
  // Both entries need a set flag: a tie of 2 makes cells for seen names only, and without an item
  // the hover checks below would have nothing to work on.
  Title().flag_bits = {1, 1};
  item_record_t tied(1, 100, 200, 0);
  tied.set(title_layout::picture[1], "hover").set(title_layout::name_tie, 2);
  add({tied});
  ASSERT_EQ(state().items.size(), 1u);
  state().hovered = 0;
  state().hover_time = 0.499;
  draw();
  EXPECT_TRUE(services_.balloons.empty()) << "499 ms is under the 500 ms setting";
  state().hover_time = 0.5;
  draw();
  // The x is 100 + 100 / 2 = 150, the middle of the 100-wide item, and the y is its top, 200.
  EXPECT_EQ(services_.balloons, std::vector<std::string>{"150,200:見た場面"}) << "over the item's top centre";
  draw();
  EXPECT_EQ(services_.balloons.size(), 1u) << "one balloon at a time";

  // The balloon from before must be gone, or its presence alone would explain why no new one
  // appears.
  services_.balloon = false;
  services_.balloons.clear();
  state().items[0]->name_index = 1;
  draw();
  EXPECT_TRUE(services_.balloons.empty()) << "a text beginning with \"*\" shows none";
}

TEST_F(TitleDraw, ASmallSceneDropsTheShadowStrips) {
  // SceneScale is global, so the old value is put back before the check to keep later tests
  // unaffected.
  const double saved = SceneScale;
  SceneScale = 0.1;  // trunc(0.1 × 6) = 0
  add({item_record_t(1, 0, 0, 1).set(title_layout::flags, 1)});
  draw();
  SceneScale = saved;
  EXPECT_EQ(quad_blends(), (std::vector<std::pair<DWORD, DWORD>>{kAlpha}));
}

}  // namespace title_draw_test
