// The catalogue fixture with the pictures of the laser, the curse, the notes
// and the bursts mounted as well, and a filter over the traced items.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../fire_storm/storm_fixture.h"

namespace laser_test {

class laser_fixture_t : public storm_test::storm_fixture_t {
 protected:
  void SetUp() override {
    storm_fixture_t::SetUp();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"musical01", "circle_02", "ball_03", "effect01", "circle_30", "circle_17", "ring00",
                             "shine_00"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "laser.pak", files));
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
