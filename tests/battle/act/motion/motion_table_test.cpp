// The motion table of the data folder: read once on the first lookup, found
// by motion and race with race 0 for any race, empty (and quiet) without the
// file, refused with one log line when damaged, and dropped by the game
// data's reset beside the tables registered before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/logic/orders/order_player.h"
#include "battle/presentation_link.h"
#include "data/game_state.h"
#include "motion_fixture.h"
#include "support/data_fixture.h"

// Declared at global scope on purpose: inside the test's namespace the same line would name a
// different function and fail to link.
void register_battle_act();

namespace motion_table_test {

using namespace motion_test;

// The motion table is cached for the whole process and read on the first lookup, so each test
// frees it before and after. Otherwise it could answer from the rows of another test's file.
class MotionTable : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    act::free_motion_table();
  }
  void TearDown() override {
    act::free_motion_table();
    DataTest::TearDown();
  }
  void serve(const motion_document_t& document) { serve_bytes(document.bytes()); }
  // The order matters up to the next lookup: the file is added, the folder mounted, and the cached
  // table dropped so that the lookup reads the new bytes.
  void serve_bytes(const std::vector<uint8_t>& bytes) {
    file("btMotion", std::string(bytes.begin(), bytes.end()));
    mount();
    act::free_motion_table();
  }
  // Gives "none" when no row is found, so a missing row shows up as a readable mismatch instead of
  // a null access.
  static std::string name_of(int32_t id, int32_t race) {
    const act::motion_t* row = act::find_motion(id, race);
    return row ? row->name.c_str() : "none";
  }
};

// A row of the exact race wins over the race 0 row of the same motion. The motion 0x23000002 has
// only an own-race row, so another race finds nothing.
TEST_F(MotionTable, LookupTakesTheRaceRowElseTheAnyRaceRow) {
  serve(motion_document_t()
            .row(0x23000001, 0, "ANY", {})
            .row(0x23000001, 0x01000601, "OWN", {})
            .row(0x23000002, 0x01000601, "ONLY_OWN", {}));
  EXPECT_EQ(name_of(0x23000001, 0x01000601), "OWN");
  EXPECT_EQ(name_of(0x23000001, 0x01000602), "ANY");
  EXPECT_EQ(name_of(0x23000002, 0x01000601), "ONLY_OWN");
  EXPECT_EQ(name_of(0x23000002, 0x01000602), "none") << "no any-race row to fall back on";
  EXPECT_EQ(name_of(0x23000003, 0), "none");
  EXPECT_EQ(act::motion_table().size(), 3u);
  EXPECT_EQ(count_lines("btMotion"), 0u);
}

TEST_F(MotionTable, MissingOrDamagedFileGivesAnEmptyTable) {
  mount();
  act::free_motion_table();
  EXPECT_TRUE(act::motion_table().empty());
  EXPECT_EQ(count_lines("btMotion"), 0u) << "a missing file is not an error";

  std::vector<uint8_t> bytes = motion_document_t().row(1, 0, "M", {{9}}).bytes();
  // Cutting the last three bytes leaves the document incomplete. The whole table is then refused,
  // so even the row that came before the cut is not found.
  bytes.resize(bytes.size() - 3);
  serve_bytes(bytes);
  // The lookup has to come before the count, because the file is read, and the damage logged, only
  // when the table is first asked for.
  EXPECT_EQ(act::find_motion(1, 0), nullptr);
  EXPECT_EQ(count_lines("damaged motion table"), 1u);

  // A malformed part costs only itself: the row stays in the table and the log line tells how many
  // parts were skipped.
  serve(motion_document_t().row(1, 0, "KEPT", {{9}}).scalar("2", 4));
  EXPECT_EQ(name_of(1, 0), "KEPT");
  EXPECT_EQ(count_lines("damaged motion table: 1 malformed part skipped"), 1u);
  act::find_motion(1, 0);
  EXPECT_EQ(count_lines("damaged motion table"), 1u) << "read once";
}

TEST_F(MotionTable, TheGameDataResetDropsItBesideTheEarlierTables) {
  // The hooks and the presentation table are shared by the process and registering changes them,
  // so both are copied here and put back at the end.
  const plovik::data::game_state_hooks_t saved = plovik::data::game_state_hooks();
  const plovik::battle::presentation_table_t saved_presentation = plovik::battle::presentation_table();
  // Static so that the lambda below needs no capture, and set to zero separately because its value
  // outlives one run of the test.
  static int earlier_calls;
  earlier_calls = 0;
  // Installed before registering, so that it stands for a table registered earlier. The reset must
  // still reach it, exactly once.
  plovik::data::game_state_hooks().free_cached_tables = [] { ++earlier_calls; };
  register_battle_act();
  register_battle_act();  // registering again adds no second link

  serve(motion_document_t().row(1, 0, "FIRST", {}));
  EXPECT_EQ(name_of(1, 0), "FIRST");
  // The lambda names the vector once, so that both iterators come from the same one; two calls to
  // bytes() would pair iterators of two temporaries.
  file("btMotion", [] {
    const std::vector<uint8_t> b = motion_document_t().row(1, 0, "SECOND", {}).bytes();
    return std::string(b.begin(), b.end());
  }());
  // Mounted directly and not through serve(), which would free the table itself and hide whether
  // the reset does it.
  mount();
  EXPECT_EQ(name_of(1, 0), "FIRST") << "kept until the reset";
  plovik::data::game_state_hooks().free_cached_tables();
  EXPECT_EQ(earlier_calls, 1);
  EXPECT_EQ(name_of(1, 0), "SECOND");
  plovik::data::game_state_hooks() = saved;
  plovik::battle::presentation_table() = saved_presentation;
  // The saved copies do not cover the order player, so it is cleared by hand.
  act::set_order_player(nullptr);
}

}  // namespace motion_table_test
