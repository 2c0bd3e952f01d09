// The sample cave floor of the game folder, as the content compiler made it,
// dressing a generated floor on the offscreen GL device: every cell of the
// floor, the border band and the water get a model, and each model file is
// read once however many cells use it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "rogue_presets.h"
#include "scene_fixture.h"
#include "stratum/source/map_fill.h"

namespace scene_test {
namespace {

class SampleFloorSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    open(160, 120, true);
    SetArchiveBaseFolder(nullptr);
    InstallFolderTables();
  }
};

TEST_F(SampleFloorSceneTest, TheSampleCaveDressesAGeneratedFloor) {
  const std::filesystem::path folder = OSTRAWEN_GAME_FOLDER "/mesh/map/cave";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << "no cave floor in the game folder";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    file("cave\\" + entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
  }
  mount();

  const stratum_test::preset_t& preset = stratum_test::kPresets[0];
  floor_ = std::make_unique<floor_art::floor_t>();
  ASSERT_TRUE(floor_->stratum.build(
      floor_->draw, floor_->advancers,
      plovik::stratum::rogue_fill(preset.param,
                                  {preset.seed[0], preset.seed[1], preset.seed[2], preset.seed[3]})));
  const size_t objects_before = D3DObjectList().size();
  EXPECT_TRUE(load_again("cave\\cave"));
  EXPECT_FLOAT_EQ(environment_.camera.distance, 85.0f);

  const int w = static_cast<int>(floor_->stratum.implementation()->width);
  const int h = static_cast<int>(floor_->stratum.implementation()->height);
  const size_t cells = static_cast<size_t>((w - 2) * (h - 2));
  const size_t band = static_cast<size_t>((w + 10) * 5 + (w + 10) * 2 + 6 * (h + 3) * 2);
  const size_t water = static_cast<size_t>(((w + 12 + 5) / 6) * ((h + 7 + 5) / 6));
  const std::vector<placed_t> got = placed();
  ASSERT_EQ(got.size(), cells + band + water);

  std::set<std::string> files;
  bool rooms = false, passages = false, walls = false;
  for (const placed_t& p : got) {
    files.insert(p.file);
    rooms = rooms || p.file.rfind("cave_05", 0) == 0;
    passages = passages || p.file.rfind("cave_bg", 0) == 0;
    walls = walls || p.file.rfind("cave_14", 0) == 0;
  }
  EXPECT_TRUE(rooms && passages && walls);
  // One X-file object per distinct file, shared by all its models, each with
  // its texture.
  EXPECT_EQ(D3DObjectList().size() - objects_before, files.size());
  for (const auto& m : models_) {
    const auto* model = static_cast<const CModel*>(m.get());
    ASSERT_NE(model->d3d_object, nullptr);
  }
  EXPECT_EQ(log_.count("D3DObject"), 0u);
  EXPECT_EQ(log_.count("floor scene"), 0u);
}

}  // namespace
}  // namespace scene_test
