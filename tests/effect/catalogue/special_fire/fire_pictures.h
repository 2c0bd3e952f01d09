// The catalogue fixture for the fire rain and the crush: the effect pictures
// their items name, and any further files, in an archive of the test's own.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../status/status_fixture.h"

namespace fire_pictures_test {

using named_files_t = std::vector<std::pair<std::string, std::string>>;

class fire_pictures_fixture_t : public status_test::catalogue_fixture_t {
 protected:
  // Mounts `pak` in the test's home with a 4 × 4 white picture for each
  // effect texture name, and `extra` as they are.
  void mount(const char* pak, std::initializer_list<const char*> names, named_files_t extra = {}) {
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    for (const char* name : names)
      extra.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / pak, extra));
  }
};

}  // namespace fire_pictures_test
