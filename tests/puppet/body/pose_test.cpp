/*
 * Exercises how a pose turns position, anchor, scale, fades and depth pull into what the holder,
 * shadow, glow and render list receive. The tests set fields on the body, then call either
 * prerender with the snapshot's device, as in drawing, or pose(nullptr), as outside it. The
 * unpulled point is kept in world, which the shadow follows, while the holder gets a point moved
 * toward the eye and shrunk to match. The same step sets the priority by which the render list
 * orders its figures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "body_fixture.h"
#include "core/containers.h"
#include "puppet/body/puppet.h"

namespace pose_test {

using body_fixture::BodyFixture;
using plovik::puppet::implement_t;

class BodyPose : public BodyFixture {
 protected:
  static void prerender(implement_t& body) { body.prerender(plovik::graphic::camera_snapshot.device); }
  static float distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
  }
};

TEST_F(BodyPose, SizeAnchorAndPositionPlaceTheFigure) {
  auto puppet = figure("UNIT\\PLACE");
  implement_t& body = *puppet->body;
  // A live factor below zero brings the depth bias to 0, so the holder gets the plain position.
  // The handle has to stay in scope, or the default pull of one height would return.
  auto no_pull = body.add_bias_factor(-1.0f);
  body.scale_x = 1.5f;
  body.scale_y = 3.0f;
  body.anchor = D3DXVECTOR3(0.5f, 1.0f, -0.25f);
  body.position = D3DXVECTOR3(10.0f, 1.0f, 4.0f);
  body.lean = 0.25f;
  body.pose(nullptr);
  // The unscaled figure is 2 by 2, so the scales 1.5 and 3 give 3 by 6.
  EXPECT_EQ(body.width, 3.0f);
  EXPECT_EQ(body.height, 6.0f);
  const auto& call = holder_of(*puppet).poses.back();
  EXPECT_FALSE(call.with_view);
  // The anchor counts in figure sizes: x is 10 + 0.5 x 3, y is 1 + 1 x 6, and z is 4 - 0.25 x 3,
  // using the width.
  EXPECT_EQ(call.position, D3DXVECTOR3(11.5f, 7.0f, 3.25f)) << "a bias of -1 counts as no pull";
  EXPECT_EQ(call.scale[0], 3.0f);
  EXPECT_EQ(call.scale[1], 6.0f);
  EXPECT_EQ(call.lean, 0.25f);
}

TEST_F(BodyPose, ByDefaultTheFigureIsPulledOneHeightTowardTheCamera) {
  auto puppet = figure("UNIT\\PULL");
  implement_t& body = *puppet->body;
  prerender(body);
  const auto& call = holder_of(*puppet).poses.back();
  EXPECT_TRUE(call.with_view);
  // Eye at (0, 0, -50), the figure 2 high at the origin: 2 nearer, 48/50 the size.
  EXPECT_NEAR(call.position.z, -2.0f, 1e-5f);
  // Shrinking by the ratio of the distances, 48 to 50, keeps the figure's apparent size on screen
  // although it is drawn nearer.
  EXPECT_NEAR(call.scale[0], 2.0f * 0.96f, 1e-5f);
  EXPECT_NEAR(call.scale[1], 2.0f * 0.96f, 1e-5f);

  // An anchor raised half a height pulls half a height less.
  body.anchor = D3DXVECTOR3(0.0f, 0.5f, 0.0f);
  prerender(body);
  const auto& raised = holder_of(*puppet).poses.back();
  // The anchor lifts the point by 0.5 x 2 = 1, leaving a pull of 2 - 1 = 1. The length is measured
  // instead of z, because from a raised point the way to the eye slants.
  EXPECT_NEAR(distance(raised.position, body.world), 1.0f, 1e-4f);
  EXPECT_EQ(body.world, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

TEST_F(BodyPose, AFadeOfZeroHidesTheFigureAndFreezesHolderAndShadow) {
  auto core = make_core();
  auto puppet = figure("UNIT\\HIDE", 'S', core.get());
  implement_t& body = *puppet->body;
  body.set_shadow(1.0f, D3DXVECTOR3(0, 0, 0), 100.0f);
  ASSERT_NE(body.shadow, nullptr);
  body.position = D3DXVECTOR3(1.0f, 0.0f, 1.0f);
  prerender(body);
  EXPECT_EQ(body.shadow->alpha, 255);
  // The shadow stands at the unpulled point, not at the pulled one given to the holder.
  EXPECT_EQ(body.shadow->position, body.world);

  auto gone = body.add_factor(0.0);
  prerender(body);  // the fade-out itself still reaches the holder, at alpha 0
  EXPECT_FALSE(body.visible);
  EXPECT_EQ(body.alpha, 0);
  EXPECT_EQ(holder_of(*puppet).poses.back().colour >> 24, 0u);
  EXPECT_EQ(body.shadow->alpha, 0);
  // Counted after the fade-out pose, so any later growth would come from posing a figure that is
  // already hidden.
  const size_t poses = holder_of(*puppet).poses.size();

  body.position = D3DXVECTOR3(20.0f, 0.0f, 20.0f);
  // The figure moves while hidden; neither the holder nor the shadow may follow yet.
  prerender(body);
  prerender(body);
  EXPECT_EQ(holder_of(*puppet).poses.size(), poses) << "the holder keeps its last pose";
  EXPECT_EQ(body.shadow->position, D3DXVECTOR3(1.0f, 0.0f, 1.0f)) << "the shadow is not moved";
  EXPECT_EQ(body.shadow->alpha, 0);

  gone.reset();
  prerender(body);
  // Becoming visible again yields exactly one new pose, and the shadow catches up with the move
  // made while hidden.
  EXPECT_EQ(holder_of(*puppet).poses.size(), poses + 1);
  EXPECT_EQ(body.shadow->position, D3DXVECTOR3(20.0f, 0.0f, 20.0f));
  EXPECT_EQ(body.shadow->alpha, 255);
}

TEST_F(BodyPose, TheProjectedDepthSortsTheRenderList) {
  core_with_layer();
  auto far_figure = figure("UNIT\\FAR", 'S', layer_core.get());
  auto near_figure = figure("UNIT\\NEAR", 'S', layer_core.get());
  far_figure->body->position = D3DXVECTOR3(0, 0, 0);
  near_figure->body->position = D3DXVECTOR3(0, 0, -30);

  // One frame in miniature: prerender refreshes each figure's key, then the pass draws by it. The
  // returned sequence numbers are the far figure's first; a smaller one was drawn earlier.
  auto render_order = [&] {
    layer->renders.for_each(
        [](plovik::render::node_t& node) { node.prerender(plovik::graphic::camera_snapshot.device); });
    plovik::render::pass_t pass;
    pass.pass = 1;
    layer->renders.render(pass);
    return std::vector<int32_t>{holder_of(*far_figure).renders.back().sequence,
                                holder_of(*near_figure).renders.back().sequence};
  };
  auto order = render_order();
  EXPECT_LT(order[0], order[1]) << "the farther figure draws first";
  // A larger priority means farther away: the eye at z = -50 is 50 from one figure and 20 from the
  // other.
  EXPECT_GT(far_figure->body->priority, near_figure->body->priority);

  // An unchanged key leaves the list's order alone.
  const int32_t stamp = plovik::render::order_stamp();
  render_order();
  EXPECT_EQ(plovik::render::order_stamp(), stamp);

  // Now 80 from the eye, beyond the other figure's 50, so the order has to turn round.
  near_figure->body->position = D3DXVECTOR3(0, 0, 30);
  order = render_order();
  EXPECT_NE(plovik::render::order_stamp(), stamp);
  EXPECT_GT(order[0], order[1]) << "the moved figure now draws first";
}

TEST_F(BodyPose, TheDepthKeyComesFromTheGivenCamera) {
  auto puppet = figure("UNIT\\VIEWS");
  implement_t& body = *puppet->body;
  body.position = D3DXVECTOR3(0, 0, 10);
  prerender(body);  // seen from z = -50
  const float from_front = body.priority;
  EXPECT_GT(from_front, 0.0f);
  EXPECT_LT(from_front, 1.0f);

  place_camera(D3DXVECTOR3(0, 0, 50), D3DXVECTOR3(0, 0, 0));
  body.pose(nullptr);  // outside drawing: the camera as last drawn
  // From z = 50 the point at z = 10 is 40 away instead of 60, so its key shrinks.
  EXPECT_LT(body.priority, from_front);

  // A point that projects to nothing keeps a usable key.
  body.position = D3DXVECTOR3(std::nanf(""), 0, 0);
  body.pose(nullptr);
  // 1 is the far end of the range. A NaN key would break the sort, since it compares false with
  // every number.
  EXPECT_EQ(body.priority, 1.0f);
}

TEST_F(BodyPose, TheGlowLiftGivesTheHolderAnOverridePlacement) {
  auto puppet = figure("UNIT\\GLOW");
  implement_t& body = *puppet->body;
  D3DXVECTOR3 place;
  float width = 0, height = 0;
  body.pose(nullptr);
  // Without a lift there is no second placement to hand out.
  EXPECT_FALSE(body.override_placement(place, width, height));

  body.set_scale_alpha(1.0f, 0.5f);
  body.pose(nullptr);
  ASSERT_NE(body.glow, nullptr);
  ASSERT_TRUE(body.override_placement(place, width, height));
  // (lift 0.5 + depth bias 1) x height 2 = 3 toward the eye at z = -50.
  EXPECT_NEAR(place.z, -3.0f, 1e-5f);
  // Moving 3 nearer leaves 47 of the 50 units, and the size shrinks by the same ratio.
  EXPECT_NEAR(width, 2.0f * 47.0f / 50.0f, 1e-5f);
  EXPECT_NEAR(height, 2.0f * 47.0f / 50.0f, 1e-5f);

  plovik::render::pass_t pass;
  pass.pass = 5;
  body.render(pass);
  const auto& call = holder_of(*puppet).renders.back();
  EXPECT_EQ(call.pass, 5);
  EXPECT_EQ(call.alpha, 255);
  // The body passes itself as the parameter. The cast to the base is needed to compare the address
  // of the same subobject the holder received.
  EXPECT_EQ(call.param, static_cast<const plovik::puppet::render_param_t*>(&body));

  body.set_scale_alpha(1.0f, std::nanf(""));
  body.pose(nullptr);
  // A NaN lift is stored as 0, and the next pose then drops the glow object.
  EXPECT_EQ(body.glow, nullptr);
  EXPECT_FALSE(body.override_placement(place, width, height));
}

}  // namespace pose_test
