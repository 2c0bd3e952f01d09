// A recording device looking at the origin and a sprite file of figure
// motions served from an archive: "RUN" in five directions, "DIAG" with only
// the diagonals 1 and 3, "TRIO" with 0, 2 and 4, "SOLO" with 0 alone and the
// plain "STAND"; every animation is four frames of 0.1 s (TRIO_2 two), each
// frame drawing one cell of every blend kind 0 to 4.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "../../framework/graphics/app_fixture.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "framework/graphics/sprite/sprite_writer.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "support/pak_mount.h"

namespace puppet_holder_test {

using platform::d3d9::call_t;

// One animation of the figure: four frames of 100 ms.
constexpr double kPass = 0.4;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

inline sprite_file_desc_t figure_desc() {
  sprite_file_desc_t desc;
  desc.magic = "SPX4";
  for (int kind = 0; kind < 5; ++kind) desc.textures.push_back({"k" + std::to_string(kind) + ".bmp", kind});
  for (uint16_t frame = 1; frame <= 4; ++frame)
    for (uint16_t kind = 0; kind < 5; ++kind) desc.cells.push_back({kind, frame, 0, 0, 8, 8, -4, -8});
  const char* names[] = {"RUN_0",  "RUN_1",  "RUN_2",  "RUN_3",  "RUN_4", "DIAG_1",
                         "DIAG_3", "TRIO_0", "TRIO_4", "SOLO_0", "STAND"};
  for (const char* name : names) desc.animations.push_back({name, "s100,p1-4"});
  // Half a pass, to tell which variant a length was taken from.
  desc.animations.push_back({"TRIO_2", "s100,p1-2"});
  // The two-digit form of the suffix.
  desc.animations.push_back({"LONG_00", "s100,p1-4"});
  desc.animations.push_back({"LONG_04", "s100,p1-4"});
  return desc;
}

// The camera 10 units in front of the origin, looking at it.
inline void look_at_origin() {
  D3D_SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f});
  D3D_SetLookAt(D3DXVECTOR3(0.0f, 0.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  D3D_SetPerspective(D3DX_PI / 4, 1280.0f / 720.0f, 1.0f, 100.0f);
  D3D_UpdateViewMatrices();
}

class holder_fixture_t : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    SetArchiveBaseFolder(nullptr);
    open(1280, 720);
    look_at_origin();
    std::vector<std::pair<std::string, std::string>> files;
    const auto bytes = WriteSpriteFile(figure_desc());
    files.emplace_back("sprite\\unit\\figure.spr", std::string(bytes.begin(), bytes.end()));
    for (int kind = 0; kind < 5; ++kind)
      files.emplace_back("sprite\\unit\\k" + std::to_string(kind) + ".bmp",
                         d3dapp_test::bmp32(8, 8, d3dapp_test::solid(8, 8, 0xFF00FF00)));
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "figures.pak", files));
  }
  void TearDown() override {
    UnmountPakArchives();
    EXPECT_TRUE(SpriteDefinitionList().empty());
    d3dapp_test::app_fixture_t::TearDown();
  }
  std::vector<platform::d3d9::recorded_call_t> calls(call_t kind) {
    std::vector<platform::d3d9::recorded_call_t> out;
    for (const auto& c : platform::d3d9::recorded_calls(device_))
      if (c.call == kind) out.push_back(c);
    return out;
  }
  DWORD render_state(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK);
    return value;
  }
};

}  // namespace puppet_holder_test
