// The base scene object's placement and directions, the object list, and the
// direction frames and facing snapping of sprite characters.
#include "field/objects/scene_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "field/objects/sprite_facing.h"
#include "plib/log.h"
#include "support/log_lines.h"

namespace scene_object_test {

constexpr float kPi = static_cast<float>(M_PI);

// Lets the tables be written in degrees, while the functions under test take radians.
float deg(float d) { return d * kPi / 180.0f; }

class ObjectListTest : public ::testing::Test {
 protected:
  // The list is global and holds shared pointers, so it is emptied to keep objects from reaching
  // the next test.
  void TearDown() override { dravel::ObjectList().clear(); }
};

TEST(SceneObject, DirectionsRoundTheCircle) {
  struct case_t {
    float yaw;
    int32_t direction;
  };
  dravel::CObject o;
  // Each of the eight directions covers 45 degrees centred on its own angle, so the first border
  // lies at 22.5 and the last at 337.5. Angles outside one turn wrap first: -810 degrees is the
  // same as 270 and gives 6, and 400 is the same as 40 and gives 1.
  for (const case_t& k : std::vector<case_t>{{0.0f, 0},
                                             {deg(22.4f), 0},
                                             {deg(22.6f), 1},
                                             {deg(90.0f), 2},
                                             {deg(337.4f), 7},
                                             {deg(337.6f), 0},
                                             {-kPi / 4.0f, 7},
                                             {-kPi, 4},
                                             {deg(-720.0f - 90.0f), 6},
                                             {deg(400.0f), 1}}) {
    o.SetYaw(k.yaw);
    EXPECT_EQ(o.GetDirection(), k.direction) << k.yaw;
  }
  // Direction numbers wrap by eight in both ways, so -1, 7 and 15 all store the yaw of direction
  // 7, which is 315 degrees.
  for (int32_t d : {-1, 7, 15}) {
    o.SetDirection(d);
    EXPECT_FLOAT_EQ(o.GetYaw(), 7.0f * kPi / 4.0f) << d;
    EXPECT_EQ(o.GetDirection(), 7);
  }
}

// A kind that replaces the stored forms sees the three-value calls too, and
// the yaw keeps pitch and roll.
TEST(SceneObject, ThreeValueSettersGoThroughTheStoredForms) {
  struct recording_t : dravel::CObject {
    std::vector<D3DXVECTOR3> seen;
    // Doesn't call the base, so the position stays at zero and shows that the three-value form has
    // no write of its own. The using lines are needed because an override hides the base's other
    // overloads.
    void SetPosition(const D3DXVECTOR3& v) override { seen.push_back(v); }
    using CObject::SetPosition;
    void SetRotation(const D3DXVECTOR3& v) override {
      // Rotation does reach the base, because the later SetYaw call needs the stored pitch and
      // roll to pass them on.
      seen.push_back(v);
      CObject::SetRotation(v);
    }
    using CObject::SetRotation;
  } o;
  o.SetPosition(1, 2, 3);
  o.SetRotation(0.5f, 0.25f, 0.125f);  // yaw, pitch, roll
  o.SetYaw(2.0f);
  ASSERT_EQ(o.seen.size(), 3u);
  EXPECT_EQ(o.seen[0], D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(o.position, D3DXVECTOR3(0, 0, 0));
  // The argument order differs from the stored order: yaw comes first in the call but is kept in
  // y, with pitch in x and roll in z.
  EXPECT_EQ(o.seen[1], D3DXVECTOR3(0.25f, 0.5f, 0.125f));
  EXPECT_EQ(o.seen[2], D3DXVECTOR3(0.25f, 2.0f, 0.125f));
}

TEST(SceneObject, BoundsAndLoadMessage) {
  dravel::CObject o;
  o.info.radius = 2.0f;
  o.info.height = 3.0f;
  o.info.base_scale = 0.5f;
  o.info.lift = 0.25f;
  // Radius and height are scaled, the lift is not: 2 * 0.5 = 1 and 3 * 0.5 + 0.25 = 1.75.
  EXPECT_EQ(o.GetBounds(), D3DXVECTOR3(1.0f, 1.75f, 0.0f));
  test_support::log_lines_t log;
  EXPECT_TRUE(o.Load("anything"));
  EXPECT_EQ(log.count("dravel::CObject Loading."), 1u);
}

TEST_F(ObjectListTest, FindsByPointerAndTagAndRemovesDeleted) {
  std::vector<dravel::ObjectRef> made;
  // The tag -10 appears twice on purpose, to show which of two matches a lookup returns and what
  // it finds once the first is gone.
  for (int32_t tag : {-1, -10, -10, 4}) {
    made.push_back(std::make_shared<dravel::CObject>());
    made.back()->tag = tag;
    dravel::AddObject(made.back());
  }
  dravel::CObject outside;
  EXPECT_EQ(dravel::FindObject(made[2].get()), made[2]);
  EXPECT_EQ(dravel::FindObject(&outside), nullptr);
  EXPECT_EQ(dravel::FindObjectByTag(-10), made[1]);  // the first in list order
  EXPECT_EQ(dravel::FindObjectByTag(-20), nullptr);

  // Setting the flag is just a request; RemoveDeletedObjects takes the object out of the list and
  // returns how many it removed.
  made[1]->flags |= dravel::kObjectDeleteRequest;
  EXPECT_EQ(dravel::RemoveDeletedObjects(), 1u);
  // The survivors keep their order, which matters because a tag lookup returns the first match.
  // The objects themselves stay alive here through the pointers in made.
  EXPECT_EQ(dravel::ObjectList(), (std::vector<dravel::ObjectRef>{made[0], made[2], made[3]}));
  EXPECT_EQ(dravel::FindObjectByTag(-10), made[2]);
  for (auto& o : dravel::ObjectList()) o->flags |= dravel::kObjectDeleteRequest;
  EXPECT_EQ(dravel::RemoveDeletedObjects(), 3u);
  EXPECT_TRUE(dravel::ObjectList().empty());
}

TEST(SpriteFacing, DirectionFramesOfEveryMode) {
  struct case_t {
    int32_t mode;
    float degrees;
    int32_t frame;
    bool mirror;
  };
  // Positive modes reuse frames by mirroring, negative ones have a frame for each side. At 90
  // degrees, mode 8 shows frame 2 mirrored, while at 250 it shows the same frame unmirrored. Mode
  // -8 counts on from frame 4 in steps of 45 degrees and wraps at eight: 45 gives 5, and 315 gives
  // 4 + 7 = 11, so 3. Mode 3 stands for an unlisted mode and gets frame 0 unmirrored.
  for (const case_t& k : std::vector<case_t>{
           {1, 100, 1, false},  {1, 300, 1, false},  {2, 100, 1, true},   {2, 300, 1, false},
           {4, 100, 1, true},   {4, 300, 3, false},  {4, 45, 3, true},    {4, 200, 1, false},
           {8, 0, 4, false},    {8, 30, 3, true},    {8, 90, 2, true},    {8, 140, 1, true},
           {8, 180, 0, false},  {8, 250, 2, false},  {8, 350, 4, false},  {-1, 100, 0, false},
           {-2, 100, 1, false}, {-2, 190, 7, false}, {-4, 10, 5, false},  {-4, 100, 7, false},
           {-4, 190, 1, false}, {-4, 300, 3, false}, {-8, 0, 4, false},   {-8, 45, 5, false},
           {-8, 180, 0, false}, {-8, 315, 3, false}, {-8, 350, 4, false}, {3, 100, 0, false},
       }) {
    const dravel::DirectionFrame f = dravel::PickDirectionFrame(k.mode, k.degrees);
    EXPECT_EQ(f.frame, k.frame) << k.mode << " at " << k.degrees;
    EXPECT_EQ(f.mirror, k.mirror) << k.mode << " at " << k.degrees;
  }
}

TEST(SpriteFacing, SnapsClearOfFrameBoundariesByThePreviousFacing) {
  struct case_t {
    float previous, angle, expected;  // degrees
  };
  // Near a border the result is placed one degree to one side of it, and the previous facing can
  // decide which. An angle of 10 becomes 1 coming from 0 but 359 coming from 200, and 40 becomes
  // 44 or 46 around the border at 45. The side follows the shorter way round: from 0, an angle of
  // 300 goes to 316, as 0 also counts as 360. Angles well away from a border, such as 22.5 and
  // 113, come back unchanged.
  for (const case_t& k : std::vector<case_t>{{0, 10, 1},
                                             {200, 10, 359},
                                             {0, 345, 1},
                                             {270, 345, 359},
                                             {0, 100, 91},
                                             {0, 170, 179},
                                             {190, 170, 181},
                                             {0, 260, 269},
                                             {0, 40, 44},
                                             {90, 40, 46},
                                             {0, 130, 134},
                                             {200, 130, 136},
                                             {0, 220, 226},
                                             {100, 220, 224},
                                             {0, 300, 316},
                                             {200, 300, 314},
                                             {0, 22.5f, 22.5f},
                                             {0, 113, 113}}) {
    EXPECT_NEAR(dravel::SnapFacing(deg(k.previous), deg(k.angle)), deg(k.expected), 1e-5f)
        << k.previous << " -> " << k.angle;
  }
  // A negative previous facing counts as a large unsigned one.
  EXPECT_NEAR(dravel::SnapFacing(deg(-5), deg(5)), deg(359), 1e-5f);
}

}  // namespace
