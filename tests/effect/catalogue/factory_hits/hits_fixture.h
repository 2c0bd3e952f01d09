// What the factory hit tests share: the effect fixture with the catalogue
// bound, delayed sounds parked in the table, a spawn trace, a sound
// recorder, a seeded engine with its replay, and requests by id.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effect/base/effect_table.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/frame/effect_frame.h"
#include "effect/sound/sound_effect.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "plib/xorshift.h"
#include "support/backend/picture_files.h"
#include "support/effect_harness.h"
#include "support/effect_spawn_trace.h"
#include "support/pak_mount.h"

void register_effect_catalogue();

namespace hits_fixture {

// The engine from the fixture's seed, drawing as the effects do.
struct replay_t {
  plovik::Xorshift::xorshift_t<128> engine;
  float r() { return static_cast<float>(engine.next()) / 4294967296.0f; }
};

class hits_fixture_t : public effect_test::effect_fixture_t {
 protected:
  static constexpr uint32_t kSeed[4] = {0x9E3779B9u, 0x7F4A7C15u, 0x2545F491u, 0x6C8E9CF5u};

  void SetUp() override {
    effect_fixture_t::SetUp();
    InstallDelayedSounds();
    register_effect_catalogue();
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
  }
  void TearDown() override {
    ClearEffects();
    if (mounted_) {
      UnmountPakArchives();
      CloseArchiveEvents();
    }
    effect_fixture_t::TearDown();
  }
  // Makes the named effect pictures loadable (plain 4 × 4 images), so that
  // the items' textures show their names.
  void provide_pictures(std::initializer_list<const char*> names) {
    InstallFolderTables();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : names)
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "hits.pak", files));
    mounted_ = true;
  }
  static replay_t replay() { return replay_t{{kSeed[0], kSeed[1], kSeed[2], kSeed[3]}}; }

  static EffectRequest request(int32_t id, float size = 2.0f) {
    EffectRequest q;
    q.effect_id = id;
    q.position[0] = 1.0f;
    q.position[1] = 2.0f;
    q.position[2] = 3.0f;
    q.size = size;
    return q;
  }
  // The effects of one class in the table.
  template <class Effect>
  static std::vector<Effect*> in_table() {
    std::vector<Effect*> found;
    for (CEffect* e : effect_table.slots)
      if (auto* x = dynamic_cast<Effect*>(e)) found.push_back(x);
    return found;
  }

  effect_bindings_scope_t bindings;
  bool mounted_ = false;
  test_support::effect_spawn_trace_t trace;
  effect_test::sound_recorder_t sounds;
};

}  // namespace hits_fixture
