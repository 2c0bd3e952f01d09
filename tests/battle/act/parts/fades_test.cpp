// The alpha and scale parts: the figures the row code's bits choose (none of
// the bits: all of them), the timed fade, and the scale there and back with
// its grow and shrink times given as shares of the duration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "parts_fixture.h"

namespace fades_test {

using namespace parts_fixture;

class FadeParts : public PartsTest {
 protected:
  void SetUp() override {
    PartsTest::SetUp();
    act_by(unit_recipe_t{}.at({3, 3}).facing(2));
    weak_ = &add_subject(unit_recipe_t{}.at({4, 3}), 0);
    strong_ = &add_subject(unit_recipe_t{}.at({4, 4}), 3);
  }

  // The unit of every call of that name, in order.
  std::vector<std::string> units_of(const std::string& name) const {
    std::vector<std::string> out;
    for (const std::string& call : calls())
      if (call.rfind(name + "(", 0) == 0)
        out.push_back(call.substr(name.size() + 1, call.find(',') - name.size() - 1));
    return out;
  }

  act::subject_t* weak_ = nullptr;
  act::subject_t* strong_ = nullptr;
};

TEST_F(FadeParts, AlphaAndScaleChooseTheirGroupsByTheFlagBits) {
  struct row_t {
    int32_t flags;
    bool user, weak, strong;
  };
  const std::vector<row_t> rows{{0, true, true, true},          {0x10000, true, true, true},
                                {0x200000, true, false, false}, {0x400000, false, true, false},
                                {0x410000, false, true, true},  {0x600000, true, true, false},
                                {0x610000, true, true, true}};
  for (const row_t& row : rows) {
    std::vector<std::string> expected;
    if (row.user) expected.push_back(user_id());
    if (row.weak) expected.push_back(id(*weak_));
    if (row.strong) expected.push_back(id(*strong_));
    compose(*make_part(18, {0.5, 1.0, 0.2, 0.3}, row.flags), 0.0, times_of(0.3, 0.4, 0.5, 1.0, 1.0));
    EXPECT_EQ(units_of("time_alpha"), expected) << "alpha " << std::hex << row.flags;
    compose(*make_part(21, {1.5, 1.0, 0.1, 0.1}, row.flags), 0.0, times_of(0.3, 0.4, 0.5, 1.0, 1.0));
    std::vector<std::string> twice;
    for (const std::string& unit : expected) twice.insert(twice.end(), {unit, unit});
    EXPECT_EQ(units_of("scale_actor"), twice) << "scale " << std::hex << row.flags;
  }
}

TEST_F(FadeParts, AlphaHandsItsFourNumbersOnTheSecondQueue) {
  compose(*make_part(18, {0.5, 1.25, 0.2, 0.3}, 0x200000), 0.4, times_of(0.3, 0.4, 0.5, 1.0, 1.0));
  EXPECT_EQ(calls(), (std::vector<std::string>{"time_alpha(" + user_id() + ", 0.5, 1.25, 0.2, 0.3)"}));
  screen.finish_started();
  screen.advance();
  EXPECT_EQ(record(0).queue, 'b');
}

TEST_F(FadeParts, ScaleGrowsThenShrinksBackByTheEnd) {
  struct row_t {
    double target, duration, grow, shrink;
    std::vector<std::string> expected;
  };
  const std::string u = "scale_actor(" + user_id();
  const std::vector<row_t> rows{
      // A duration that is no number makes no wait: the way back follows
      // the part's node.
      {1.5, std::nan(""), 0.1, 0.1, {u + ", 1.5, 0.1)", u + ", 1, 0.1)"}},
      // Negative times are shares of the duration: grow over 0.25 s, start
      // shrinking at 0.75 s, back at 1.0 by 1.0 s.
      {2.0, 1.0, -0.25, -0.25, {u + ", 2, 0.25)", "wait_time(0.75)", u + ", 1, 0.25)"}},
      {0.5, 2.0, 0.4, -0.5, {u + ", 0.5, 0.4)", "wait_time(1)", u + ", 1, 1)"}},
      // A shrink longer than the duration starts at once.
      {1.5, 0.5, 0.1, 0.8, {u + ", 1.5, 0.1)", "wait_time(0)", u + ", 1, 0.8)"}},
  };
  for (const row_t& row : rows) {
    const auto part = make_part(21, {row.target, row.duration, row.grow, row.shrink}, 0x200000);
    compose(*part, 0.0, times_of(0.3, 0.4, 0.5, 1.0, 1.0));
    EXPECT_EQ(calls(), row.expected);
  }
  // The shrink waits for its wait; the growth starts at once.
  screen.finish_started();
  screen.advance();
  const size_t last = calls().size();
  EXPECT_EQ(record(last - 3).queue, 'b');
  EXPECT_EQ(record(last - 2).queue, 'b');
  EXPECT_EQ(record(last - 1).queue, 0);
}

}  // namespace fades_test
