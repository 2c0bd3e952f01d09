// The pointer service over the core's cursor requests: hiding until the
// mouse moves, showing at once, and the hover shapes the cursor draws.
#include "core/input/pointer_manager.h"

#include <gtest/gtest.h>

#include "core/core_fixture.h"
#include "core/input/core_registry.h"

namespace pointer_manager_test {

class PointerManager : public core_test::core_fixture_t {
 protected:
  void SetUp() override {
    core_fixture_t::SetUp();
    plovik::input::pointer_manager().reset();
    process = push_process("Battle");
    core = plovik::pre_shared::make_pre_shared<plovik::core::stepping::core_t>(nullptr, nullptr);
    step();
    core->resume();
    // The battle starts with the cursor hidden until the mouse moves: move it.
    cursor_x += 10;
    step();
    step();
  }
  void TearDown() override {
    plovik::input::pointer_manager().reset();
    core.reset();
    core_fixture_t::TearDown();
  }
  void step() {
    frame_poll();
    core->advance(process, false, 0.02);
  }
  int32_t kind() const { return plovik::input::core_registry().kind(); }

  core_test::test_process_t* process = nullptr;
  std::shared_ptr<plovik::core::stepping::core_t> core;
};

TEST_F(PointerManager, HiddenUntilTheMouseMovesFourPixels) {
  auto& pointer = plovik::input::pointer_manager();
  ASSERT_EQ(kind(), 1);
  ASSERT_TRUE(pointer.visible());
  pointer.hide();
  step();
  EXPECT_EQ(kind(), 0);
  EXPECT_FALSE(pointer.visible());
  cursor_x += 3;
  step();
  EXPECT_FALSE(pointer.visible()) << "3 pixels keep it hidden";
  EXPECT_EQ(kind(), 0);
  cursor_y += 3;  // now 3-4-5 pixels away from where it was hidden
  step();
  EXPECT_TRUE(pointer.visible());
  step();
  EXPECT_EQ(kind(), 1);
  // A second hide anchors where the pointer is now.
  pointer.hide();
  step();
  EXPECT_FALSE(pointer.visible());
  EXPECT_EQ(kind(), 0);
}

TEST_F(PointerManager, ShowEndsTheHidingAtOnce) {
  auto& pointer = plovik::input::pointer_manager();
  pointer.hide();
  step();
  ASSERT_EQ(kind(), 0);
  pointer.show();
  EXPECT_TRUE(pointer.visible());
  EXPECT_EQ(kind(), 1) << "shown without waiting for a step";
  step();
  EXPECT_EQ(kind(), 1);
}

TEST_F(PointerManager, NewestLiveShapeIsDrawn) {
  auto& pointer = plovik::input::pointer_manager();
  EXPECT_EQ(pointer.shape(), 0);
  auto turn_to = pointer.request_shape(3);
  step();
  EXPECT_EQ(pointer.shape(), 3);
  EXPECT_EQ(kind(), 3) << "the cursor draws the shape's column";
  auto out_of_reach = pointer.request_shape(2);
  step();
  EXPECT_EQ(pointer.shape(), 2);
  EXPECT_EQ(kind(), 2);
  out_of_reach.reset();
  step();
  EXPECT_EQ(pointer.shape(), 3);
  EXPECT_EQ(kind(), 3);
  turn_to.reset();
  step();
  EXPECT_EQ(pointer.shape(), 0);
  EXPECT_EQ(kind(), 1) << "the plain pointer once no shape is held";
}

}  // namespace pointer_manager_test
