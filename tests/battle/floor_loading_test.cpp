// Loading the floor in play: which source each floor type takes, what the
// battle records of it, what reaches the scene loader, and loading again on
// the same battle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "data/script_variables.h"
#include "scene/radar_double.h"
#include "support/battle_mode_fixture.h"
#include "stratum/grid/stratum.h"

namespace battle_test {
namespace {

using plovik::data::room_layout;

// What the scene loader was handed last.
struct scene_call_t {
  int calls = 0;
  std::string folder;
  int32_t mode = 0;
  bool flag = false;
  // Compared by address only, to show that the loader was handed the battle's own objects; the
  // test never reads through either pointer.
  const void* seeds = nullptr;
  const void* floor = nullptr;
  uint8_t field_flags = 0;  // written into the floor's field row by the loader
};
// Lives at namespace scope so that the captureless loader stub can write it and the tests can read
// it afterwards. It outlasts a single test, which is why SetUp clears it.
scene_call_t scene;

// Runs a floor load against a stubbed scene loader. A test normally calls tables(), makes a mode,
// calls select() and then load_stratum(), and reads the outcome from the mode and from scene. The
// raw and room loads are handed their values directly, so their tests skip tables() and select().
class FloorLoadingTest : public BattleModeTest {
 protected:
  void SetUp() override {
    BattleModeTest::SetUp();
    scene = {};
    plovik::stratum::scene_loader() = [](plovik::core::has_3d_t::view_t&, const auto&, auto&,
                                         const plovik::stratum::scene_request_t& request) {
      ++scene.calls;
      scene.folder = std::string(request.folder);
      scene.mode = request.mode;
      scene.flag = request.flag;
      scene.seeds = request.seeds;
      scene.floor = request.floor;
      // Written during the load, so the battle finds this byte in place when it derives the
      // layer's field mode after the loader returns, even though the loader reports failure.
      request.floor->implementation()->field[28] = scene.field_flags;
      return false;  // a floor without its scene still stands
    };
  }
  // Floors of serials 1 to 9, each of the type its test gives, and room 3
  // (every generated floor here takes its parameters).
  void tables() {
    // The third argument of floor_row has two readings, as the cases below show. On a generated
    // floor it is the rank: serial 7 gives rank 2. On a room with a stored size it is the width
    // and the fourth argument the depth: serial 4 gives 4 by 6 with rank 0. A fourth argument of 0
    // sends serials 3 and 5 to generation instead.
    file("btFloor",
         data_test::fld0({floor_row(1, 0, 0, 0, "map\\rest"), floor_row(2, 0, 0, 0, "map\\rescue"),
                          floor_row(3, 0, 3, 0, "map\\boss_gen"), floor_row(4, 0, 4, 6, "map\\boss"),
                          floor_row(5, 0x20, 6, 0, "map\\fixed0"), floor_row(6, 0x20, 6, 7, "map\\fixed"),
                          floor_row(7, 0, 2, 0, "map\\normal"), floor_row(8, 0, 3, 0, "map\\monster"),
                          full_folder_row(9)}));
    data_test::record_t room(room_layout{}, 3);
    const int32_t params[room_layout::kParams] = {4, 4, 1, 1, 2, 2, 3, 6, 8, 8, 12, 12, 5, 5};
    for (size_t n = 0; n < room_layout::kParams; ++n) room.set(room_layout::params, params[n], n);
    // The boss floor of serial 3 has no size of its own, so it reports this 7 by 8 rectangle.
    room.set(room_layout::rect_width, 7).set(room_layout::rect_height, 8);
    file("btRoom", data_test::fld1({room}, room_layout::size));
    // The rest floor's field row speeds hunger up.
    using plovik::data::field_layout;
    // The name differs in case from the folder of floor 1, yet the hunger test expects that floor
    // to find this row. That test leaves scene.field_flags at 0, so the 2 set here is what its
    // faster hunger rests on.
    data_test::record_t rest_field(field_layout{}, 0x2D000001);
    rest_field.set(field_layout::name, "MAP\\REST").set(field_layout::flags, 2u);
    file("btField", data_test::fld1({rest_field}, field_layout::size));
    mount();
  }
  // A folder of 16 bytes with no terminator, then more text past the field.
  static data_test::record_t full_folder_row(int32_t serial) {
    using L = plovik::data::floor_layout;
    // The text is 15 characters long, so the byte written at offset 35 becomes the sixteenth and
    // takes the place where a terminator would stand. The 0x7979 after it reads as "yy" in either
    // byte order, so a read running past the field would show up in the folder name.
    data_test::record_t r = floor_row(serial, 0, 0, 0, "map\\name_fills_");
    r.set(plovik::layout::field_t<uint8_t>{"last folder byte", 35}, 'x');
    r.set(L::weapon_min, 0x7979);
    return r;
  }
  // Chooses the floor for the next load through the script variables. The type goes in the upper
  // 16 bits of variable 6: type 3 is stored as 0x30001. The values are read at load time, so a
  // test may call this after make_mode() and again between two loads on the same battle.
  static void select(int32_t serial, int32_t type) {
    plovik::data::set_ivalue(6, type << 16 | 1);
    plovik::data::set_ivalue(7, serial);
    plovik::data::set_ivalue(18, 12);
  }
};

TEST_F(FloorLoadingTest, EachFloorTypeTakesItsSource) {
  tables();
  struct case_t {
    int32_t serial;
    int32_t type;
    int32_t source;  // 1 generated, 2 room
    int32_t rank;
    // 0, 0 stands for a generated floor that reports no size; the bordered grid check below is
    // skipped for it.
    int32_t width, depth;  // the room size reported
    const char* folder;
  };
  const case_t cases[] = {
      {1, 2, 2, 0, 5, 5, "map\\rest"},      // rest: configuration 70, 71 absent
      {2, 5, 2, 0, 9, 9, "map\\rescue"},    // rescue: 72, 73 absent
      {3, 3, 1, 3, 7, 8, "map\\boss_gen"},  // boss with 0 at +18: a rectangle of room 3
      {4, 3, 2, 0, 4, 6, "map\\boss"},      // boss with a size
      {5, 0, 1, 6, 0, 0, "map\\fixed0"},    // fixed size flag but 0 at +18: generated
      {6, 0, 2, 0, 6, 7, "map\\fixed"},     // fixed size
      {7, 0, 1, 2, 0, 0, "map\\normal"},    // normal
      {7, 9, 1, 2, 0, 0, "map\\normal"},    // an unknown type counts as normal
  };
  for (const case_t& c : cases) {
    std::shared_ptr<mode_t> mode = make_mode();
    select(c.serial, c.type);
    // SetUp runs once for the whole loop, so the count has to be cleared here for the check of one
    // call per load to hold.
    scene.calls = 0;
    ASSERT_TRUE(mode->load_stratum(true)) << c.serial;
    EXPECT_EQ(mode->floor->serial, c.serial);
    EXPECT_EQ(mode->floor->level, 12);
    EXPECT_EQ(mode->floor->floor_type(), c.type);
    EXPECT_EQ(mode->floor_record().serial(), c.serial);
    ASSERT_NE(mode->stratum_source, nullptr);
    EXPECT_EQ(mode->stratum_source->type, c.source) << c.serial;
    EXPECT_EQ(mode->stratum_source->ver, 2);
    EXPECT_EQ(mode->stratum_source->rank, c.rank) << c.serial;
    EXPECT_STREQ(mode->stratum_source->name.c_str(), c.folder);
    EXPECT_EQ(std::make_pair(mode->grid_width, mode->grid_depth), std::make_pair(c.width, c.depth))
        << c.serial;
    // Serial 3 has a size but is generated, so it skips this check and still goes through the grid
    // check below.
    if (c.source == 2) {
      EXPECT_EQ(std::make_pair(mode->stratum_source->x, mode->stratum_source->z),
                std::make_pair(static_cast<int16_t>(c.width), static_cast<int16_t>(c.depth)));
    }
    ASSERT_TRUE(mode->stratum->built());
    if (c.width > 0) {
      // A room has its border of walls: two cells around, three below.
      EXPECT_EQ(mode->stratum->implementation()->width, static_cast<uint32_t>(c.width + 4));
      EXPECT_EQ(mode->stratum->implementation()->height, static_cast<uint32_t>(c.depth + 5));
    }
    EXPECT_EQ(scene.calls, 1);
    EXPECT_EQ(scene.folder, c.folder);
    EXPECT_EQ(scene.mode, 2);
    EXPECT_TRUE(scene.flag);
    EXPECT_EQ(scene.seeds, &mode->seeds);
    EXPECT_EQ(scene.floor, mode->stratum.get());
  }
}

TEST_F(FloorLoadingTest, AMonsterFloorIsARectangleOfDrawnSize) {
  tables();
  std::shared_ptr<mode_t> mode = make_mode();
  select(8, 1);
  ASSERT_TRUE(mode->load_stratum(false));
  EXPECT_EQ(mode->stratum_source->type, 1);
  // The size is drawn, so only its bounds are checked, both ends included.
  EXPECT_GE(mode->grid_width, 10);
  EXPECT_LE(mode->grid_width, 20);
  EXPECT_GE(mode->grid_depth, 10);
  EXPECT_LE(mode->grid_depth, 20);
}

TEST_F(FloorLoadingTest, WithoutARecordNothingIsBuilt) {
  tables();
  std::shared_ptr<mode_t> mode = make_mode();
  // The tables hold serials 1 to 9, so 42 finds no record and the load stops before a source is
  // made or the scene loader is called.
  select(42, 2);
  EXPECT_FALSE(mode->load_stratum(false));
  EXPECT_FALSE(mode->floor_record());
  EXPECT_EQ(mode->stratum_source, nullptr);
  EXPECT_FALSE(mode->stratum->built());
  EXPECT_EQ(scene.calls, 0);
}

TEST_F(FloorLoadingTest, TheFolderIsReadWithinItsField) {
  tables();
  std::shared_ptr<mode_t> mode = make_mode();
  select(9, 2);
  ASSERT_TRUE(mode->load_stratum(false));
  // The final x shows that the last byte of the field is read, and the lack of "yy" after it that
  // reading stops there.
  EXPECT_EQ(scene.folder, "map\\name_fills_x");
  EXPECT_STREQ(mode->stratum_source->name.c_str(), "map\\name_fills_x");
}

TEST_F(FloorLoadingTest, LoadingAgainReplacesTheFloorAndEmptiesTheRaceTable) {
  tables();
  std::shared_ptr<mode_t> mode = make_mode();
  select(1, 2);
  // Has to be set before the load, because the stub copies it into the field row while loading.
  // Bit 0 set gives field mode 5 here; the 0x00 before the second load gives 1.
  scene.field_flags = 0x03;
  ASSERT_TRUE(mode->load_stratum(false));
  EXPECT_EQ(mode->layer->field_mode, 5) << "bit 0 of the field row's flags";
  // Kept for comparing addresses only. The next load replaces the implementation, so this pointer
  // must not be followed after it.
  const plovik::stratum::implement_t* first = mode->stratum->implementation();

  // This reference is held across the second load. The table is emptied in place rather than
  // replaced, which the address check further down confirms.
  plovik::battle::system_t::race_distributer_t& races = mode->enemy_races();
  races.entries = {{10.0, 1}, {20.0, 2}, {70.0, 3}};
  races.prepare();
  // The upper end is the total weight less one: 10 + 20 + 70 = 100 gives 99.
  ASSERT_EQ(races.high, 99.0);
  const uint64_t engine = races.draw_engine.state();

  select(4, 3);
  scene.field_flags = 0x00;
  ASSERT_TRUE(mode->load_stratum(false));
  EXPECT_TRUE(races.entries.empty());
  // An empty table has no weight, and a total of zero leaves the range as it was, so the 99 of the
  // previous entries remains while the hit chance drops to 0.
  EXPECT_EQ(races.high, 99.0) << "the range stays";
  EXPECT_EQ(races.hit_chance, 0.0);
  EXPECT_EQ(races.draw_engine.state(), engine);
  EXPECT_EQ(&mode->enemy_races(), &races);
  EXPECT_EQ(mode->stratum_source->type, 2);
  EXPECT_EQ(std::make_pair(mode->grid_width, mode->grid_depth), std::make_pair(4, 6));
  // The room is 4 wide, plus two wall cells on each side.
  EXPECT_EQ(mode->stratum->implementation()->width, 8u);
  EXPECT_NE(mode->stratum->implementation(), first);
  EXPECT_EQ(mode->layer->field_mode, 1);
  EXPECT_EQ(scene.calls, 2);
}

// The radar shows each loaded floor in the mode the player chose last; a
// setting never written (0) is the widget's to read as its default.
TEST_F(FloorLoadingTest, TheRadarShowsTheStoredMode) {
  // Overrides the radar alone; the rest of the screen keeps the default behaviour of interface_t.
  struct radar_screen_t : plovik::Interface::interface_t {
    plovik::Interface::radar_widget_t* radar() override { return &widget; }
    radar_double_t widget;
  };
  tables();
  std::shared_ptr<mode_t> mode = make_mode();
  auto* screen = new radar_screen_t();
  // The mode owns the screen from here on. The raw pointer stays usable for the checks because the
  // mode lives to the end of the test.
  mode->screen.reset(screen);
  select(1, 2);
  ASSERT_TRUE(mode->load_stratum(false));
  // Written between the two loads, so the widget's record of 0 and then 3 shows that the setting
  // is read afresh at each load.
  plovik::data::set_ivalue(plovik::data::kBattleSetting, 3);
  ASSERT_TRUE(mode->load_stratum(false));
  EXPECT_EQ(screen->widget.sets, (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(screen->widget.mode(), 3);
}

TEST_F(FloorLoadingTest, HungerRunsFasterOnlyOnANormalDungeonsFlaggedFloor) {
  tables();
  std::shared_ptr<mode_t> mode = make_mode();
  select(2, 5);
  ASSERT_TRUE(mode->load_stratum(false));
  EXPECT_FALSE(mode->accel_hungry) << "the rescue floor has no field row";
  select(1, 2);
  ASSERT_TRUE(mode->load_stratum(false));
  EXPECT_TRUE(mode->accel_hungry) << "the rest floor's field row";
  // Set directly on the floor in play, and expected to survive the reload: the same floor 1 that
  // just gave faster hunger now gives none.
  mode->floor->mode = 1;
  ASSERT_TRUE(mode->load_stratum(false));
  EXPECT_FALSE(mode->accel_hungry) << "a special dungeon";
  mode->floor->mode = 0;
  select(42, 2);
  EXPECT_FALSE(mode->load_stratum(false));
  EXPECT_FALSE(mode->accel_hungry) << "no record";
}

TEST_F(FloorLoadingTest, TheRawLoadIsAGeneratedFloorOfTheRank) {
  std::shared_ptr<mode_t> mode = make_mode();
  // Folder and rank are passed in, so neither the floor tables nor the script variables are
  // prepared here.
  ASSERT_TRUE(mode->load_raw_stratum(5, "map\\raw", true));
  EXPECT_EQ(mode->stratum_source->type, 1);
  EXPECT_EQ(mode->stratum_source->rank, 5);
  EXPECT_EQ(mode->grid_width, 0);
  EXPECT_EQ(scene.folder, "map\\raw");
}

TEST_F(FloorLoadingTest, ARoomThatCannotBeMadeFailsWithItsSizeRecorded) {
  std::shared_ptr<mode_t> mode = make_mode();
  // A width of 0 makes the room impossible. The source and the size of 0 by 4 are recorded before
  // the failure, and the scene loader is not reached.
  EXPECT_FALSE(mode->load_room(0, 4, "map\\x", 2, false));
  EXPECT_EQ(mode->stratum_source->type, 2);
  EXPECT_EQ(std::make_pair(mode->grid_width, mode->grid_depth), std::make_pair(0, 4));
  EXPECT_FALSE(mode->stratum->built());
  EXPECT_EQ(scene.calls, 0);
}

}  // namespace
}  // namespace battle_test
