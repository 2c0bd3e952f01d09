// The sample's enemies and its boss as the game folder's compiled tables make
// them: their size, their level, their growth and their names.
#include <gtest/gtest.h>

#include <string>

#include "enemy_fixture.h"
#include "plib/string_cast.h"

namespace sample_enemies_test {

using namespace enemy_fixture;

constexpr int32_t kKobold = 0x201, kBoar = 0x202, kCaveLord = 0x203;

class SampleEnemiesTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    files_from(OSTRAWEN_GAME_FOLDER "/data");
    mount();
    data::reset_all_tables();
    plovik::battle::reset_config();
  }
};

TEST_F(SampleEnemiesTest, TheSampleEnemiesStandOnTheirCellsAtTheirLevels) {
  struct case_t {
    int32_t race;
    uint32_t type;
    int32_t size;
    const wchar_t* name;
  };
  const case_t cases[] = {
      {kKobold, kOrdinary, 1, L"コボルト"},
      {kBoar, kOrdinary, 2, L"大イノシシ"},
      {kCaveLord, kBoss, 2, L"洞窟の主"},
  };
  for (const case_t& c : cases) {
    const data::unit_record_t record = data::find_unit_record(c.race);
    ASSERT_TRUE(record) << c.race;
    const int32_t level = record.default_level();
    EXPECT_GT(level, 1) << c.race;
    const auto e = make_enemy(c.race, c.type, level);
    EXPECT_EQ(e->size, c.size) << c.race;
    EXPECT_EQ(e->area().x1 - e->area().x0, c.size) << c.race;
    EXPECT_EQ(e->level(), level) << c.race;
    // The growth curve lifts the stats above the record's base ones.
    EXPECT_GT(e->hp(), record.base(0)) << c.race;
    EXPECT_EQ(e->hp(), e->max_hp()) << c.race;
    EXPECT_FALSE(e->in_pinch()) << c.race;
    EXPECT_EQ(e->name().to_std_string(), to_string_t(c.name).to_std_string()) << c.race;
    EXPECT_GT(make_enemy(c.race, c.type, level + 5)->hp(), e->hp()) << c.race;
  }
}

}  // namespace sample_enemies_test
