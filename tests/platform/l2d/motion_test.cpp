/*
 * Plays motions and expressions on a test model under a clock the tests set themselves, and checks
 * the values they leave behind. A motion is handed to a queue with startMotion, and each
 * updateParam call then applies it to the model for the current time and drops it once it has
 * ended. The second argument of startMotion decides whether the queue deletes the motion or the
 * caller keeps it. Since motions mix into the values the model already holds, the sampling tests
 * call loadParam before each update to start from the saved ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "l2d_fixture.h"
#include "platform/l2d/l2d_motion.h"

namespace motion_test {

using namespace live2d;
using namespace live2d::framework;
using l2d_test::load_model;

// Passes the text with its length and takes ownership of the result, so tests lend it to a queue
// with auto-delete off.
std::unique_ptr<Live2DMotion> motion(const std::string& text) {
  return std::unique_ptr<Live2DMotion>(Live2DMotion::loadMotion(text.data(), static_cast<int>(text.size())));
}

// PARAM_HAIR goes 0 -> 60 over the first second, back to 0 at 2 s; BODY's
// opacity drops to 0 at 1 s.
const char* const kSwing = R"({"curves": [
  {"id": "PARAM_HAIR", "keys": [{"time": 0, "value": 0}, {"time": 1000, "value": 60}, {"time": 2000, "value": 0}]},
  {"target": "part_opacity", "id": "BODY", "keys": [{"time": 0, "value": 1}, {"time": 1000, "value": 0}]}]})";

// Counts its deletions, to see who owns it.
class counted_motion_t : public AMotion {
 public:
  // The count lives outside the object because the tests read it after the motion is gone.
  explicit counted_motion_t(int* deleted, int duration = 1000) : deleted_(deleted), duration_(duration) {}
  ~counted_motion_t() override { ++*deleted_; }
  int getDurationMSec() const override { return duration_; }

 protected:
  void updateParamExe(ALive2DModel& model, int64_t, float weight) override {
    model.setParamFloat("PARAM_HAIR", 80.0f, weight);
  }

 private:
  int* deleted_;
  int duration_;
};

class L2dMotion : public l2d_test::clock_fixture_t {};

TEST_F(L2dMotion, CurvesInterpolateBetweenKeysAndHoldTheEnds) {
  auto model = load_model();
  auto m = motion(kSwing);
  ASSERT_TRUE(model && m);
  // Declared after the motion, so the queue is destroyed before what it only borrows.
  MotionQueueManager queue;
  queue.startMotion(m.get(), false);
  struct Case {
    int64_t at;
    float hair, body;
  };
  // At 250 ms the hair is a quarter of the way to 60, which is 15, and the opacity has dropped by
  // a quarter to 0.75. At 1500 ms the hair is halfway back at 30, while BODY holds 0 because its
  // last key was at 1000 ms.
  for (const Case c : {Case{0, 0, 1}, Case{250, 15, 0.75f}, Case{1000, 60, 0}, Case{1500, 30, 0}}) {
    at(c.at);
    model->loadParam();
    EXPECT_TRUE(queue.updateParam(*model)) << c.at;
    EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_HAIR"), c.hair) << c.at;
    EXPECT_NEAR(model->getPartsOpacity("BODY"), c.body, 1e-6) << c.at;
  }
  // The last key is at 2000 ms, so this update ends the motion and the next one has nothing left
  // to play.
  at(2000);
  queue.updateParam(*model);
  EXPECT_TRUE(queue.isFinished());
  EXPECT_FALSE(queue.updateParam(*model));
}

TEST_F(L2dMotion, FadeInWeighsTheMotionAgainstTheSavedValue) {
  auto model = load_model();
  auto m = motion(
      R"({"fade_in": 1000, "curves": [{"id": "PARAM_HAIR", "keys": [{"time": 0, "value": 80}, {"time": 4000, "value": 80}]}]})");
  ASSERT_TRUE(model && m);
  MotionQueueManager queue;
  queue.startMotion(m.get(), false);
  // Sine-eased: 0 at the start, a half at the middle, whole at the end.
  for (const auto& [t, hair] :
       {std::pair<int64_t, float>{0, 0.0f}, {500, 40.0f}, {1000, 80.0f}, {3000, 80.0f}}) {
    at(t);
    // Without the reload, the value mixed in one round would be the base of the next. From the
    // saved 0, a weight of one half at 500 ms gives 80 * 0.5 = 40.
    model->loadParam();
    queue.updateParam(*model);
    EXPECT_NEAR(model->getParamFloat("PARAM_HAIR"), hair, 1e-3) << t;
  }
}

TEST_F(L2dMotion, ANewMotionFadesTheOldOutAndAutoDeleteOwns) {
  auto model = load_model();
  ASSERT_TRUE(model);
  int deleted = 0;
  MotionQueueManager queue;
  auto* first = new counted_motion_t(&deleted, 5000);
  // The fade-out time belongs to the motion being replaced: it starts when the second motion comes
  // at 100 ms and ends at 100 + 400 = 500 ms, long before the motion's own 5000 ms.
  first->setFadeOut(400);
  queue.startMotion(first, true);
  queue.updateParam(*model);
  at(100);
  const int second = queue.startMotion(new counted_motion_t(&deleted, 1000), true);
  at(300);
  queue.updateParam(*model);
  EXPECT_EQ(deleted, 0);  // still fading out
  at(500);
  queue.updateParam(*model);
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(queue.isFinished(second));
  // The second motion's 1000 ms are over by now, whether counted from its start at 100 ms or from
  // its first update at 300 ms.
  at(1300);
  queue.updateParam(*model);
  EXPECT_EQ(deleted, 2);
  EXPECT_TRUE(queue.isFinished());

  // Without auto-delete the caller keeps the motion.
  counted_motion_t kept(&deleted, 10);
  queue.startMotion(&kept, false);
  // kept lives on the stack, so a delete by the queue would be an error and would also raise the
  // count to 3.
  queue.stopAllMotions();
  EXPECT_EQ(deleted, 2);
}

TEST_F(L2dMotion, ReservationNeedsAPriorityAboveBoth) {
  L2DMotionManager manager;
  struct Case {
    int current, reserved, asked;
    bool granted;
  };
  // An equal priority is refused: asking 2 fails against a current 2 and against a reserved 2,
  // while 3 beats both 1 and 2.
  const Case cases[] = {
      {0, 0, 1, true}, {2, 0, 2, false}, {0, 2, 2, false}, {1, 2, 3, true}, {2, 1, 1, false}};
  for (const Case& c : cases) {
    manager.setCurrentPriority(c.current);
    manager.setReservePriority(c.reserved);
    EXPECT_EQ(manager.reserveMotion(c.asked), c.granted) << c.current << c.reserved << c.asked;
  }
  int deleted = 0;
  manager.setReservePriority(2);
  manager.startMotionPrio(new counted_motion_t(&deleted), true, 2);
  EXPECT_EQ(manager.getReservePriority(), 0);  // the reservation is used up
  EXPECT_EQ(manager.getCurrentPriority(), 2);
}

TEST_F(L2dMotion, ExpressionsAddMultiplyAndSetWithTheirWeight) {
  auto model = load_model();
  ASSERT_TRUE(model);
  // An entry without "calc" adds. With no fade-in the weight is whole at once: 5 + 10 = 15, 0.8 *
  // 0.5 = 0.4, and 0.25 replaces 1.
  const std::string text = R"({"fade_in": 0, "params": [{"id": "PARAM_HAIR", "val": 10},
      {"id": "PARAM_X", "val": 0.5, "calc": "multiply"}, {"id": "PARAM_Y", "val": 0.25, "calc": "set"}]})";
  std::unique_ptr<L2DExpressionMotion> e(
      L2DExpressionMotion::loadJson(text.data(), static_cast<int>(text.size())));
  ASSERT_TRUE(e);
  MotionQueueManager queue;
  queue.startMotion(e.get(), false);
  model->setParamFloat("PARAM_HAIR", 5.0f);
  model->setParamFloat("PARAM_X", 0.8f);
  model->setParamFloat("PARAM_Y", 1.0f);
  queue.updateParam(*model);
  EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_HAIR"), 15.0f);
  EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_X"), 0.4f);
  EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_Y"), 0.25f);
  // An expression has no end of its own, so even 100 seconds later the queue still counts it as
  // playing.
  at(100000);
  queue.updateParam(*model);
  EXPECT_FALSE(queue.isFinished());  // held until replaced

  EXPECT_EQ(L2DExpressionMotion::loadJson("{", 1), nullptr);
}

}  // namespace motion_test
