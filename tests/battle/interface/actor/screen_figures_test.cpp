// The facade's figure operations (figures made and erased by commands in
// their turn, objects kept with a figure, the questions answered at once) and
// the actor commands' binding to their figure.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actor_rows.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/driver/driver.h"
#include "puppet/body/implement.h"

namespace screen_figures_test {

using plovik::driver::push;
using plovik::Interface::actor_t;
using plovik::Interface::unit_actor_init_t;
using plovik::Interface::unit_id_t;

// Tests the figure work that goes through the screen's facade. What make_actor and erase_actor
// return has no effect until run() pushes it to driver_a, whereas attaching objects and asking
// questions take effect at once. The last tests give a unit another figure, or none, between the
// start and end of a sustained command, to see which figure it finishes on.
class ScreenFigures : public ::testing::Test {
 protected:
  plovik::Interface::screen_t& screen() { return screen_.screen(); }
  plovik::Interface::implement_t& body() { return screen_.body(); }
  // The checks follow straight after the push, so they rely on the driver starting the command
  // within it.
  void run(plovik::Interface::interface_t::command_t command) {
    push(screen().driver_a(), std::move(command));
  }
  static std::shared_ptr<const unit_actor_init_t> init(unit_id_t unit, int32_t kind) {
    return std::make_shared<unit_actor_init_t>(unit, kind, 3, plovik::Interface::cell_t{1, 1}, false, 0.0);
  }

