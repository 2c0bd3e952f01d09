// The motion tests' documents and stage: "btMotion" rows written with the
// document writer (values of every kind, and raw members for damaged
// documents), and an action on a small floor with its user, subjects,
// timeline and the recording screen, on which a row's parts prepare and
// compose.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "battle/act/context/context.h"
#include "battle/act/motion/motion_table.h"
#include "battle/act/timeline/timeline.h"
#include "battle/act/timeline/timing.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "plib/pdl.h"
#include "support/battle_fixture.h"
#include "support/battle_screen_double.h"

namespace motion_test {

namespace act = plovik::battle::act;
using plovik::driver::node_ptr;

// One value of a row element.
using value_t = std::variant<int32_t, uint32_t, double, std::string, bool, std::nullptr_t>;
using element_t = std::vector<value_t>;

inline void put_value(pdlWriter& w, const value_t& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) w.put_int(*i);
  if (const auto* u = std::get_if<uint32_t>(&value)) w.put_uint(*u);
  if (const auto* d = std::get_if<double>(&value)) w.put_double(*d);
  if (const auto* s = std::get_if<std::string>(&value)) w.put_string(std::string_view(*s));
  if (const auto* b = std::get_if<bool>(&value)) w.put_bool(*b);
  if (std::holds_alternative<std::nullptr_t>(value)) w.put_null();
}

// A "btMotion" document: motions by decimal id, rows by decimal race id.
class motion_document_t {
 public:
  using member_t = std::function<void(pdlWriter&)>;

  // A row: its name (nullopt: the null value), then one array per element.
  motion_document_t& row(int32_t id, int32_t race, std::optional<std::string> name,
                         std::vector<element_t> elements) {
    return raw(std::to_string(id), [=](pdlWriter& w) {
      auto a = w.open_keyed_array(std::to_string(race));
      if (name)
        a.put_string(std::string_view(*name));
      else
        a.put_null();
      for (const element_t& element : elements) {
        auto e = a.open_array();
        for (const value_t& value : element) put_value(e, value);
      }
    });
  }
  // Anything under a motion's member name.
  motion_document_t& raw(const std::string& id_name, member_t member) {
    members_[id_name].push_back(std::move(member));
    return *this;
  }
  // A root member whose value is not an object.
  motion_document_t& scalar(const std::string& id_name, int32_t v) {
    scalars_[id_name] = v;
    return *this;
  }

  std::vector<uint8_t> bytes() const {
    pdlWriter w(pdlWriter::object_root);
    for (const auto& [name, v] : scalars_) {
      w.put_string(name);
      w.put_int(v);
    }
    for (const auto& [name, races] : members_) {
      auto o = w.open_keyed_object(name);
      for (const member_t& member : races) member(o);
    }
    return w.finish();
  }
  act::motion_read_t read() const {
    const std::vector<uint8_t> encoded = bytes();
    return act::read_motion_document(pdl_decode_range(encoded, false));
  }

 private:
  std::map<std::string, std::vector<member_t>> members_;
  std::map<std::string, int32_t> scalars_;
};

// A copy of the row of (id, race) of a document read (an empty row and a
// test failure without it); the parts are shared with the read.
inline act::motion_t only_row(const act::motion_read_t& read, int32_t id = 1, int32_t race = 0) {
  const auto found = read.table.find({id, race});
  EXPECT_TRUE(found != read.table.end()) << id << "/" << race;
  return found != read.table.end() ? found->second : act::motion_t();
}

// The parts of a list as "selector@time:count" entries, in order.
inline std::vector<std::string> layout(const act::part_times_t& list) {
  std::vector<std::string> out;
  for (const auto& [selector, offsets] : list)
    for (const auto& [offset, parts] : offsets) {
      std::ostringstream entry;
      entry << std::hex << "0x" << selector << std::dec << "@" << offset << ":" << parts.size();
      out.push_back(entry.str());
    }
  return out;
}

// A user at (2, 2) facing east and two targets beside it, the action over
// them with its timeline on the recording screen, and the times.
class MotionStage : public battle_fixture::BattleTest {
 protected:
  // Tables the test needs before any unit is made.
  virtual void set_up_tables() {}

  void SetUp() override {
    BattleTest::SetUp();
    set_up_tables();
    ASSERT_TRUE(build_floor({"########", "#111111#", "#111111#", "#111111#", "#111111#", "########"}));
    user_unit = put_unit(battle_fixture::unit_recipe_t{}.at({2, 2}).facing(2).sides(1, 0));
    first_unit = put_unit(battle_fixture::unit_recipe_t{}.at({3, 2}));
    second_unit = put_unit(battle_fixture::unit_recipe_t{}.at({4, 3}));
    action = std::make_unique<act::action_t>(act::user_t(*user_unit, false, false), nullptr, 0,
                                             skill(battle_fixture::skill_row_t(1)),
                                             plovik::data::skill_record_t());
    action->subjects.emplace_back(*first_unit);
    action->subjects.emplace_back(*second_unit);
    action->target_count = 1;
    wait = plovik::driver::push(screen.driver_a(), screen.wait_time(0.25));
    timeline = &act::make_timeline(*action, screen, wait);
    times.strike = 0.4;
    times.react = 0.6;
    times.recover = 0.8;
    times.late = 0.8;
    times.finish = 1.0;
    times.end = 1.0;
    screen.records.clear();
  }
  void TearDown() override {
    context.reset();
    action.reset();
    BattleTest::TearDown();
  }

  act::subject_t& subject(size_t i) { return action->subjects[i]; }
  uint32_t id_of(size_t i) const { return static_cast<uint32_t>(action->subjects[i].unit_id); }
  // The subjects given become the action's targets, in that order.
  void target(std::initializer_list<size_t> indices) {
    action->target_refs.clear();
    for (size_t i : indices) action->target_refs.push_back(&subject(i));
  }
  // Reads a document of one row (motion 1, any race) and composes it.
  void compose(std::vector<element_t> elements, bool has_projectile = false) {
    read_ = motion_document_t().row(1, 0, "M", std::move(elements)).read();
    act::compose_motion_parts(only_row(read_), *context, *action, times, has_projectile);
  }
  void prepare(std::vector<element_t> elements) {
    read_ = motion_document_t().row(1, 0, "M", std::move(elements)).read();
    act::prepare_motion_parts(only_row(read_), *context, *action, times);
  }

  test_support::battle_screen_double_t screen;
  std::unique_ptr<act::context_t> context = std::make_unique<act::context_t>(&screen);
  std::shared_ptr<battle_fixture::test_unit_t> user_unit, first_unit, second_unit;
  std::unique_ptr<act::action_t> action;
  node_ptr wait;
  act::timeline_t* timeline = nullptr;
  act::timing_t times;

 private:
  act::motion_read_t read_;
};

}  // namespace motion_test
