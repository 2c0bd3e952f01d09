// What the factory hit tests share: the smoke tests' seeded fixture, trace
// and replay, with the catalogue bound, delayed sounds parked in the table,
// a sound recorder, requests by id and blank pictures on demand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "effect/base/effect_table.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/frame/effect_frame.h"
#include "effect/smoke/smoke_fixture.h"
#include "effect/sound/sound_effect.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "support/effect_pictures.h"

void register_effect_catalogue();

namespace hits_fixture {

using smoke_test::replay_t;

class hits_fixture_t : public smoke_test::smoke_fixture_t {
 protected:
  void SetUp() override {
    smoke_fixture_t::SetUp();
    InstallDelayedSounds();
    register_effect_catalogue();
  }
  void TearDown() override {
    ClearEffects();
    if (mounted_) {
      UnmountPakArchives();
      CloseArchiveEvents();
    }
    smoke_fixture_t::TearDown();
  }
  // Makes the named effect pictures loadable, so that the trace names them.
  void provide_pictures(std::initializer_list<const char*> names) {
    InstallFolderTables();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "hits.pak", names));
    mounted_ = true;
  }
  // A request at (1, 2, 3) of that size, every other field 0.
  static EffectRequest request(int32_t id, float size = 2.0f) {
    EffectRequest q;
    q.effect_id = id;
    q.position[0] = 1.0f;
    q.position[1] = 2.0f;
    q.position[2] = 3.0f;
    q.size = size;
    return q;
  }
  // What a request of an id makes: items handed over, draws taken and the
  // sounds played, in order.
  struct spawn_counts_t {
    int32_t id;
    size_t items;
    int64_t draws;
    std::vector<std::string> sounds;
  };
  void expect_counts(const spawn_counts_t& c, const EffectRequest& q) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(EffectIdLive(c.id));
    ClearEffects();
    trace.clear();
    sounds.clear();
    effect_test::draw_counter_t draws;
    EXPECT_EQ(CreateEffect(q), nullptr);
    EXPECT_EQ(draws.draws(), c.draws);
    EXPECT_EQ(trace.items().size(), c.items);
    EXPECT_EQ(sounds.names(), c.sounds);
  }
  // The effects of one class in the table.
  template <class Effect>
  static std::vector<Effect*> in_table() {
    return effect_test::effects_in_table<Effect>();
  }

  effect_bindings_scope_t bindings;
  effect_test::sound_recorder_t sounds;

 private:
  bool mounted_ = false;
};

}  // namespace hits_fixture
