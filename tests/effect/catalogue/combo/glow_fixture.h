// What the tests of the combo burst, the aria and the flower light share:
// the catalogue fixture (bindings, seeded engine and replay, spawn trace)
// with the pictures these effects name mounted as well, and the sounds they
// play recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../status/status_fixture.h"
#include "support/effect_harness.h"
#include "support/effect_pictures.h"

namespace glow_test {

using smoke_test::replay_t;

class glow_fixture_t : public status_test::catalogue_fixture_t {
 protected:
  void SetUp() override {
    catalogue_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "glow.pak", {"circle_02", "circle_17", "spark_ball", "ball_02", "ball_03"}));
  }

  // The traced items showing `name`, in order.
  std::vector<test_support::traced_item_t> items_of(const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == name) found.push_back(item);
    return found;
  }
  static uint32_t alpha(const test_support::traced_item_t& item) { return item.params.colour >> 24; }

  effect_test::sound_recorder_t sounds;
};

}  // namespace glow_test
