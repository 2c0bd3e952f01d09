// The figures' blob shadow: its alpha and passes from the darkness, where it
// stands with and without attachment points, the quad rebuilt only on
// change and appended once per drawer frame, and the one shared drawer.
#include "puppet/shadow/shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/view/render_pass.h"
#include "fixed_point.h"

namespace puppet_table_test {

using plovik::puppet::figure_shadow_t;

figure_shadow_t::locaters_t points(std::vector<D3DXVECTOR3> places) {
  figure_shadow_t::locaters_t list;
  for (const D3DXVECTOR3& p : places) list.push_back(std::make_unique<fixed_point_t>(p));
  return list;
}

class ShadowTest : public ::testing::Test {
 protected:
  std::unique_ptr<figure_shadow_t> make(float size_factor, float darkness,
                                        figure_shadow_t::locaters_t list = {},
                                        D3DXVECTOR3 offset = {0, 0, 0}) {
    return std::make_unique<figure_shadow_t>(&drawers, std::move(list), size_factor, offset, darkness);
  }
  // The drawer's end of a frame: what was collected is drawn (no device
  // here) and emptied.
  void end_frame(figure_shadow_t& shadow) {
    plovik::render::pass_t pass{};
    pass.frame = ++frame_;
    shadow.drawer->flush(pass);
  }

  figure_shadow_t::drawer_list_t drawers;
  int32_t frame_ = 0;
};

TEST_F(ShadowTest, AlphaAndPassesFollowTheDarkness) {
  struct case_t {
    float size_factor, width, darkness;
    int32_t alpha;
    int32_t passes;
    uint32_t colour;
    size_t indices;  // appended for one update
  };
  const case_t cases[] = {
      // min(cbrt(8), 1.5) x 100 / 100 = 1.5: 382 is drawn twice at 191.
      {8, 1, 100, 255, 2, 0xBFFFFFFF, 12},
      {1, 1, 50, 255, 1, 0x7FFFFFFF, 6},
      // 255 itself already takes two passes.
      {1, 1, 100, 255, 2, 0x7FFFFFFF, 12},
      {1, 1, 100, 254, 1, 0xFEFFFFFF, 6},
      {0.125f, 8, 100, 128, 1, 0x80FFFFFF, 6},
      // Alpha bytes of 8 and below are not drawn.
      {1, 1, 4, 255, 1, 0x0AFFFFFF, 6},
      {1, 1, 3, 255, 1, 0x07FFFFFF, 0},
      {1, 1, 100, 0, 1, 0x00FFFFFF, 0},
      // A huge darkness gives a bounded number of passes, each at full alpha.
      {8, 1, 1e9f, 255, 16, 0xFFFFFFFF, 96},
      // A NaN factor draws nothing rather than garbage.
      {std::nanf(""), 1, 100, 255, 1, 0x00FFFFFF, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size_factor << " x " << c.width << ", darkness " << c.darkness);
    auto shadow = make(c.size_factor, c.darkness);
    shadow->set_alpha(c.alpha);
    shadow->update({0, 0, 0}, c.width);
    EXPECT_EQ(shadow->passes, c.passes);
    EXPECT_EQ(shadow->colour, c.colour);
    EXPECT_EQ(shadow->drawer->indices.size(), c.indices);
    EXPECT_EQ(shadow->drawer->vertices.size(), c.indices ? 4u : 0u);
    for (const auto& v : shadow->vertices) EXPECT_EQ(v.diffuse, c.colour);
    shadow->drawer->indices.clear();
    shadow->drawer->vertices.clear();
  }
}

TEST_F(ShadowTest, TheQuadStandsUnderTheFigureOrItsPoints) {
  struct case_t {
    const char* what;
    std::vector<D3DXVECTOR3> places;
    D3DXVECTOR3 offset;
    float x, y, z;  // the quad's centre
  };
  const case_t cases[] = {
      {"the figure", {}, {0, 0, 0}, 3, 0.2f, 4},
      {"the figure, offset", {}, {1, 0.5f, -2}, 4, 0.7f, 2},
      {"one point", {{-1, 9, 5}}, {0, 0, 0}, -1, 0.2f, 5},
      {"two points: halfway", {{0, 3, 0}, {2, 5, -4}}, {0, 0.25f, 0}, 1, 0.45f, -2},
      {"three points: the bounding sphere's centre",
       {{0, 0, 0}, {3, 0, 0}, {0, 0, 6}},
       {0, 0, 0},
       1,
       0.2f,
       2},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    auto shadow = make(2, 100, points(c.places), c.offset);
    shadow->set_alpha(255);
    shadow->update({3, 7, 4}, 1.5f);
    // Size 2 x 1.5 = 3: the corners lie 1.5 from the centre.
    const auto& v = shadow->vertices;
    EXPECT_FLOAT_EQ(v[0].x, c.x - 1.5f);
    EXPECT_FLOAT_EQ(v[0].z, c.z - 1.5f);
    EXPECT_FLOAT_EQ(v[3].x, c.x + 1.5f);
    EXPECT_FLOAT_EQ(v[3].z, c.z + 1.5f);
    for (const auto& corner : v) EXPECT_FLOAT_EQ(corner.y, c.y);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[2].v, 1.0f);
    shadow->drawer->indices.clear();
    shadow->drawer->vertices.clear();
  }
  // A point without a position is passed over.
  figure_shadow_t::locaters_t list = points({{10, 0, 10}});
  list.push_back(std::make_unique<fixed_point_t>(D3DXVECTOR3(-10, 0, -10), true));
  auto shadow = make(1, 100, std::move(list));
  shadow->set_alpha(255);
  shadow->update({0, 0, 0}, 1);
  EXPECT_FLOAT_EQ(shadow->vertices[0].x, 9.5f);
}

