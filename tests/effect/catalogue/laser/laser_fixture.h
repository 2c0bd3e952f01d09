// The catalogue fixture with the pictures of the laser, the curse, the notes
// and the bursts mounted as well, and a filter over the traced items.
#pragma once

#include <functional>
#include <vector>

#include "../fire_storm/storm_fixture.h"
#include "support/effect_pictures.h"

namespace laser_test {

class laser_fixture_t : public storm_test::storm_fixture_t {
 protected:
  void SetUp() override {
    storm_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "laser.pak",
        {"musical01", "circle_02", "ball_03", "effect01", "circle_30", "circle_17", "ring00", "shine_00"}));
  }

  // The traced items of picture `name` that pass `keep`.
  std::vector<test_support::traced_item_t> items_of(
      const char* name, const std::function<bool(const test_support::traced_item_t&)>& keep = {}) {
    std::vector<test_support::traced_item_t> out;
    for (const auto& item : trace.items())
      if (picture(item) == name && (!keep || keep(item))) out.push_back(item);
    return out;
  }
};

}  // namespace laser_test
