// The catalogue fixture with the flame and pillar pictures mounted as well.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../status/status_fixture.h"

namespace storm_test {

// Encodes one white 4 × 4 PNG and mounts it under four picture names on top of the base catalogue
// fixture, so storm tests can tell effects apart by picture name though the images are identical.
class storm_fixture_t : public status_test::catalogue_fixture_t {
 protected:
  void SetUp() override {
    // The base runs first, since the pak path is built from its home_.
    catalogue_fixture_t::SetUp();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"ball_02", "ball_05", "beam_02", "circle_04"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "storm.pak", files));
  }
};

}  // namespace storm_test