TEST_F(ShadowTest, AppendedOncePerDrawerFrameWithItsIndicesOffset) {
  auto first = make(8, 100);
  auto second = make(1, 50);
  for (auto* s : {first.get(), second.get()}) {
    s->set_alpha(255);
    s->update({0, 0, 0}, 1);
    s->update({0, 0, 0}, 1);  // a second pose in the same frame
  }
  auto& drawer = *first->drawer;
  ASSERT_EQ(first->drawer, second->drawer) << "every shadow shares one drawer";
  EXPECT_EQ(drawer.vertices.size(), 8u);
  EXPECT_EQ(drawer.indices, (std::vector<uint16_t>{0, 2, 1, 3, 1, 2, 0, 2, 1, 3, 1, 2, 4, 6, 5, 7, 5, 6}));
  end_frame(*first);
  EXPECT_TRUE(drawer.vertices.empty());
  second->update({0, 0, 0}, 1);
  EXPECT_EQ(drawer.indices, (std::vector<uint16_t>{0, 2, 1, 3, 1, 2})) << "appended again after the frame";
}

TEST_F(ShadowTest, TheQuadIsRebuiltOnlyWhenThePlaceOrWidthChanges) {
  auto shadow = make(1, 100);
  shadow->set_alpha(255);
  shadow->update({1, 0, 1}, 1);
  // Marks the built quad: an update that rebuilds would overwrite the mark.
  shadow->vertices[0].x = 1000;
  shadow->update({1, 0, 1}, 1);
  EXPECT_EQ(shadow->vertices[0].x, 1000) << "nothing changed";
  shadow->update({2, 0, 1}, 1);
  EXPECT_FLOAT_EQ(shadow->vertices[0].x, 1.5f);
  shadow->vertices[0].x = 1000;
  shadow->update({2, 0, 1}, 2);
  EXPECT_FLOAT_EQ(shadow->vertices[0].x, 1.0f);
  // A new width also recomputes the alpha factor: cbrt(8) caps at 1.5.
  shadow->update({2, 0, 1}, 8);
  EXPECT_EQ(shadow->passes, 2);
  EXPECT_EQ(shadow->colour, 0xBFFFFFFFu);
}

TEST_F(ShadowTest, TheDrawerIsSharedListedOnceAndGoesWithTheLastShadow) {
  auto first = make(1, 100);
  auto second = make(1, 100);
  ASSERT_EQ(drawers.size(), 1u);
  EXPECT_EQ(drawers.front().lock(), first->drawer);
  // Another layer's list gets the live drawer too.
  figure_shadow_t::drawer_list_t other;
  figure_shadow_t third(&other, {}, 1, {0, 0, 0}, 100);
  EXPECT_EQ(other.front().lock(), first->drawer);

  const std::weak_ptr<plovik::core::ROUND_SHADOW::shadow_t> drawer = first->drawer;
  first.reset();
  second.reset();
  EXPECT_FALSE(drawer.expired());
  third.drawer.reset();
  EXPECT_TRUE(drawer.expired()) << "the layers' lists hold it weakly";
  auto fresh = make(1, 100);
  EXPECT_EQ(drawers.size(), 2u) << "a new drawer joins the list";
  EXPECT_EQ(drawers.back().lock(), fresh->drawer);
}

}  // namespace puppet_table_test
