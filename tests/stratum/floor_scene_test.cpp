// The floor scene loader over hand-drawn floors: which file every cell gets
// and where, the border band and the water, the variants, the environment,
// folders with files missing or broken, and the same floor from the same
// random state.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "support/data_fixture.h"
#include "core/layer3d/layer3d.h"
#include "data/records.h"
#include "field/field_wiring.h"
#include "scene_fixture.h"
#include "stratum/scene/floor_path.h"

namespace scene_test {
namespace {

// A 3 x 3 room in the middle of a 7 x 7 floor: the cells around it are walls
// of every corner and side kind.
const std::vector<std::string_view> kRoom3 = {
    "#######", "#######", "##111##", "##111##", "##111##", "#######", "#######",
};
// Two rooms joined by a passage that bends: N-S piece, bend, E-W piece.
const std::vector<std::string_view> kPassage = {
    "#######", "#11####", "#11####", "##.####", "##...2#", "#####2#", "#######",
};
// The border band of a 7 x 7 floor: 17 x 5 + 17 x 2 + 6 x 10 + 6 x 10 cells.
constexpr size_t kBorder7 = 85 + 34 + 60 + 60;

TEST_F(SceneTest, EveryInnerCellGetsTheTileOfItsShapeThenTheBorder) {
  full_folder("cave\\cave", false);
  mount();
  ASSERT_TRUE(load(kRoom3, "cave\\cave"));
  const std::vector<placed_t> got = placed();
  ASSERT_EQ(got.size(), 25 + kBorder7);
  const char* expected[25] = {"01", "02", "02", "02", "03",  //
                              "04", "05", "05", "05", "06",  //
                              "04", "05", "05", "05", "06",  //
                              "04", "05", "05", "05", "06",  //
                              "07", "08", "08", "08", "09"};
  for (int i = 0; i < 25; ++i) {
    const int x = 1 + i % 5, y = 1 + i / 5;
    EXPECT_EQ(got[static_cast<size_t>(i)].file, std::string("cave_") + expected[i] + "a.x") << x << "," << y;
    // Cell (x, y) of a 7 x 7 floor: world x = (x - 3.5) * 5, z = (2.5 - y) * 5.
    EXPECT_EQ(got[static_cast<size_t>(i)].at, D3DXVECTOR3((x - 3.5f) * 5, -0.05f, (2.5f - y) * 5))
        << x << "," << y;
  }
  for (size_t i = 25; i < got.size(); ++i) EXPECT_EQ(got[i].file, "cave_14a.x") << i;
  // The band starts at (-5, -4) and its last rectangle ends at (11, 6).
  EXPECT_EQ(got[25].at, D3DXVECTOR3(-8.5f * 5, -0.05f, 6.5f * 5));
  EXPECT_EQ(got.back().at, D3DXVECTOR3(7.5f * 5, -0.05f, -3.5f * 5));
  // Where rectangles overlap a cell gets a tile from each: the corner (0, 0)
  // lies in the first and third.
  EXPECT_EQ(file_at(0, 0), "cave_14a.x+cave_14a.x");
  EXPECT_EQ(file_at(6, 6), "cave_14a.x+cave_14a.x");
  EXPECT_EQ(file_at(3, 0), "cave_14a.x");
}

TEST_F(SceneTest, PassageCellsGetPiecesAndABrokenPieceFallsBackToTheCrossing) {
  full_folder("cave\\cave", true);
  mount();
  EXPECT_TRUE(load(kPassage, "cave\\cave"));
  EXPECT_EQ(file_at(2, 3), "cave_bg02b.x");  // room above, passage below
  EXPECT_EQ(file_at(2, 4), "cave_bg03c.x");  // open N and E
  EXPECT_EQ(file_at(3, 4), "cave_bg01a.x");  // passages E and W
  EXPECT_EQ(file_at(4, 4), "cave_bg01c.x");  // room E, passage W
  EXPECT_EQ(file_at(1, 3), "cave_08a.x");    // the room N, the passage mouth NE
  EXPECT_EQ(file_at(3, 3), "cave_14a.x");    // beside the passage, no mouth

  tiles("cave\\cave", {"bg03c"}, kBrokenX);
  mount();
  EXPECT_FALSE(load_again("cave\\cave"));
  EXPECT_EQ(file_at(2, 4), "cave_bg05a.x");
  EXPECT_EQ(file_at(2, 3), "cave_bg02b.x");
}

TEST_F(SceneTest, WithoutStraightPiecesEveryPassageIsTheCrossingAndWallsStillSeePassages) {
  full_folder("cave\\cave", false);
  tiles("cave\\cave", {"bg05a", "bg02b"});
  mount();
  EXPECT_TRUE(load(kPassage, "cave\\cave"));
  for (int x : {2, 3, 4}) EXPECT_EQ(file_at(x, 4), "cave_bg05a.x") << x;
  EXPECT_EQ(file_at(2, 3), "cave_bg05a.x");
  // Open W (passage) and S (room) beside the passage: the passage rules give
  // solid wall where the plain rules would give 11.
  EXPECT_EQ(file_at(5, 3), "cave_14a.x");
}

TEST_F(SceneTest, AKindWithoutFilesBecomesSolidWallAndWithoutSolidWallTheCellStaysEmpty) {
  tiles("cave\\cave", {"05a", "14a"});
  file("cave\\cave_env.txt", kEnvironment);
  mount();
  EXPECT_TRUE(load(kRoom3, "cave\\cave"));
  EXPECT_EQ(file_at(1, 1), "cave_14a.x");
  EXPECT_EQ(file_at(3, 3), "cave_05a.x");

  tiles("other\\other", {"05a"});
  file("other\\other_env.txt", kEnvironment);
  mount();
  EXPECT_FALSE(load_again("other\\other"));
  // Only the nine room cells; no border without solid wall. The missing
  // solid wall is told once.
  ASSERT_EQ(placed().size(), 9u);
  EXPECT_EQ(log_.count("no solid wall tile"), 1u);
  EXPECT_EQ(file_at(1, 1), "");
}

TEST_F(SceneTest, VariantsEndAtTheFirstMissingLetter) {
  full_folder("cave\\cave", false);
  tiles("cave\\cave", {"05b", "05d"});
  mount();
  const std::vector<std::string_view> room = {"#######", "#11111#", "#11111#", "#11111#",
                                              "#11111#", "#11111#", "#######"};
  for (int32_t mode : {0, 1, 2}) {
    ASSERT_TRUE(load(room, "cave\\cave", mode));
    std::set<std::string> used;
    for (int y = 1; y <= 5; ++y)
      for (int x = 1; x <= 5; ++x) used.insert(file_at(x, y));
    EXPECT_EQ(used, (std::set<std::string>{"cave_05a.x", "cave_05b.x"})) << "mode " << mode;
  }
}

TEST_F(SceneTest, TheSameRandomStateGivesTheSameFloor) {
  full_folder("cave\\cave", true);
  tiles("cave\\cave", {"05b", "05c", "14b", "02b", "08b"});
  mount();
  const auto files = [this] {
    std::vector<std::string> out;
    for (const placed_t& p : placed()) out.push_back(p.file);
    return out;
  };
  for (int32_t mode : {0, 1, 2}) {
    ASSERT_TRUE(load(kPassage, "cave\\cave", mode, {0x51ED270Bu, 0x9E3779B9u, 0x6A09E667u, 0xBB67AE85u}));
    const std::vector<std::string> first = files();
    ASSERT_TRUE(load_again("cave\\cave", mode, {0x51ED270Bu, 0x9E3779B9u, 0x6A09E667u, 0xBB67AE85u}));
    EXPECT_EQ(files(), first) << "mode " << mode;
    ASSERT_TRUE(load_again("cave\\cave", mode, {0x3C6EF372u, 0x9E3779B9u, 0x6A09E667u, 0xBB67AE85u}));
    EXPECT_NE(files(), first) << "mode " << mode;
  }
}

TEST_F(SceneTest, WaterLiesEverySixCellsUnderTheFloorAndTheBand) {
  full_folder("cave\\cave", false);
  tiles("cave\\cave", {"water01a"});
  mount();
  ASSERT_TRUE(load(kRoom3, "cave\\cave"));
  const std::vector<placed_t> got = placed();
  // Width 7: ceil(19 / 6) = 4 columns; height 7: ceil(14 / 6) = 3 rows.
  ASSERT_EQ(got.size(), 25 + kBorder7 + 12);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) {
      const placed_t& p = got[25 + kBorder7 + static_cast<size_t>(4 * j + i)];
      EXPECT_EQ(p.file, "cave_water01a.x");
      EXPECT_EQ(p.at, D3DXVECTOR3((6.0f * i - 9.5f) * 5, 0.0f, (6.0f * j - 6.0f) * -5)) << i << "," << j;
    }

