// The sprite figure's draws in the scene's passes: which blend kinds each
// pass draws, the alpha-tested two-step draw, translucency, the glow
// placement, and every render state put back, on the recording device.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "holder_fixture.h"
#include "puppet/holder/sprite_holder.h"

namespace puppet_holder_test {
namespace {

using plovik::puppet::sprite_t;

// The states the normal draw changes, with values it never sets.
const std::map<D3DRENDERSTATETYPE, DWORD> kBefore = {
    {D3DRS_FOGENABLE, TRUE},          {D3DRS_ALPHAREF, 5},
    {D3DRS_ALPHABLENDENABLE, FALSE},  {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},   {D3DRS_DESTBLEND, D3DBLEND_ZERO},
};

// The render states in force at one draw.
struct at_draw_t {
  std::map<DWORD, DWORD> states;
  DWORD operator[](D3DRENDERSTATETYPE state) const { return states.at(state); }
};

class glow_t : public plovik::puppet::render_param_t {
 public:
  explicit glow_t(bool on) : on_(on) {}
  bool override_placement(D3DXVECTOR3& position, float& width, float& height) const override {
    if (!on_) return false;
    position = D3DXVECTOR3(0, 0, 0);
    width = height = 1.0f;
    return true;
  }

 private:
  bool on_;
};

class SpriteRender : public holder_fixture_t {
 protected:
  void SetUp() override {
    holder_fixture_t::SetUp();
    holder = std::make_unique<sprite_t>("unit\\figure", 0);
    ASSERT_NE(holder->sprite, nullptr);
    ASSERT_TRUE(holder->play("STAND", false));
    place(D3DXVECTOR3(0, 0, 0));
    for (const auto& [state, value] : kBefore) device_->SetRenderState(state, value);
  }
  void TearDown() override {
    holder.reset();
    holder_fixture_t::TearDown();
  }
  void place(const D3DXVECTOR3& at, float size = 1.0f) {
    const float scale[2] = {size, size};
    holder->pose(nullptr, at, scale, kNone, 0xFFFFFFFF);
  }
  // Renders one pass and gives the states at each draw it made.
  std::vector<at_draw_t> render(int32_t id, int32_t alpha = 255,
                                const plovik::puppet::render_param_t* param = nullptr) {
    platform::d3d9::clear_recorded_calls(device_);
    plovik::render::pass_t pass;
    pass.pass = id;
    holder->render(pass, alpha, param);
    std::vector<at_draw_t> draws;
    std::map<DWORD, DWORD> states(kBefore.begin(), kBefore.end());
    for (const auto& c : platform::d3d9::recorded_calls(device_)) {
      if (c.call == call_t::set_render_state) states[c.a] = c.b;
      if (c.call == call_t::draw_primitive_up) draws.push_back({states});
    }
    return draws;
  }
  void expect_states_back() {
    for (const auto& [state, value] : kBefore) EXPECT_EQ(render_state(state), value) << state;
    EXPECT_EQ(holder->sprite->flags & kSpriteDrawnByList, 0u);
  }

  std::unique_ptr<sprite_t> holder;
};

TEST_F(SpriteRender, TheNormalDrawWritesDepthWhereOpaqueThenBlendsTheEdges) {
  for (int32_t alpha : {255, 200}) {
    SCOPED_TRACE(alpha);
    const auto draws = render(1, alpha);
    // Kinds 0 and 1 in each of the two steps.
    ASSERT_EQ(draws.size(), 4u);
    for (size_t i = 0; i < draws.size(); ++i) {
      const bool first = i < 2;
      EXPECT_EQ(draws[i][D3DRS_ALPHAREF], alpha < 255 ? 247u : 128u);
      EXPECT_EQ(draws[i][D3DRS_ALPHAFUNC], first ? DWORD{D3DCMP_GREATER} : DWORD{D3DCMP_LESSEQUAL});
      EXPECT_EQ(draws[i][D3DRS_ZWRITEENABLE], first ? 1u : 0u);
      EXPECT_EQ(draws[i][D3DRS_ALPHABLENDENABLE], 1u);
      EXPECT_EQ(draws[i][D3DRS_ALPHATESTENABLE], 1u);
      EXPECT_EQ(draws[i][D3DRS_FOGENABLE], 0u);
    }
    expect_states_back();
  }
}

TEST_F(SpriteRender, EachPassDrawsItsOwnBlendKind) {
  struct row_t {
    int32_t pass;
    size_t draws;
  } rows[] = {{1, 4}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 1}, {7, 0}, {0, 0}};
  for (const auto& row : rows) {
    const auto draws = render(row.pass);
    EXPECT_EQ(draws.size(), row.draws) << "pass " << row.pass;
    for (const auto& draw : draws) EXPECT_EQ(draw[D3DRS_FOGENABLE], 0u) << "pass " << row.pass;
    expect_states_back();
  }
  // Nothing at all for an invisible figure.
  for (int32_t pass = 0; pass <= 7; ++pass) EXPECT_TRUE(render(pass, 0).empty()) << pass;
  // The frame's own sprite list never draws the figure.
  platform::d3d9::clear_recorded_calls(device_);
  ISprite::DrawAll();
  EXPECT_TRUE(calls(call_t::draw_primitive_up).empty());
}

TEST_F(SpriteRender, ATranslucentFigureDrawsUnderAlphaBlendingInTheLaterPass) {
  holder->set_translucent(true);
  EXPECT_TRUE(holder->is_translucent());
  EXPECT_TRUE(render(1).empty());
  const auto draws = render(5);
  ASSERT_EQ(draws.size(), 5u);  // the normal draw, then kind 2
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(draws[i][D3DRS_SRCBLEND], DWORD{D3DBLEND_SRCALPHA});
    EXPECT_EQ(draws[i][D3DRS_DESTBLEND], DWORD{D3DBLEND_INVSRCALPHA});
  }
  EXPECT_EQ(draws[4][D3DRS_DESTBLEND], DWORD{D3DBLEND_ZERO});
  expect_states_back();
}

TEST_F(SpriteRender, TheGlowPassDrawsAtTheOverridePlacement) {
  // Behind the camera the figure itself draws nothing.
  place(D3DXVECTOR3(0, 0, -20), 2.0f);
  const glow_t none(false), glow(true);
  EXPECT_TRUE(render(5, 255, &none).empty());
  EXPECT_EQ(render(5, 255, &glow).size(), 1u);
  const ISprite& s = *holder->sprite;
  EXPECT_EQ(s.z3, -20.0f);
  EXPECT_EQ(s.scale_x, 2.0f);
  EXPECT_EQ(s.scale_y, 2.0f);
  EXPECT_TRUE(render(6, 255, &glow).empty());
}

}  // namespace
}  // namespace puppet_holder_test
