#include "battle/link_call.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace link_call_test {

using plovik::battle::call_if;
using plovik::battle::call_or;

// An empty entry answers as the program without the subsystem; a filled one
// gets the arguments as given.
TEST(LinkCall, AnEmptyEntryGivesTheAbsentAnswerAndAFilledOneIsCalled) {
  std::function<int32_t(const char*)> get_var;
  EXPECT_EQ(call_or(get_var, 0, "Difficulty"), 0);
  EXPECT_EQ(call_or(get_var, -7, "Difficulty"), -7);

  std::string asked;
  get_var = [&asked](const char* name) {
    asked = name;
    return 3;
  };
  EXPECT_EQ(call_or(get_var, 0, "Difficulty"), 3);
  EXPECT_EQ(asked, "Difficulty");

  std::function<void(const char*, int32_t)> set_var;
  call_if(set_var, "BtlArg0", 5);  // nothing to call: no effect, no crash
  std::pair<std::string, int32_t> set;
  set_var = [&set](const char* name, int32_t value) { set = {name, value}; };
  call_if(set_var, "BtlArg0", 5);
  EXPECT_EQ(set, (std::pair<std::string, int32_t>{"BtlArg0", 5}));
}

}  // namespace link_call_test
