// What the ice tests share: the catalogue fixture with the ice pictures
// mounted, the sounds played, the crystal models in the table, and a replay
// that starts from the engine's current state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../status/status_fixture.h"
#include "effect/meshes/mesh_effect.h"
#include "plib/xorshift.h"
#include "support/effect_pictures.h"

namespace ice_test {

constexpr float kTwoPi = 6.2831855f;

class ice_fixture_t : public status_test::catalogue_fixture_t {
 protected:
  void SetUp() override {
    catalogue_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "ice.pak",
        {"ice_00", "ice_01", "cross_00", "cross_01", "ball_02", "circle_01", "spark_ball"}));
  }

  // The engine as it stands now, drawing as the effects do.
  static smoke_test::replay_t replay_from_here() { return smoke_test::replay_t{plovik::Xorshift::global()}; }
  // The mesh effects in the table, in slot order.
  static std::vector<CEffectModel*> models() { return in_table<CEffectModel>(); }
  // The traced items that show `name`, in order.
  std::vector<test_support::traced_item_t> showing(const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == name) found.push_back(item);
    return found;
  }
  // How many traced items are of class `name` ("CTriangle").
  size_t of_class(const char* name) {
    size_t n = 0;
    for (const auto& item : trace.items()) n += item.class_name == name;
    return n;
  }
  // How many times `name` was played.
  size_t played(const char* name) const {
    size_t n = 0;
    for (const auto& play : sounds.plays()) n += play.name == name;
    return n;
  }

  effect_test::sound_recorder_t sounds;
};

}  // namespace ice_test
