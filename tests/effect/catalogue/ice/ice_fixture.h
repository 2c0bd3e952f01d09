// What the ice tests share: the fire tests' fixture (catalogue, seeded
// engine, trace, sounds, models in the table) with the ice pictures mounted,
// counts of played sounds and traced classes, and a replay that starts from
// the engine's current state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "plib/xorshift.h"
#include "support/effect_pictures.h"

namespace ice_test {

constexpr float kTwoPi = 6.2831855f;

class ice_fixture_t : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "ice.pak", {"ice_00", "ice_01", "cross_00", "cross_01", "circle_01", "spark_ball"}));
  }

  // The engine as it stands now, drawing as the effects do.
  static smoke_test::replay_t replay_from_here() { return smoke_test::replay_t{plovik::Xorshift::global()}; }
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
};

}  // namespace ice_test