  actor_rows::actor_screen_t screen_;
};

TEST_F(ScreenFigures, FiguresAreMadeAndErasedWhenTheirCommandsRun) {
  auto make = screen().make_actor(init(5, actor_rows::kSlime));
  // Made while unit 5 still has no figure: the command looks its unit up when it runs, not when it
  // is created.
  auto erase = screen().erase_actor(5);
  ASSERT_TRUE(make && erase);
  EXPECT_FALSE(body().find_actor(5)) << "nothing before the command runs";
  run(std::move(make));
  // A weak pointer, so that the test does not keep the figure alive. The use count of 1 below also
  // shows that the lookup cache owns no share.
  const std::weak_ptr<actor_t> made = body().find_actor(5);
  ASSERT_FALSE(made.expired());
  EXPECT_EQ(body().actors.at(5).use_count(), 1) << "the map alone holds it";
  run(std::move(erase));
  EXPECT_TRUE(made.expired());
  EXPECT_NE(body().find_informer(5), nullptr) << "its remains answer";
  // An initialiser naming no row, or none at all, makes nothing when run.
  run(screen().make_actor(init(6, actor_rows::kMissing)));
  run(screen().make_actor(nullptr));
  EXPECT_TRUE(body().actors.empty());
}

TEST_F(ScreenFigures, AttachedObjectsLiveAsLongAsTheFigure) {
  std::shared_ptr<actor_t> actor = screen_.add(5, actor_rows::kSlime);
  auto object = std::make_shared<int>(1);
  const std::weak_ptr<int> watch = object;
  // The object is moved in, so from here the figure is its only owner and watch tells when the
  // figure lets go. The null after it adds no entry.
  screen().attach_to_actor(5, std::move(object));
  screen().attach_to_actor(5, nullptr);
  screen().attach_to_actor(9, std::make_shared<int>(2));  // no figure: dropped at once
  EXPECT_EQ(actor->kept.size(), 1u);
  EXPECT_FALSE(watch.expired());
  body().remove_actor(5);
  EXPECT_FALSE(watch.expired()) << "while a holder keeps the figure";
  EXPECT_EQ(actor->kept.size(), 2u) << "the fade factor joined it";
  const std::weak_ptr<actor_t> gone = actor;
  actor.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(watch.expired());
}

TEST_F(ScreenFigures, ExtentsFromTheRowTheFigureAndTheScaleRatio) {
  const auto slime = screen_.add(1, actor_rows::kSlime);
  const auto sprite = screen_.add(2, actor_rows::kSprite);
  slime->puppet->body->scale_x = 2.0f;
  slime->puppet->body->scale_y = 3.0f;
  slime->scale_ratio = 2.0f;
  // Row factor times body scale times scale ratio: 0.5 * 2 * 2 = 2 wide and 4 * 3 * 2 = 24 high.
  EXPECT_EQ(screen().actor_extent(1), std::make_pair(0.5f * 2 * 2, 4.0f * 3 * 2));
  sprite->scale_ratio = 4.0f;
  // The sprite's row has NaN for both factors, which means no factor is given. The fixed 5 is then
  // used, and the ratio of 4 does not touch it.
  EXPECT_EQ(screen().actor_extent(2), std::make_pair(5.0f, 5.0f)) << "no factors: 5 units whatever the scale";
  EXPECT_EQ(screen().actor_extent(3), std::make_pair(0.0f, 0.0f));
}

TEST_F(ScreenFigures, MotionQuestionsWithoutAFigureOrTimelineAnswerZero) {
  screen_.add(1, actor_rows::kSlime);
  // Unit 1 has a figure without a timeline and unit 2 has no figure; both must answer zero.
  for (unit_id_t unit : {1u, 2u}) {
    EXPECT_EQ(screen().motion_length(unit, "DAMAGE"), 0.0);
    const plovik::Interface::motion_info_t info = screen().motion_info(unit, "DAMAGE");
    EXPECT_EQ(info.total, 0.0);
    EXPECT_FALSE(info.marked);
  }
  // The template questions take a row's id, not a unit, so they need no figure on the screen.
  EXPECT_EQ(screen().template_motion_info(actor_rows::kMissing, "DAMAGE").total, 0.0);
  EXPECT_EQ(screen().template_motion_info(actor_rows::kSprite, "DAMAGE").total, 0.0);
  EXPECT_FALSE(body().templates) << "the question makes a fresh template and caches none";
  EXPECT_EQ(screen().motion_name(7), "DAMAGE");
  EXPECT_EQ(screen().motion_name(9), "");
}

// A sustained actor command that notes on which figures it started and finished.
struct noted_t : plovik::Interface::sustained_actor_command_t {
  using sustained_actor_command_t::sustained_actor_command_t;
  // Does nothing, so the command goes on until a test calls end().
  void advance(const plovik::inputter::state_t&) override {}
  void start_on_actor(actor_t& actor) override { started_on.push_back(&actor); }
  void finish_on_actor(actor_t& actor) override { finished_on.push_back(&actor); }
  std::vector<actor_t*> started_on;
  std::vector<actor_t*> finished_on;
};

TEST_F(ScreenFigures, ASustainedCommandFinishesOnTheFigureItStartedOn) {
  // Holding this pointer keeps the first figure alive after it is replaced, so the command can
  // still finish on it.
  const auto first = screen_.add(5, actor_rows::kSlime);
  auto command = std::make_shared<noted_t>(&body(), 5);
  run(command);
  ASSERT_EQ(command->started_on, std::vector<actor_t*>{first.get()});
  EXPECT_FALSE(command->is_finished());
  const auto second = screen_.add(5, actor_rows::kCrate);
  command->end();
  EXPECT_EQ(command->finished_on, std::vector<actor_t*>{first.get()}) << "not the figure made since";
}

TEST_F(ScreenFigures, ASustainedCommandWhoseFigureDiedFinishesOnNone) {
  std::shared_ptr<actor_t> actor = screen_.add(5, actor_rows::kSlime);
  auto command = std::make_shared<noted_t>(&body(), 5);
  run(command);
  body().remove_actor(5);
  actor.reset();
  // Unit 5 has a living figure again when the command ends. Once started, the command must not
  // fall back to looking up the unit, or it would finish on a figure it never touched.
  screen_.add(5, actor_rows::kCrate);
  command->end();
  EXPECT_TRUE(command->finished_on.empty());
}

TEST_F(ScreenFigures, ASustainedCommandEndedUnstartedFinishesOnTheUnitsFigure) {
  const auto actor = screen_.add(5, actor_rows::kSlime);
  auto command = std::make_shared<noted_t>(&body(), 5);
  // Without a start there is no remembered figure, so here the unit is looked up at the end.
  command->end();
  EXPECT_TRUE(command->started_on.empty());
  EXPECT_EQ(command->finished_on, std::vector<actor_t*>{actor.get()});
}

}  // namespace screen_figures_test