  // A water tile that does not load is left out and fails nothing.
  tiles("cave\\cave", {"water01a"}, kBrokenX);
  mount();
  EXPECT_TRUE(load_again("cave\\cave"));
  EXPECT_EQ(placed().size(), 25 + kBorder7);
}

TEST_F(SceneTest, TheEnvironmentFileSetsTheCameraAndWithoutItTheDefaultsStandAndTheLoadFails) {
  full_folder("cave\\cave", false);
  mount();
  ASSERT_TRUE(load(kRoom3, "cave\\cave"));
  EXPECT_FLOAT_EQ(environment_.camera.pitch, 60.0f * 3.14159265f / 180.0f);
  EXPECT_FLOAT_EQ(environment_.camera.distance, 90.0f);

  tiles("bare\\bare", {"05a", "14a"});
  mount();
  EXPECT_FALSE(load_again("bare\\bare"));
  EXPECT_FLOAT_EQ(environment_.camera.pitch, 0.87266463f);
  EXPECT_FLOAT_EQ(environment_.camera.distance, 70.0f);
  EXPECT_FLOAT_EQ(environment_.perspective.fov, 0.43633232f);
  EXPECT_EQ(environment_.camera.x, SFieldEnvironment().camera.x);
  // Everything else is still placed.
  EXPECT_EQ(placed().size(), 25 + kBorder7);
}

TEST_F(SceneTest, AFolderWithoutTilesPlacesNothingAndAnswersForItsEnvironment) {
  file("empty\\empty_env.txt", kEnvironment);
  tiles("empty\\empty", {"bg05a", "bg01a", "water01a"});
  mount();
  EXPECT_TRUE(load(kRoom3, "empty\\empty"));
  EXPECT_TRUE(placed().empty());
  EXPECT_FALSE(load_again("nothing\\nothing"));
  EXPECT_TRUE(placed().empty());
  // Kind 0 counts as a tile but is never placed: no cell finds one, and
  // only the water is laid.
  tiles("empty\\empty", {"00a"});
  mount();
  EXPECT_FALSE(load_again("empty\\empty"));
  EXPECT_EQ(placed().size(), 12u);
  for (const placed_t& p : placed()) EXPECT_EQ(p.file, "empty_water01a.x");
}

TEST_F(SceneTest, APathWithoutBackslashIsFolderAndName) {
  full_folder("cave\\cave", false);
  mount();
  EXPECT_TRUE(load(kRoom3, "cave"));
  EXPECT_EQ(placed().size(), 25 + kBorder7);
  EXPECT_EQ(file_at(3, 3), "cave_05a.x");
}

// The floor keeps its row of the field table: found by the floor path in
// upper case, its NaN value the default row's; a row marked unmatched and a
// path without a row give the default row.
TEST_F(SceneTest, TheFloorKeepsItsFieldRow) {
  using plovik::data::field_layout;
  const auto row = [](std::string_view name, double value, int32_t id, uint32_t flags) {
    data_test::record_t r(field_layout{}, id);
    r.set(field_layout::name, name);
    r.set(field_layout::value, value);
    r.set(field_layout::flags, flags);
    return r;
  };
  const double nan = std::nan("");
  table("btField", data_test::fld1({row("CAVE\\CAVE", nan, 0x2D000011, 1), row("", 1.5, 0x2D000001, 8),
                                    row("CAVE\\HIDDEN", 9.0, plovik::stratum::kUnmatchedFieldId, 2),
                                    row("CAVE\\LIT", 4.0, 0x2D000012, 0)},
                                   field_layout::size));
  full_folder("cave\\cave", false);
  mount();
  struct case_t {
    const char* path;
    int32_t id;
    double value;
    uint32_t flags;
  };
  const case_t cases[] = {
      {"cave\\cave", 0x2D000011, 1.5, 1},
      {"Cave\\Lit", 0x2D000012, 4.0, 0},
      {"cave\\hidden", 0x2D000001, 1.5, 8},
      {"elsewhere\\else", 0x2D000001, 1.5, 8},
  };
  for (const case_t& c : cases) {
    load(kRoom3, c.path);
    const plovik::data::field_record_t got(floor_->stratum.implementation()->field.data());
    EXPECT_EQ(got.id(), c.id) << c.path;
    EXPECT_EQ(got.value(), c.value) << c.path;
    EXPECT_EQ(got.flags(), c.flags) << c.path;
  }
}

TEST(FloorPathTest, TheLastBackslashSplitsFolderAndName) {
  struct case_t {
    std::string path, folder, name;
  };
  const case_t cases[] = {
      {"cave\\cave", "cave", "cave"},
      {"cave", "cave", "cave"},
      {"a\\b\\c", "a\\b", "c"},
      {"a\\\\\\b", "a", "b"},
      {"a\\", "a", ""},
      // 0x95 0x5C is one character: its second byte separates nothing.
      {"\x95\x5C\\cave", "\x95\x5C", "cave"},
      {"\x95\x5C", "\x95\x5C", "\x95\x5C"},
  };
  for (const case_t& c : cases) {
    const plovik::stratum::floor_path_t got = plovik::stratum::split_floor_path(c.path);
    EXPECT_EQ(got.folder, c.folder) << c.path;
    EXPECT_EQ(got.name, c.name) << c.path;
  }
}

TEST_F(SceneTest, AStratumWithoutAFloorLoadsNoScene) {
  full_folder("cave\\cave", false);
  mount();
  floor_ = std::make_unique<floor_art::floor_t>();
  EXPECT_FALSE(load_again("cave\\cave"));
  EXPECT_TRUE(placed().empty());
}

// The loader as the battle hands it to the 3-D layer: the layer's field map
// gets the models and its view the environment.
TEST_F(SceneTest, TheLayersLoadFieldRunsTheSceneLoader) {
  full_folder("cave\\cave", false);
  mount();
  floor_ = std::make_unique<floor_art::floor_t>();
  ASSERT_TRUE(floor_->build(kRoom3));
  auto& make_field = plovik::core::layer3d::services().make_field;
  const auto saved = make_field;
  make_field = [] { return std::make_shared<field_adapter_t>(); };
  {
    auto layer = std::make_shared<plovik::core::has_3d_t::implement_t>();
    EXPECT_TRUE(layer->load_field(
        plovik::stratum::make_scene_loader(floor_->stratum, kSeeds, 2, "cave\\cave", false)));
    EXPECT_EQ(layer->models().size(), 25 + kBorder7);
    EXPECT_FLOAT_EQ(layer->view->field.camera.distance, 90.0f);
    EXPECT_NE(dynamic_cast<field_adapter_t*>(layer->field.get()), nullptr);
  }
  make_field = saved;
}

}  // namespace
}  // namespace scene_test
