/*
 * Tests drawing and ownership helpers. The draw tests build chains of state_t objects from a root
 * and has_bone_t records, then check the filter, matrix, blend and alpha that each step passes
 * down, partly on the objects and partly on the device. They depend on SceneRect, SceneScale and a
 * scene transform that is kept once computed, so forget_scene_transform has to follow a change of
 * the rectangle. The holder tests drive a core with frame_poll followed by advance, and use weak
 * pointers to see when a held object is let go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../framework/graphics/graphics_fixture.h"
#include "core/general/draw_state.h"
#include "core/general/holders.h"
#include "core_fixture.h"

namespace general_helpers_test {

// One row: the input, the level it is tried at, the value graded_roll leaves in its argument, and
// the result. For example 0.2 becomes 0.2076667, which misses at level 1 and hits at level 2.
struct roll_case_t {
  double v;
  int32_t level;
  // Can fall slightly below zero: an input of 0.0 becomes -0.001.
  double mapped;
  bool hit;
};

TEST(GradedRoll, Bands) {
  const roll_case_t cases[] = {
      {0.5, 3, 0.5, true},        {0.5, 2, 0.5, false},       {0.2, 1, 0.2076667, false},
      {0.2, 2, 0.2076667, true},  {0.9, 1, 0.8836667, true},  {0.9, 0, 0.8836667, false},
      {0.0, 1, -0.001, true},     {0.15, 1, 0.175, true},     {0.85, 1, 0.825, true},
      {0.4, 3, 0.4163333, false}, {0.6, 3, 0.5836667, false}, {0.75, 2, 0.7336667, true},
  };
  for (const auto& c : cases) {
    // graded_roll rewrites its argument, so it gets a copy and c.v stays intact for the failure
    // messages.
    double v = c.v;
    EXPECT_EQ(plovik::core::graded_roll(v, c.level), c.hit) << c.v << " level " << c.level;
    EXPECT_NEAR(v, c.mapped, 1e-6) << c.v;
  }
}

// The scene fills the 1280 x 720 window at scale 1, so a root state adds no scaling of its own and
// a change of filter or matrix comes from the bones under test.
class DrawState : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(true, 1280, 720);
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
    // Must come after the rectangle and scale are set, because the next use computes the transform
    // from them and keeps it.
    plovik::draw::forget_scene_transform();
  }
  void TearDown() override {
    plovik::draw::forget_scene_transform();
    app_fixture_t::TearDown();
  }
  // Asks the device, not a state_t, so it shows the filter that is really in force.
  DWORD min_filter() {
    DWORD value = 0;
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    return value;
  }
};

TEST_F(DrawState, FilterFollowsTheBoneTransform) {
  plovik::draw::state_t root(plovik::draw::root);
  EXPECT_EQ(root.filter[1], plovik::draw::kFilterPoint) << "scene scale exactly 1";
  EXPECT_TRUE(root.point);
  // Gives the device a known value once the root exists, so the LINEAR read below must come from
  // the child and the final POINT shows that it was undone.
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);

  plovik::draw::has_bone_t moved;
  moved.matrix = std::make_shared<D3DXMATRIX>();
  D3DXMatrixTranslation(moved.matrix.get(), 30, 40, 0);
  {
    plovik::draw::state_t child(root, moved);
    EXPECT_EQ(child.filter[1], plovik::draw::kFilterPoint) << "only translated";
    EXPECT_FLOAT_EQ(child.transform->_41, 30.0f);
  }

  // A quarter turn no longer maps texels straight onto pixels, so the child switches to linear
  // filtering, whereas the pure translation above kept point filtering.
  plovik::draw::has_bone_t turned;
  turned.matrix = std::make_shared<D3DXMATRIX>();
  D3DXMatrixRotationZ(turned.matrix.get(), static_cast<float>(M_PI / 2));
  {
    plovik::draw::state_t child(root, turned);
    EXPECT_EQ(child.filter[1], plovik::draw::kFilterLinear);
    EXPECT_FALSE(child.point);
    EXPECT_EQ(min_filter(), static_cast<DWORD>(D3DTEXF_LINEAR)) << "the child's filter scope";
    plovik::draw::has_bone_t plain;
    plovik::draw::state_t grandchild(child, plain);
    EXPECT_EQ(grandchild.filter[1], plovik::draw::kFilterLinear) << "inherits a linear parent";
  }
  EXPECT_EQ(min_filter(), static_cast<DWORD>(D3DTEXF_POINT)) << "put back when the child ends";

  plovik::draw::has_bone_t same;
  // Equal to the identity in value but a separate allocation. Building the child changes the bone
  // passed in: same.matrix ends up pointing at the matrix that a default has_bone_t holds.
  auto equal_copy = std::make_shared<D3DXMATRIX>();
  D3DXMatrixIdentity(equal_copy.get());
  same.matrix = equal_copy;
  plovik::draw::state_t child(root, same);
  EXPECT_EQ(same.matrix.get(), plovik::draw::has_bone_t().matrix.get()) << "replaced by the shared identity";
}

TEST_F(DrawState, TransformsComposeDownTheTree) {
  plovik::draw::state_t root(plovik::draw::root);
  plovik::draw::has_bone_t moved;
  moved.matrix = std::make_shared<D3DXMATRIX>();
  D3DXMatrixTranslation(moved.matrix.get(), 30, 40, 0);
  plovik::draw::has_bone_t plain;
  plovik::draw::state_t child(root, moved);
  plovik::draw::state_t grandchild(child, plain);
  EXPECT_EQ(grandchild.transform.get(), child.transform.get()) << "a plain bone passes its parent's matrix on";
  plovik::draw::state_t plain_child(root, plain);
  EXPECT_EQ(plain_child.transform.get(), root.transform.get());
  // The translations add up along the chain: 30 + 30 = 60 and 40 + 40 = 80. The plain bone between
  // them contributes nothing.
  plovik::draw::state_t moved_again(grandchild, moved);
  EXPECT_FLOAT_EQ(moved_again.transform->_41, 60.0f);
  EXPECT_FLOAT_EQ(moved_again.transform->_42, 80.0f);
  // The grandchild shares the child's matrix, so composing a further level has to write to a new
  // matrix; writing in place would move both of them.
  EXPECT_FLOAT_EQ(child.transform->_41, 30.0f) << "the parent's matrix is left as it was";
}

TEST_F(DrawState, AnUnchangedBoneHandsOutTheSameProductEachFrame) {
  plovik::draw::state_t root(plovik::draw::root);
  plovik::draw::has_bone_t moved;
  moved.matrix = std::make_shared<D3DXMATRIX>();
  D3DXMatrixTranslation(moved.matrix.get(), 30, 40, 0);
  // Holding the first product keeps its memory from being reused, so the address comparisons below
  // really tell the same matrix from a new one.
  std::shared_ptr<D3DXMATRIX> first;
  {
    plovik::draw::state_t frame(root, moved);
    first = frame.transform;
  }
  {
    plovik::draw::state_t frame(root, moved);
    EXPECT_EQ(frame.transform.get(), first.get()) << "nothing changed: the same matrix";
  }
  // The bone's pointer is unchanged here and only its contents differ, so reuse of the product has
  // to depend on the matrix values, not on the address.
  D3DXMatrixTranslation(moved.matrix.get(), 50, 40, 0);  // changed in place, as an animation does
  plovik::draw::state_t frame(root, moved);
  EXPECT_NE(frame.transform.get(), first.get()) << "a product once handed out is not rewritten";
  EXPECT_FLOAT_EQ(frame.transform->_41, 50.0f);
  EXPECT_FLOAT_EQ(first->_41, 30.0f);
}

TEST_F(DrawState, BlendAndAlphaInheritance) {
  plovik::draw::state_t root(plovik::draw::root);
  plovik::draw::has_bone_t inherit;
  inherit.alpha = 0.5;
  plovik::draw::state_t child(root, inherit);
  EXPECT_EQ(child.blend[0], 1);
  EXPECT_EQ(child.blend[1], 1) << "-1 draws with the parent's blend";
  EXPECT_DOUBLE_EQ(child.alpha, 0.5);

  DWORD before = 0;
  // Read while the child is alive, so this is the child's blend, which the grandchild must bring
  // back when its block ends.
  device_->GetRenderState(D3DRS_DESTBLEND, &before);
  plovik::draw::has_bone_t own;
  own.blend = 2;
  own.alpha = 0.5;
  {
    plovik::draw::state_t grandchild(child, own);
    EXPECT_EQ(grandchild.blend[1], 2);
    // Alpha multiplies down the tree: the child's 0.5 times the bone's own 0.5 gives 0.25.
    EXPECT_DOUBLE_EQ(grandchild.alpha, 0.25);
    DWORD during = 0;
    device_->GetRenderState(D3DRS_DESTBLEND, &during);
    EXPECT_EQ(during, plovik::graphic::blend_presets[2]->dest);
  }
  DWORD after = 0;
  device_->GetRenderState(D3DRS_DESTBLEND, &after);
  EXPECT_EQ(after, before);
}

TEST(SceneTransform, ScalesAndCentresTheLogicalScreen) {
  const RECT saved = SceneRect;
  // The rectangle is 960 x 540, and 960 / 1280 = 540 / 720 = 0.75 gives the scale. Its left edge,
  // 160, becomes the horizontal offset.
  SceneRect = {160, 0, 1120, 540};
  plovik::draw::forget_scene_transform();
  const auto& m = plovik::draw::scene_transform();
  EXPECT_FLOAT_EQ(m->_11, 0.75f);
  EXPECT_FLOAT_EQ(m->_22, 0.75f);
  EXPECT_FLOAT_EQ(m->_41, 160.0f);
  EXPECT_FLOAT_EQ(m->_42, 0.0f);
  // A recomputed transform would now scale by 1920 / 1280 = 1.5, so the 0.75 below shows that the
  // first result is still in use.
  SceneRect = {0, 0, 1920, 1080};
  EXPECT_EQ(&plovik::draw::scene_transform(), &m) << "kept for the run";
  EXPECT_FLOAT_EQ(plovik::draw::scene_transform()->_11, 0.75f);
  SceneRect = saved;
  // Drops the transform computed from this test's rectangle, so that later tests start from their
  // own.
  plovik::draw::forget_scene_transform();
}

class Holders : public core_test::core_fixture_t {};

TEST_F(Holders, UnsellCountsOnlyRunningSteps) {
  auto* process = push_process("Camp");
  auto core = make_core();
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  {
    auto holder = plovik::pre_shared::make_pre_shared<plovik::general::unsell_t>(*core, 0.5);
    // After the move the test keeps only the weak pointer, so watch expires as soon as the holder
    // lets the object go.
    holder->held.push_back(std::move(held));
  }
  frame_poll();
  core->advance(process, false, 0.2);  // zeroed first step
  toplevel_menus = 1;
  // Five steps of 0.2 make 1.0 s, twice the holder's limit, so the object would be gone if time
  // counted while a menu is open.
  for (int i = 0; i < 5; ++i) {
    frame_poll();
    core->advance(process, false, 0.2);
  }
  EXPECT_FALSE(watch.expired()) << "not running: no time counted";
  toplevel_menus = 0;
  frame_poll();
  // Two steps of 0.25 add up to 0.5 without rounding error, so the release is tested exactly at
  // the limit.
  core->advance(process, false, 0.25);
  EXPECT_FALSE(watch.expired());
  frame_poll();
  core->advance(process, false, 0.25);
  EXPECT_TRUE(watch.expired()) << "ends on the step that reaches 0.5 s";
}

TEST_F(Holders, WatcherReleasesWhenTheWatchedObjectGoes) {
  auto* process = push_process("Camp");
  auto core = make_core();
  auto watched = std::make_shared<int>(1);
  auto held = std::make_shared<int>(2);
  std::weak_ptr<int> held_watch = held;
  // A baseline, so the checks count only the holder added here, whatever the core already owns.
  size_t owned_before = core->owned->size();
  {
    auto holder = plovik::pre_shared::make_pre_shared<plovik::general::watcher_1_t>(*core, watched);
    holder->held.push_back(std::move(held));
  }
  EXPECT_EQ(core->owned->size(), owned_before + 1);
  frame_poll();
  core->advance(process, false, 0.1);
  EXPECT_FALSE(held_watch.expired());
  // Drops the only strong reference the test has. The object expires even though the holder was
  // given it, so the holder cannot be keeping it alive.
  watched.reset();
  frame_poll();
  core->advance(process, false, 0.1);
  EXPECT_TRUE(held_watch.expired());
  // The holder itself also leaves the core's list, not just the object it held.
  EXPECT_EQ(core->owned->size(), owned_before);
}

}  // namespace

namespace general_helpers_test {

class RestoreNode : public graphics_test::app_fixture_t {};

TEST_F(RestoreNode, PutsTheWorldBackToTheIdentity) {
  open(true, 1280, 720);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 5, 6, 7);
  device_->SetTransform(D3DTS_WORLD, &moved);
  // The application keeps its own copy of the world matrix beside the device's. Both are moved
  // away from the identity, so that resetting just one of them fails the test.
  g_D3DApp->world = moved;
  plovik::core::restore_t restore;
  EXPECT_EQ(restore.priority, 1);
  const plovik::draw::state_t state(plovik::draw::root);
  restore.draw(state);
  D3DMATRIX now{};
  device_->GetTransform(D3DTS_WORLD, &now);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // A byte comparison is stricter than comparing floats: -0.0 in place of 0.0 would fail.
  EXPECT_EQ(std::memcmp(&now, &identity, sizeof now), 0);
  EXPECT_EQ(std::memcmp(&g_D3DApp->world, &identity, sizeof identity), 0);
  plovik::draw::forget_scene_transform();
}

}  // namespace
