// The sample field of the game folder: its extension and environment files
// parse without an error line, and its materials become what the sample
// shows (water with waves and reflection, a see-through pillar, an alpha
// fence, a clip volume with its pocket, three lava frames).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "field/field_material.h"
#include "field_fixture.h"
#include "field_test_support.h"

namespace sample_field_test {

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string kFolder = std::string(OSTRAWEN_CONTENT_SOURCE_DIR) + "/mesh/map/";

TEST(SampleField, ItsKeywordFilesParseCleanly) {
  field_test::xfile_t materials;
  EXPECT_TRUE(materials.parse(read(kFolder + "sample.txt")));
  EXPECT_TRUE(materials.lines.empty()) << materials.lines.front();
  EXPECT_EQ(materials.entries.size(), 6u);

  field_test::field_t env;
  EXPECT_TRUE(env.parse(read(kFolder + "sample_env.txt")));
  EXPECT_TRUE(env.lines.empty()) << env.lines.front();
  const SFieldEnvironment& e = env.environment;
  EXPECT_GT(e.shadowmap1, 0.0f);
  EXPECT_NE(e.glare_count1, 0);
  EXPECT_NE(e.glare_count2, 0);
  EXPECT_EQ(e.sky, "sky.png");
  EXPECT_EQ(e.bg_image, "back.png");
  EXPECT_EQ(e.fog, 1);
  EXPECT_EQ(e.light_switch[0], 1);
}

class SampleFieldMap : public field_test::FieldFixture {};

TEST_F(SampleFieldMap, ItsMaterialsBecomeTheSamplesFieldMaterials) {
  CFieldMap* map = load_field(kFolder + "sample.x");
  ASSERT_NE(map->model, nullptr);
  const uint32_t features = FieldShared().features;
  for (uint32_t bit : {kMaterialWater, kMaterialWaterWaves, kMaterialReflect, kMaterialNormalMap,
                       kMaterialSeeThrough, kMaterialClip, kMaterialPocket})
    EXPECT_TRUE(features & bit) << std::hex << bit;
  EXPECT_NE(FieldShared().water_normal, D3DXVECTOR3(0, 0, 0));
  EXPECT_NEAR(FieldShared().water_point.y, 0.05f, 1e-6f);
  // Floor, Water, Block, Pillar, Fence, Clip, Pocket, Lava in order of use.
  EXPECT_EQ(entry(map, 3)->draw, FieldSeeThroughDraw);
  EXPECT_EQ(entry(map, 4)->pass, kBlendAlpha);
  EXPECT_EQ(entry(map, 5)->draw, FieldClipDraw);
  auto* lava = static_cast<SFieldMaterialExtend*>(entry(map, 7)->material_record.get());
  EXPECT_EQ(lava->animation_frames.size(), 3u);
}

}  // namespace sample_field_test
