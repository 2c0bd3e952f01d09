// What the tests of the hit blocks and particle spawners share: the smoke
// tests' seeded fixture, trace and replay, with the blocks' pictures mounted
// so that the trace names them, and the items a pass's manager holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effect/frame/effect_frame.h"
#include "effect/render/vertex_mgr.h"
#include "effect/smoke/smoke_fixture.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "support/effect_pictures.h"

namespace blocks_test {

using smoke_test::replay_t;

// A fraction scaled as the spawners scale their angles.
inline float turn(replay_t& e) { return 6.2831855f * e.r(); }

class blocks_fixture_t : public smoke_test::smoke_fixture_t {
 protected:
  void SetUp() override {
    smoke_fixture_t::SetUp();
    InstallFolderTables();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "blocks.pak",
        {"ball_02", "ball_03", "shine_00", "hit1", "hit2", "circle_11", "circle_30", "wind_00", "smoke_00"}));
  }
  void TearDown() override {
    ClearEffects();
    UnmountPakArchives();
    CloseArchiveEvents();
    smoke_fixture_t::TearDown();
  }
  // A fresh start for one case: no items, the engine at the seed.
  void fresh() {
    ClearEffects();
    trace.clear();
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
  }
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
};

}  // namespace blocks_test
