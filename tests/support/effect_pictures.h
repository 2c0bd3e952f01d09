// Serves blank effect pictures by name: 4 × 4 white PNGs in a ".pak" archive
// the test writes, so that effects bind their textures and the spawn trace
// names them. Link test_pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/backend/picture_files.h"
#include "support/pak_mount.h"

namespace test_support {

inline ::testing::AssertionResult mount_effect_pictures(const std::filesystem::path& os_path,
                                                        std::initializer_list<const char*> names) {
  const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
  std::vector<uint8_t> png;
  if (!encode_png(pixels.data(), 4, 4, &png))
    return ::testing::AssertionFailure() << "cannot encode a picture";
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : names)
    files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
  return mount_pak(os_path, files);
}

}  // namespace test_support
