// The sample game's "btMotion" as the content compiler makes it: read
// without a fault, the plain attack's blow parts, the shot's timed effect
// and the motion without turning's own end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motion_fixture.h"
#include "support/data_fixture.h"

namespace sample_motions_test {

using namespace motion_test;
using act::motion_t;

class SampleMotions : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    files_from(OSTRAWEN_GAME_FOLDER "/data");
    mount();
    act::free_motion_table();
  }
  void TearDown() override {
    act::free_motion_table();
    DataTest::TearDown();
  }
};

TEST_F(SampleMotions, TheSampleRowsReadAsWritten) {
  const act::motion_t* attack = act::find_motion(0x23000001, 0x01000601);
  ASSERT_NE(attack, nullptr) << "any race's row";
  EXPECT_EQ(count_lines("btMotion"), 0u) << "read without a fault";
  EXPECT_STREQ(attack->name.c_str(), "ATTACK0");
  ASSERT_EQ(attack->lists[motion_t::kAlways].count(0x200), 1u);
  EXPECT_EQ(attack->lists[motion_t::kAlways].at(0x200).count(0.0), 1u) << "the blow's parts at the strike";
  EXPECT_FALSE(attack->moves_user);

  const act::motion_t* shot = act::find_motion(0x23000002, 0);
  ASSERT_NE(shot, nullptr);
  EXPECT_STREQ(shot->name.c_str(), "ATTACK1");
  EXPECT_TRUE(shot->moves_user) << "its effect times the action";
  EXPECT_EQ(layout(shot->lists[motion_t::kAlways]).front(), "0x100@0:1");

  const act::motion_t* still = act::find_motion(0x23000005, 0);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->own_selector, 0x200);
  EXPECT_EQ(still->own_time, 0.5);
}

}  // namespace sample_motions_test
