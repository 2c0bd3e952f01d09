// The rules' area overlap is the battle's one function.
#include "battle/logic/support/area_overlap.h"

#include <gtest/gtest.h>

namespace area_overlap_test {

TEST(AreaOverlap, TheRulesNameTheBattlesFunction) {
  using area_t = plovik::h_rect_t<int32_t>;
  bool (*rules)(const area_t&, const area_t&) = &plovik::battle::logic::areas_overlap;
  bool (*battle)(const area_t&, const area_t&) = &plovik::battle::areas_overlap;
  EXPECT_EQ(rules, battle);
  EXPECT_TRUE(plovik::battle::logic::areas_overlap({0, 0, 2, 2}, {1, 1, 3, 3}));
  EXPECT_FALSE(plovik::battle::logic::areas_overlap({0, 0, 2, 2}, {2, 0, 3, 1}));  // ends are exclusive
}

}  // namespace area_overlap_test
