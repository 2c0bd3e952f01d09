// One use of an effect row made by hand for a kind's tests: the act action,
// the use record, the participants and the kind a factory makes, with the
// step before the targets run as the resolution runs it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/use/action_base.h"
#include "battle/logic/use/participant.h"
#include "battle/rules/use.h"
#include "battle/unit/unit.h"
#include "data/records.h"

namespace kind_use {

namespace logic = plovik::battle::logic;
namespace act = plovik::battle::act;
namespace data = plovik::data;
namespace unit = plovik::battle::unit;

// A folder's factory of kinds.
using factory_t = logic::kind_ptr (*)(act::action_t*, logic::participant_t*, logic::use_t*,
                                      data::skill_record_t, data::skill_record_t);

class kind_use_t {
 protected:
  // A new use of `row` by `user` with `targets` in order; `made` replaces the
  // plain skill use (an item's use, say). The factory must make a kind.
  void begin_use(factory_t make, data::skill_record_t row, const std::shared_ptr<unit::unit_t>& user,
                 const std::vector<std::shared_ptr<unit::unit_t>>& targets,
                 std::unique_ptr<logic::use_t> made = nullptr) {
    row_ = row;
    act_ = std::make_shared<act::action_t>(act::user_t(*user, false, false), nullptr, true, row_,
                                           data::skill_record_t{});
    use_ = made ? std::move(made) : std::make_unique<logic::use_t>(row_, std::weak_ptr<unit::unit_t>{}, 0);
    user_ = std::make_unique<logic::participant_t>(user);
    parts_.clear();
    all_.clear();
    for (const auto& target : targets) {
      parts_.push_back(std::make_unique<logic::participant_t>(target));
      all_.push_back(parts_.back().get());
    }
    kind_ = make(act_.get(), user_.get(), use_.get(), row_, data::skill_record_t{});
    ASSERT_NE(kind_, nullptr);
  }
  // The kind's step before the targets; false (with a failure) for a kind without one.
  bool before() {
    auto* step = dynamic_cast<logic::has_global_before_compute_t*>(kind_.get());
    EXPECT_NE(step, nullptr);
    return step && step->before_compute(all_);
  }

  data::skill_record_t row_;
  std::shared_ptr<act::action_t> act_;
  std::unique_ptr<logic::use_t> use_;
  std::unique_ptr<logic::participant_t> user_;
  std::vector<std::unique_ptr<logic::participant_t>> parts_;
  logic::participant_list_t all_;
  logic::kind_ptr kind_;
};

}  // namespace kind_use
