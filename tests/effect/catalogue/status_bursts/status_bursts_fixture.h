// What the status burst, dark magic and debris tests share: the pillar
// fixture (catalogue bindings, pictures, parked delayed sounds) with the
// pictures these families name mounted too.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../lightning_pillar/pillar_fixture.h"

namespace status_bursts_test {

class bursts_fixture_t : public pillar_test::pillar_fixture_t {
 protected:
  void SetUp() override {
    pillar_fixture_t::SetUp();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"s_spiderweb", "circle_17", "circle_02", "circle_30", "ball_03", "kyper0", "hit2"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "bursts.pak", files));
  }
  // The traced items showing `name`.
  std::vector<test_support::traced_item_t> showing(const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == name) found.push_back(item);
    return found;
  }
  static D3DXVECTOR3 at(const test_support::traced_item_t& item) {
    return D3DXVECTOR3(item.params.position[0], item.params.position[1], item.params.position[2]);
  }
};

}  // namespace status_bursts_test
