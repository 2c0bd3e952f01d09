// The facade wrappers of the act layer: camera moves with no height and the
// default rates unless given, and the join nodes over an action's units.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "battle/act/support/find_nodes.h"
#include "battle/act/support/look_at.h"
#include "battle/logic/orders/records.h"
#include "support/battle_fixture.h"
#include "support/battle_screen_double.h"

namespace wrappers_test {

using namespace battle_fixture;
namespace act = plovik::battle::act;
using screen_t = test_support::battle_screen_double_t;

// A height that was not given is recorded as nan, which keeps it apart from a real height of 0.
// Default rates add nothing to the text; a given rate comes last in it, though look_at_cell takes
// it before the cell.
TEST(LookAt, TheWrappersFillInNoHeightAndTheDefaultRates) {
  const struct {
    const char* name;
    std::function<act::node_ptr(screen_t&)> call;
    std::string expected;
  } cases[] = {
      {"area",
       [](screen_t& s) {
         return act::look_at_area(s, {1, 2, 4, 5});
       },
       "(1 2 4 5), nan"},
      {"area at a height",
       [](screen_t& s) {
         return act::look_at_area(s, {1, 2, 4, 5}, 2.5f);
       },
       "(1 2 4 5), 2.5"},
      {"cell at a rate",
       [](screen_t& s) {
         return act::look_at_cell(s, 10.0f, {3, 7});
       },
       "(3 7), nan, 10"},
      {"point",
       [](screen_t& s) {
         return act::look_at_point(s, {1.5f, 6.0f});
       },
       "1.5, 6, nan"},
      {"point at a height",
       [](screen_t& s) {
         // Zero is a height like any other and must not be taken for a missing one.
         return act::look_at_point(s, {1.5f, 6.0f}, 0.0f);
       },
       "1.5, 6, 0"},
  };
  for (const auto& c : cases) {
    // A new screen for each case, so that the single record belongs to this call.
    screen_t screen;
    EXPECT_NE(c.call(screen), nullptr) << c.name << ": the facade's command is handed back";
    ASSERT_EQ(screen.records.size(), 1u) << c.name;
    EXPECT_EQ(screen.records[0].arguments, c.expected) << c.name;
  }
}

// A set of units as the screen double prints it.
std::string ids_text(const std::set<act::unit_id>& ids) {
  // The set sorts the ids and drops repeats, so {90, 5, 3} gives "[3 5 90]" in whatever order a
  // test names them.
  std::string text = "[";
  // The text is longer than its bracket once an id has been added, so the first id gets no space
  // before it.
  for (const act::unit_id id : ids) text += (text.size() > 1 ? " " : "") + std::to_string(id);
  return text + "]";
}

class FindNodes : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    ASSERT_TRUE(build_floor({"######", "#1111#", "#1111#", "######"}));
  }
};

// The two ids passed directly and the units of the subjects go into one set: 90 and 0 with two
// subjects give three ids, as 0 is left out.
TEST_F(FindNodes, JoinTheNonZeroUnitsAndEverySubjectOnTheAskedQueue) {
  auto first = put_unit(unit_recipe_t{}.at({1, 1}));
  auto second = put_unit(unit_recipe_t{}.at({3, 1}));
  act::subjects_t subjects;
  subjects.emplace_back(*first);
  subjects.emplace_back(*second);

  screen_t screen;
  act::find_actors_node(screen, 90, 0, subjects);
  // The first unit comes in twice, as a direct id and as a subject, and must be listed once.
  act::find_actors_node_b(screen, 0, first->id(), subjects);
  // With no unit at all the command is still made, so the caller gets a record with an empty list.
  act::find_actors_node_b(screen, 0, 0, {});
  ASSERT_EQ(screen.records.size(), 3u);
  EXPECT_EQ(screen.records[0].name, "find_actors_node");
  EXPECT_EQ(screen.records[0].arguments, ids_text({90, first->id(), second->id()}));
  EXPECT_EQ(screen.records[1].name, "find_actors_node_b");
  EXPECT_EQ(screen.records[1].arguments, ids_text({first->id(), second->id()}))
      << "0 is no unit, and each unit is joined once";
  EXPECT_EQ(screen.records[2].arguments, "[]");
}

}  // namespace wrappers_test
