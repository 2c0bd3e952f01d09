// What the status burst, dark magic and debris tests share: the whirling
// blow fixture (catalogue bindings, parked delayed sounds, lookups of the
// traced items) with the pictures these families name mounted too, and the
// parked sounds as (name, delay).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../whirling_blow/whirl_fixture.h"
#include "effect/sound/sound_effect.h"
#include "framework/sound/play_sound_effect.h"

namespace status_bursts_test {

class bursts_fixture_t : public whirl_test::whirl_fixture_t {
 protected:
  void SetUp() override {
    whirl_fixture_t::SetUp();
    const std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    std::vector<uint8_t> png;
    ASSERT_TRUE(test_support::encode_png(pixels.data(), 4, 4, &png));
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"s_spiderweb", "circle_17", "circle_02", "circle_30", "ball_02", "ball_05", "kyper0"})
      files.emplace_back(std::string("bmp\\effect\\") + name + ".png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "bursts.pak", files));
  }
  void TearDown() override {
    SetDelayedSoundHandler(nullptr);
    whirl_fixture_t::TearDown();
  }
  // The sounds waiting in the effect table, with their delays.
  std::vector<std::pair<std::string, double>> parked() {
    std::vector<std::pair<std::string, double>> found;
    for (const CSoundEffect* s : in_table<CSoundEffect>()) found.emplace_back(s->name, -s->elapsed);
    return found;
  }
};

}  // namespace status_bursts_test
