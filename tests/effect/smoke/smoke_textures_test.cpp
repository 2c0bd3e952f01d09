// The texture lists: each effect keeps its pictures loaded while it lives
// and its items show the pictures they name, the streaks choosing one of two
// by a drawn bit.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "effect/smoke/concentrate.h"
#include "effect/smoke/explode.h"
#include "effect/smoke/smoke.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "smoke_fixture.h"
#include "support/effect_pictures.h"

namespace smoke_textures_test {

class SmokeTextures : public smoke_test::smoke_fixture_t {
 protected:
  void SetUp() override {
    smoke_fixture_t::SetUp();
    InstallFolderTables();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "smoke.pak",
                                                    {"ball_03", "ball_05", "smoke", "smoke_00", "explo_00"}));
  }
  void TearDown() override {
    ClearEffects();
    UnmountPakArchives();
    CloseArchiveEvents();
    smoke_fixture_t::TearDown();
  }
  // The short names of the items' pictures.
  std::set<std::string> shown() {
    std::set<std::string> names;
    for (const auto& item : trace.items())
      for (const char* name : {"ball_03", "ball_05", "smoke_00", "explo_00", "smoke"})
        if (item.texture.find(name) != std::string::npos) {
          names.insert(name);
          break;
        }
    return names;
  }
};

TEST_F(SmokeTextures, EachEffectHoldsItsPicturesAndItsItemsShowThem) {
  auto* streaks = new efEffect::CConcentrate(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFFu, 5, 5.0, 0.01, 1.0f, 1.0f);
  auto* ring = new efEffect::CSmoke(D3DXVECTOR3(0, 0, 0), 1.0f, 1.0f, 0xFFFFFFFFu, nullptr, 0.1, 0.0f);
  auto* ball = new efEffect::CSmokeBall(D3DXVECTOR3(0, 0, 0), 1.0);
  auto* flames = new efEffect::CExplode(D3DXVECTOR3(0, 0, 0), 2.0f, 1, 0xFFFFFFFFu, 1, 0, 1.0, 1.0f, 0.0f);
  EXPECT_EQ(streaks->assets.textures.size(), 2u);
  EXPECT_EQ(ring->assets.textures.size(), 1u);
  EXPECT_EQ(ball->assets.textures.size(), 1u);
  EXPECT_EQ(flames->assets.textures.size(), 1u);
  frames.step(0.0);
  frames.step(0.2);  // twenty streaks: both pictures all but surely drawn
  EXPECT_EQ(shown(), (std::set<std::string>{"ball_03", "ball_05", "smoke", "smoke_00", "explo_00"}));
}

}  // namespace smoke_textures_test
