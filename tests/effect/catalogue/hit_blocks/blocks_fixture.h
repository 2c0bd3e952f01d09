// What the tests of the hit blocks and particle spawners share: the effect
// fixture seeded with a known state, a spawn trace, a replay of the
// program-wide engine from that seed to compute what a spawner must have
// drawn, the items a pass's manager holds, and the blocks' pictures mounted
// so that the trace names them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "effect/frame/effect_frame.h"
#include "effect/render/vertex_mgr.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "plib/xorshift.h"
#include "support/backend/picture_files.h"
#include "support/effect_harness.h"
#include "support/effect_spawn_trace.h"
#include "support/pak_mount.h"

namespace blocks_test {

struct replay_t {
  plovik::Xorshift::xorshift_t<128> engine;
  uint32_t w() { return engine.next(); }
  float r() { return static_cast<float>(w()) / 4294967296.0f; }
  // A fraction scaled as the spawners scale their angles.
  float turn() { return 6.2831855f * r(); }
};

class blocks_fixture_t : public effect_test::effect_fixture_t {
 protected:
  static constexpr uint32_t kSeed[4] = {0x0BADF00Du, 0x12345678u, 0x0FEDCBA9u, 0x00C0FFEEu};
  void SetUp() override {
    effect_fixture_t::SetUp();
    InstallFolderTables();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"ball_02", "ball_03", "shine_00", "hit1", "hit2", "circle_11", "circle_30", "wind_00",
                             "smoke_00"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "blocks.pak", files));
    reseed();
  }
  void TearDown() override {
    ClearEffects();
    UnmountPakArchives();
    CloseArchiveEvents();
    effect_fixture_t::TearDown();
  }
  static void reseed() { effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]); }
  static replay_t replay() { return replay_t{{kSeed[0], kSeed[1], kSeed[2], kSeed[3]}}; }
  // The items the manager of `pass` holds, in slot order.
  static std::vector<CBillboard*> held(int32_t pass) {
    std::vector<CBillboard*> items;
    if (CVertexMgr* m = vertex_mgr_table[pass])
      for (CBillboard* item : m->slots)
        if (item) items.push_back(item);
    return items;
  }

  // The short name of an item's picture ("ball_03").
  static std::string picture(const test_support::traced_item_t& item) {
    const std::string& t = item.texture;
    const size_t slash = t.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? t : t.substr(slash + 1);
    return base.substr(0, base.rfind(".png"));
  }

  test_support::effect_spawn_trace_t trace;
};

}  // namespace blocks_test
