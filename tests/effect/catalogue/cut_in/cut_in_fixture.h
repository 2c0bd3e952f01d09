// What the cut-in tests share: the catalogue fixture with the cut-in's
// pictures in an archive of the test's own, delayed sounds parked in the
// effect table as the game runs them, one of them (picture 7, variant
// "a") red on its left half and green on its right.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../status/status_fixture.h"
#include "effect/catalogue/cut_in/cut_in.h"
#include "effect/sound/sound_effect.h"
#include "framework/sound/play_sound_effect.h"

namespace cut_in_test {

constexpr uint32_t kLeftColour = 0xFFFF0000u, kRightColour = 0xFF00FF00u;

class cut_in_fixture_t : public status_test::catalogue_fixture_t {
 protected:
  void SetUp() override {
    catalogue_fixture_t::SetUp();
    InstallDelayedSounds();
    std::vector<uint32_t> halves(8 * 8);
    for (size_t i = 0; i < halves.size(); ++i) halves[i] = i % 8 < 4 ? kLeftColour : kRightColour;
    const std::vector<uint32_t> white(16, 0xFFFFFFFFu);
    std::vector<uint8_t> split, plain;
    ASSERT_TRUE(test_support::encode_png(halves.data(), 8, 8, &split));
    ASSERT_TRUE(test_support::encode_png(white.data(), 4, 4, &plain));
    std::vector<std::pair<std::string, std::string>> files = {
        {"bmp\\effect\\cutin07a.png", std::string(split.begin(), split.end())},
        {"bmp\\effect\\cut010.png", std::string(plain.begin(), plain.end())},
        {"bmp\\effect\\cutin.png", std::string(plain.begin(), plain.end())}};
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "cut_in.pak", files));
  }

  void TearDown() override {
    SetDelayedSoundHandler(nullptr);
    catalogue_fixture_t::TearDown();
  }

  // The one cut-in in the table, null when there is none or several.
  static efEffect::CCutIn* only_cut_in() {
    const auto found = in_table<efEffect::CCutIn>();
    return found.size() == 1 ? found[0] : nullptr;
  }
};

}  // namespace cut_in_test
