// The fire storm's fixture with the pictures of the explosions and the fire
// and bubble hits mounted as well, and lookups of the meshes they spawn.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../fire_storm/storm_fixture.h"
#include "effect/meshes/mesh_effect.h"

namespace explosion_test {

class explosion_fixture_t : public storm_test::storm_fixture_t {
 protected:
  void SetUp() override {
    storm_fixture_t::SetUp();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"ball_03", "hit1", "hit2", "explo_00", "Bubble_add"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "explosion.pak", files));
  }

  // The mesh effects in the table whose mesh has `rows` rows.
  static std::vector<CEffectModel*> meshes(uint32_t rows) {
    std::vector<CEffectModel*> found;
    for (CEffectModel* m : in_table<CEffectModel>())
      if (m->model.rows() == rows) found.push_back(m);
    return found;
  }
  // The traced items showing `name`.
  std::vector<test_support::traced_item_t> items(const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == name) found.push_back(item);
    return found;
  }
};

}  // namespace explosion_test
