// What the thunder and thunder-grid tests share: the catalogue fixture
// (spawn trace, seeded engine, the catalogue bound) with the pictures these
// effects name, the sounds played, and the bolts in the table.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../status/status_fixture.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "support/effect_pictures.h"

namespace thunder_test {

class thunder_fixture_t : public status_test::catalogue_fixture_t {
 protected:
  void SetUp() override {
    catalogue_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "thunder.pak", {"thunder_00", "thunder_04", "circle_02", "beam_00", "beam_02", "ball_02",
                                       "ball_03", "shine_00", "hit1", "hit2"}));
  }

  // The framework's falling volts in the table (not the running bolts).
  static std::vector<::CLightningVolt*> volts() { return in_table<::CLightningVolt>(); }
  static std::vector<CLightningRun*> runs() { return in_table<CLightningRun>(); }
  static std::vector<CThunderBall*> balls() { return in_table<CThunderBall>(); }
  // The traced items that show `name`, in order.
  std::vector<test_support::traced_item_t> showing(const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : trace.items())
      if (picture(item) == name) found.push_back(item);
    return found;
  }

  effect_test::sound_recorder_t sounds;
};

}  // namespace thunder_test
