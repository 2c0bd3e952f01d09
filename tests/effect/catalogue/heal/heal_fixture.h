// What the heal and enchant tests share: the ice tests' fixture (catalogue,
// seeded engine, trace, sounds) with the heal pictures mounted, and the
// colour part and alpha byte of a traced item.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "../ice/ice_fixture.h"
#include "support/effect_pictures.h"

namespace heal_test {

class heal_fixture_t : public ice_test::ice_fixture_t {
 protected:
  void SetUp() override {
    ice_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "heal.pak", {"ball_05", "shine_00", "ring00"}));
  }
  static uint32_t rgb(const test_support::traced_item_t& item) { return item.params.colour & 0x00FFFFFFu; }
  static uint32_t alpha(const test_support::traced_item_t& item) { return item.params.colour >> 24; }
};

}  // namespace heal_test
