// What the stroke-hit and companion tests share: the thunder tests' fixture
// (trace, seeded engine, catalogue bound, sounds, bolts in the table) with
// delayed sounds parked in the table, the pictures these hits name, and the
// camera looking along −x from (10, 0, 0) with up +y, so that the plane
// facing it is the y/z plane and its right is +z.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../thunder/thunder_fixture.h"
#include "effect/camera/effect_camera.h"
#include "effect/sound/sound_effect.h"
#include "framework/sound/play_sound_effect.h"

namespace slash_test {

class slash_fixture_t : public thunder_test::thunder_fixture_t {
 protected:
  void SetUp() override {
    thunder_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "slash.pak", {"spark_ball", "ice_01"}));
    InstallDelayedSounds();
    look(D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(0, 0, 0));
    effect_camera.Update();
  }
  void TearDown() override {
    SetDelayedSoundHandler(nullptr);
    thunder_fixture_t::TearDown();
  }

  // The delayed sounds parked in the table, as (name, delay) in slot order.
  static std::vector<std::pair<std::string, double>> parked() {
    std::vector<std::pair<std::string, double>> found;
    for (const CSoundEffect* s : in_table<CSoundEffect>()) found.emplace_back(s->name, -s->elapsed);
    return found;
  }
  // The start delays of the traced items showing `name`, in order.
  std::vector<double> delays_of(const char* name) {
    std::vector<double> found;
    for (const auto& item : showing(name)) found.push_back(item.start_delay);
    return found;
  }
};

}  // namespace slash_test
