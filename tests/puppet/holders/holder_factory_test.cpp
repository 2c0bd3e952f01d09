/*
 * A lambda installed through holder_factory records the recipe given to make_holder and returns
 * null. It holds a local by reference, so the factory is cleared before the test ends.
 */
#include <gtest/gtest.h>

#include "puppet/holder/make_holder.h"

namespace plovik::puppet {
namespace {

TEST(HolderFactory, TestsPutTheirOwnHolderBehindTheFactory) {
  holder_recipe_t seen;
  holder_factory() = [&seen](const holder_recipe_t& recipe) -> std::unique_ptr<holder_t> {
    seen = recipe;
    return nullptr;
  };
  holder_recipe_t recipe;
  recipe.kind = 'M';
  recipe.name = "UNIT\\CH001";
  EXPECT_EQ(make_holder(recipe), nullptr);
  EXPECT_EQ(seen.kind, 'M');
  EXPECT_EQ(seen.name, "UNIT\\CH001");
  holder_factory() = nullptr;
}

}  // namespace
}  // namespace plovik::puppet
