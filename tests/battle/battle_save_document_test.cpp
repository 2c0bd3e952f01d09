// The saved battle inside the game-data document: written as "battle" only
// while a battle runs, kept aside by a load, and rebuilt by "BTL_RestoreData",
// which releases a battle it cannot rebuild and uses the bytes up either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_services.h"
#include "battle/floor_operations.h"
#include "battle/mode/battle_lifetime.h"
#include "support/battle_mode_fixture.h"
#include "data/game_document.h"
#include "data/game_state.h"
#include "plib/pdl.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

// Takes a battle through its program-wide entry points: initialize() makes the running mode,
// game_data_bytes() writes it into the game data, read_game_data() sets its block aside in
// battle_bytes(), and restore_data() turns that block into a new mode. The holder, the services,
// the hooks and the bytes are shared by all tests, so the fixture registers the battle before each
// test and clears them after it. A mode reference from running_floor() is good only until the
// battle is released or replaced.
void register_battle();

namespace battle_save_document_test {

namespace battle = plovik::battle;
namespace data = plovik::data;

// Gives the bytes under "battle", or an empty vector when the document has no such key. They are
// copied, so the result does not depend on the decoded document.
std::vector<uint8_t> battle_block(const std::vector<uint8_t>& game_data) {
  const pdlValue root = pdl_decode_range(game_data, false);
  const pdlValue* block = root.find("battle");
  if (!block) return {};
  const pdl_binary_t bytes = pdl_get_binary(*block);
  EXPECT_TRUE(bytes.ok);
  return std::vector<uint8_t>(bytes.begin, bytes.end);
}

class BattleSaveDocumentTest : public battle_test::BattleModeTest {
 protected:
  void SetUp() override {
    BattleModeTest::SetUp();
    register_battle();
    // No scene is loaded; load_room() still succeeds, as running_floor() expects.
    plovik::stratum::scene_loader() = [](auto&, const auto&, auto&, const plovik::stratum::scene_request_t&) {
      return false;
    };
  }
  void TearDown() override {
    // The battle goes first, while its services and the game-state hooks are still installed.
    battle::release();
    battle::install_services(nullptr);
    data::game_state_hooks().battle_floor_running = nullptr;
    data::game_state_hooks().store_battle = nullptr;
    data::battle_bytes().clear();
    BattleModeTest::TearDown();
  }
  // A running battle on a 7 x 5 room, part of it explored, at turn 12.
  static battle::system_t::implement_t& running_floor() {
    EXPECT_TRUE(battle::initialize(false, false));
    battle::system_t::implement_t* mode = battle::current_mode();
    EXPECT_NE(mode, nullptr);
    EXPECT_TRUE(mode->load_room(7, 5, plovik::string_t("map\\doc"), 2, true));
    // A fresh mode starts at turn 1 and step 1, so 12 and 30 can only come back through the saved
    // block.
    mode->turn = 12;
    mode->step_no = 30;
    mode->stratum->mark_visited({4, 4}, 1);
    return *mode;
  }
};

TEST_F(BattleSaveDocumentTest, TheGameDataCarriesTheRunningBattleAndALoadRebuildsIt) {
  EXPECT_TRUE(battle_block(data::game_data_bytes()).empty()) << "no battle, no \"battle\"";

  battle::system_t::implement_t& mode = running_floor();
  const std::vector<uint8_t> game_data = data::game_data_bytes();
  const std::vector<uint8_t> saved = battle_block(game_data);
  ASSERT_FALSE(saved.empty());
  pdlWriter own(pdlWriter::object_root);
  mode.store(own);
  EXPECT_EQ(saved, own.finish()) << "the block is the battle's own document";
  // The "result" section and the battle's "result" are the same bytes.
  const pdlValue battle_root = pdl_decode_range(saved, false);
  const pdl_binary_t battle_result = pdl_get_binary(*battle_root.find("result"));
  const pdl_binary_t game_result = pdl_get_binary(*pdl_decode_range(game_data, false).find("result"));
  EXPECT_EQ(std::vector<uint8_t>(battle_result.begin, battle_result.end),
            std::vector<uint8_t>(game_result.begin, game_result.end));

  // With the first battle gone, the mode found after restore_data() must be a rebuilt one. `mode`
  // dangles from here on.
  battle::release();
  ASSERT_TRUE(data::read_game_data(game_data));
  EXPECT_EQ(data::battle_bytes(), saved) << "the load keeps the block for BTL_RestoreData";

  ASSERT_TRUE(battle::restore_data());
  EXPECT_TRUE(data::battle_bytes().empty()) << "the bytes are used up";
  battle::system_t::implement_t* back = battle::current_mode();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->turn, 12);
  EXPECT_EQ(back->step_no, 30u);
  EXPECT_EQ(back->grid_width, 7);
  EXPECT_NE(back->stratum->cell(plovik::stratum::cell_index({4, 4})).seen, 0);
  EXPECT_EQ(battle_block(data::game_data_bytes()), saved) << "saved again, the same battle";
}

TEST_F(BattleSaveDocumentTest, ABattleThatCannotBeRebuiltIsReleased) {
  struct case_t {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Only the first case finds this battle running, and its failure releases it; the later cases
  // start without one and must leave the holder empty.
  running_floor();
  // Decodes as an object with an empty "turn" but has no "stratum" to build a floor from.
  pdlWriter no_floor(pdlWriter::object_root);
  no_floor.put_string("turn");
  { auto a = no_floor.open_array(); }
  pdlWriter array(pdlWriter::array_root);
  array.put_int(1);
  const case_t cases[] = {
      {"bytes that do not decode", {0xFF, 0x00, 0x13}},
      {"an array document", array.finish()},
      {"a battle without a floor", no_floor.finish()},
  };
  for (const case_t& c : cases) {
    data::battle_bytes() = c.bytes;
    EXPECT_FALSE(battle::restore_data()) << c.name;
    EXPECT_EQ(battle::battle_holder, nullptr) << c.name << ": the battle is released";
    EXPECT_TRUE(data::battle_bytes().empty()) << c.name;
  }
  // The last case used up its bytes, so this call starts with none.
  EXPECT_FALSE(battle::restore_data()) << "nothing to restore";
}

TEST_F(BattleSaveDocumentTest, NothingToRestoreLeavesTheRunningBattleAlone) {
  battle::system_t::implement_t& mode = running_floor();
  // Held weakly, so the test itself does not keep the process alive: had it been released, lock()
  // would give null.
  const std::weak_ptr<battle::battle_process_t> process = battle::battle_holder;
  data::battle_bytes().clear();
  EXPECT_FALSE(battle::restore_data());
  EXPECT_EQ(battle::battle_holder, process.lock()) << "the same battle";
  EXPECT_EQ(battle::current_mode(), &mode);
  EXPECT_EQ(mode.turn, 12);
}

}  // namespace battle_save_document_test
