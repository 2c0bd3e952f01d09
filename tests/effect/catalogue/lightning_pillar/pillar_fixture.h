// What the lightning pillar and column tests share: the storm fixture with
// the beam, bolt and circle pictures mounted, the delayed sounds parked in
// the effect table, and the parked sounds as (name, delay).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../fire_storm/storm_fixture.h"
#include "effect/sound/sound_effect.h"
#include "framework/sound/play_sound_effect.h"

namespace pillar_test {

class pillar_fixture_t : public storm_test::storm_fixture_t {
 protected:
  void SetUp() override {
    storm_fixture_t::SetUp();
    InstallDelayedSounds();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"beam_00", "thunder_04", "circle_19"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "pillar.pak", files));
  }
  void TearDown() override {
    SetDelayedSoundHandler(nullptr);
    storm_fixture_t::TearDown();
  }
  std::vector<std::pair<std::string, double>> parked() {
    std::vector<std::pair<std::string, double>> found;
    for (const CSoundEffect* s : in_table<CSoundEffect>()) found.emplace_back(s->name, -s->elapsed);
    return found;
  }
};

}  // namespace pillar_test
