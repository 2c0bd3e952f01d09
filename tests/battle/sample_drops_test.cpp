// The game folder's drop table as the content compiler wrote it: what the
// sample cave's floors draw their traps, items and stoppers from names
// records of the sample's unit table, of the kinds each pass takes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/queries.h"
#include "data/tables.h"
#include "support/data_fixture.h"

namespace sample_drops_test {

namespace data = plovik::data;

class SampleDropsTest : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    for (const char* name : {"btDropped", "btUnit", "btDifficulty"}) {
      std::ifstream in(std::string(OSTRAWEN_GAME_FOLDER "/data/") + name + ".dat", std::ios::binary);
      ASSERT_TRUE(in) << "no " << name << ".dat in the game folder";
      file(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    mount();
    data::floor_context() = {};
  }
};

TEST_F(SampleDropsTest, TheCaveDrawsFromRecordsOfTheRightKinds) {
  for (const int32_t level : {1, 2}) {
    const data::weighted_list_t traps = data::weighted_traps(level);
    ASSERT_FALSE(traps.entries.empty()) << level;
    for (const data::weighted_entry_t& e : traps.entries) {
      const data::unit_record_t r = data::find_unit_record(e.id);
      ASSERT_TRUE(r) << std::hex << e.id;
      EXPECT_GE(r.type(), 3);
      EXPECT_LE(r.type(), 5);
    }
    std::set<int32_t> categories;
    for (const data::weighted_entry_t& e : data::take_weighted_list(level).entries) {
      const data::unit_record_t r = data::find_unit_record(e.id);
      ASSERT_TRUE(r) << std::hex << e.id;
      EXPECT_GE(r.type(), 6);
      EXPECT_LE(r.type(), 11);
      categories.insert(data::item_category(r));
    }
    // The cave's floors count swords, medicine and protectors.
    for (const int32_t category : {1, 6, 7}) EXPECT_TRUE(categories.contains(category)) << level << " " << category;
    const data::weighted_list_t stoppers = data::weighted_stoppers(level, 0);
    ASSERT_EQ(stoppers.entries.size(), 2u);
    for (const data::weighted_entry_t& e : stoppers.entries) {
      const data::unit_record_t r = data::find_unit_record(e.id);
      ASSERT_TRUE(r) << e.id;
      EXPECT_EQ(r.type(), 4) << e.id;
    }
    EXPECT_TRUE(data::fixed_traps(level).empty());
    EXPECT_TRUE(data::fixed_stoppers(level, 0).empty());
  }
  EXPECT_TRUE(data::fixed_items(1).empty());
  EXPECT_EQ(data::fixed_items(2), std::vector<int32_t>{0x02000003});
  EXPECT_TRUE(data::find_unit_record(0x02000003));
}

TEST_F(SampleDropsTest, OrdinaryFloorsKeepTheirOwnRecord) {
  const data::difficulty_record_t d = data::find_difficulty_record(1);
  const data::variant_offsets_t own = data::variant_offsets(data::floor_record_t(), d);
  EXPECT_EQ(own.first, 0);
  EXPECT_EQ(own.second, 0);
  EXPECT_GT(d.item_percent(), 0.0f);
  EXPECT_GT(d.item_percent2(), 0.0f);
}

}  // namespace sample_drops_test
