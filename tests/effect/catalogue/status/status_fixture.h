// What the status and wind tests share: the smoke tests' fixture (spawn
// trace, seeded engine and its replay), the catalogue's bindings in the
// factory, the effect pictures these effects name in a mounted archive, and
// lookups of what a spawn made.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../../smoke/smoke_fixture.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "support/backend/picture_files.h"
#include "support/pak_mount.h"

void register_effect_catalogue();

namespace status_test {

class catalogue_fixture_t : public smoke_test::smoke_fixture_t {
 protected:
  void SetUp() override {
    smoke_fixture_t::SetUp();
    register_effect_catalogue();
    InstallFolderTables();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"smoke", "smoke_00", "bubble_00", "s_ring0", "effect06", "effect09", "circle_18",
                             "circle_11", "wind_00", "wind_03"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "status.pak", files));
  }
  void TearDown() override {
    ClearEffects();
    UnmountPakArchives();
    CloseArchiveEvents();
    smoke_fixture_t::TearDown();
  }

  // The short name of a traced item's picture ("smoke_00"), empty without one.
  static std::string picture(const test_support::traced_item_t& item) {
    std::string name = item.texture;
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
  }
  // How many traced items show `name`.
  size_t traced(const char* name) {
    size_t n = 0;
    for (const auto& item : trace.items()) n += picture(item) == name;
    return n;
  }
  // Starts `effect` (a frame of step 0), then runs frames of `step` until it
  // has left the table: how many it took (at most `limit`).
  int frames_until_gone(const CEffect* effect, double step, int limit = 100) {
    frames.step(0.0);
    int steps = 0;
    while (live(effect) && steps < limit) {
      frames.step(step);
      ++steps;
    }
    return steps;
  }
  // The effects of class T in the table, in slot order.
  template <class T>
  static std::vector<T*> in_table() {
    return effect_test::effects_in_table<T>();
  }

  // Asks the factory for `id` (which must be live) with the other fields of
  // `request`: the effects of class T in the table afterwards.
  template <class T>
  std::vector<T*> create(EffectRequest request, int32_t id) {
    EXPECT_TRUE(EffectIdLive(id)) << id;
    request.effect_id = id;
    DropEffectResult(CreateEffect(request));
    return in_table<T>();
  }

  effect_bindings_scope_t bindings;
};

}  // namespace status_test
