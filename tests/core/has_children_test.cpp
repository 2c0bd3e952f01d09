/*
 * Checks how a group passes its transform and opacity on to its children and in what order it
 * calls them. Probe children record what they are given; the test then lays out and draws the
 * group while visible, hidden, and after one child has been released.
 */
#include "core/general/has_children.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../framework/graphics/graphics_fixture.h"

namespace has_children_test {

// Records the opacity and the x translation each call sees.
struct probe_t : plovik::draw::node_t {
  // Direct3D matrices here use row vectors, so the x translation sits in row 3, column 0.
  void predraw(const plovik::draw::state_t& state) override { predrawn.push_back((*state.transform)(3, 0)); }
  void draw(const plovik::draw::state_t& state) override {
    if (log) log->push_back(priority);
    alphas.push_back(state.alpha);
    xs.push_back((*state.transform)(3, 0));
  }
  std::vector<float> predrawn;
  std::vector<double> alphas;
  std::vector<float> xs;
  // Optional and not owned; probes sharing one list reveal the order between them.
  std::vector<int32_t>* log = nullptr;
};

class DrawGroup : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(true, 1280, 720);
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
    plovik::draw::forget_scene_transform();
  }
  void TearDown() override {
    plovik::draw::forget_scene_transform();
    app_fixture_t::TearDown();
  }
};

TEST_F(DrawGroup, ChildrenTakeTheGroupsPlaceAndOpacityInPriorityOrder) {
  plovik::draw::has_children_t group(0.0f, 7);
  EXPECT_EQ(group.priority, 7);
  auto moved = std::make_shared<D3DXMATRIX>();
  D3DXMatrixTranslation(moved.get(), 40, 0, 0);
  group.matrix = moved;
  group.alpha = 0.5;

  // Added first despite its higher number, so insertion order would give 2, 1 instead of the
  // expected 1, 2.
  auto late = std::make_shared<probe_t>();
  late->priority = 2;
  auto early = std::make_shared<probe_t>();
  early->priority = 1;
  std::vector<int32_t> order;
  late->log = early->log = &order;
  group.add(late);
  group.add(early);

  plovik::draw::state_t root(plovik::draw::root);
  root.alpha = 0.8;
  group.predraw(root);
  group.draw(root);
  EXPECT_EQ(early->predrawn, std::vector<float>{40.0f});
  // Parent and group opacity multiply: 0.8 * 0.5 = 0.4. Halving a double is exact, so comparing
  // without a tolerance works.
  EXPECT_EQ(early->alphas, std::vector<double>{0.4});
  EXPECT_EQ(late->xs, std::vector<float>{40.0f});
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2}));

  group.alpha = 0.0;
  group.predraw(root);
  group.draw(root);
  EXPECT_EQ(early->predrawn.size(), 2u) << "a hidden group still lays its children out";
  EXPECT_EQ(early->alphas.size(), 1u) << "but draws nothing";

  group.alpha = 1.0;
  // Drops the last owning pointer. The group does not keep its children alive, so the next draw
  // reaches only the other probe.
  late.reset();
  group.draw(root);
  EXPECT_EQ(early->alphas.size(), 2u);
  size_t children = 0;
  group.children.walk([&](plovik::draw::node_t&) { ++children; });
  EXPECT_EQ(children, 1u) << "a released child leaves the group";
}

}  // namespace
