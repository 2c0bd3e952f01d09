// The catalogue fixture with the column, burst and shot pictures mounted as
// well.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../whirling_blow/whirl_fixture.h"

namespace columns_test {

class columns_fixture_t : public whirl_test::whirl_fixture_t {
 protected:
  void SetUp() override {
    whirl_fixture_t::SetUp();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"ball_05", "ball_02", "hit1"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "columns.pak", files));
  }

  // The traced sparks (either spark picture), in order.
  std::vector<test_support::traced_item_t> sparks() {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == "ball_03" || picture(item) == "ball_05") found.push_back(item);
    return found;
  }
};

}  // namespace columns_test
