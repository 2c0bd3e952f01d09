// A stage for the figure parts: an action over a 10 x 8 floor with a user and
// subjects of given grades, parts made from row arguments through the
// factory, and the commands a compose leaves on the recording screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/motion/part.h"
#include "battle/act/parts/figure_parts.h"
#include "battle/act/support/motion_values.h"
#include "battle/act/timeline/timing.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "plib/pdl.h"
#include "support/battle_fixture.h"
#include "support/battle_screen_double.h"

namespace parts_fixture {

using namespace battle_fixture;
namespace act = plovik::battle::act;

// One argument of a row part, of the kind the row stores it as.
struct arg_t {
  enum kind_t { kInt, kReal, kBool };
  arg_t(int32_t v) : kind(kInt), value(v) {}            // NOLINT: literals convert
  arg_t(double v) : kind(kReal), value(v) {}            // NOLINT
  arg_t(bool v) : kind(kBool), value(v ? 1.0 : 0.0) {}  // NOLINT
  kind_t kind;
  double value;
};

// The figure part of `kind` read from the arguments and flag bits.
inline std::shared_ptr<act::part_t> make_part(int32_t kind, std::initializer_list<arg_t> args,
                                              int32_t flags = 0) {
  pdlWriter writer(pdlWriter::array_root);
  for (const arg_t& arg : args) {
    if (arg.kind == arg_t::kInt) writer.put_int(static_cast<int32_t>(arg.value));
    if (arg.kind == arg_t::kReal) writer.put_double(arg.value);
    if (arg.kind == arg_t::kBool) writer.put_bool(arg.value != 0.0);
  }
  const std::vector<uint8_t> bytes = writer.finish();
  const pdlValue root = pdl_decode_range(bytes, false);
  act::motion_values_t values(root.elements());
  return act::make_figure_part(kind, values, flags);
}

// Action times with every field named.
inline act::timing_t times_of(double strike, double react, double recover, double finish, double end) {
  act::timing_t times;
  times.strike = strike;
  times.react = react;
  times.recover = recover;
  times.finish = finish;
  times.late = std::max(react, recover);
  times.late_gap = times.late - react;
  times.end = end;
  return times;
}

class PartsTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(build_floor({"##########", "#11111111#", "#11111111#", "#11111111#", "#11111111#",
                             "#11111111#", "#11111111#", "##########"}));
  }

  // The action of a user made from the recipe.
  act::action_t& act_by(const unit_recipe_t& recipe) {
    units_.push_back(put_unit(recipe));
    action_ = std::make_unique<act::action_t>(act::user_t(*units_.back(), false, false), nullptr, 0,
                                              skill(skill_row_t(1)), plovik::data::skill_record_t{});
    return *action_;
  }
  // A subject of that result grade; those of grade 2 or more also join the
  // target list.
  act::subject_t& add_subject(const unit_recipe_t& recipe, int32_t grade) {
    units_.push_back(put_unit(recipe));
    act::subject_t& subject = action_->subjects.emplace_back(*units_.back());
    subject.hit = grade;
    if (grade >= 2) action_->target_refs.push_back(&subject);
    return subject;
  }
  // A unit that is no subject (one a knock-back crashes into).
  std::shared_ptr<test_unit_t> bystander(const unit_recipe_t& recipe) {
    units_.push_back(put_unit(recipe));
    return units_.back();
  }

  // Base nodes on both queues; the commands recorded after them are the
  // compose's.
  act::node_pair_t base_nodes() {
    act::node_pair_t nodes{plovik::driver::push(screen.driver_a(), screen.wait_time(0.0)),
                           plovik::driver::push(screen.driver_b(), screen.wait_time(0.0))};
    mark_ = screen.records.size();
    return nodes;
  }
  void compose(act::part_t& part, double part_time, const act::timing_t& times, bool projectile = false) {
    part.compose(base_nodes(), screen, *action_, part_time, times, projectile);
  }
  // "name(arguments)" of every record since the base nodes.
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (size_t i = mark_; i < screen.records.size(); ++i)
      out.push_back(screen.records[i].name + "(" + screen.records[i].arguments + ")");
    return out;
  }
  // The record of the compose's call of that index.
  const test_support::battle_screen_double_t::record_t& record(size_t index) const {
    return screen.records.at(mark_ + index);
  }

  static std::string id(const act::subject_t& subject) { return std::to_string(subject.unit_id); }
  std::string user_id() const { return std::to_string(action_->user.unit_id); }

  test_support::battle_screen_double_t screen;
  std::unique_ptr<act::action_t> action_;

 private:
  std::vector<std::shared_ptr<test_unit_t>> units_;
  size_t mark_ = 0;
};

}  // namespace parts_fixture
