// The battle's life as the scripts drive it through the services: made in a
// suspended process body "Battle", the previous battle gone first, raised,
// shown, released; and the wiring's answers about a running floor.
#include "battle/mode/battle_lifetime.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <stdexcept>
#include <string>

#include "app/frame/process.h"
#include "battle/battle_services.h"
#include "battle/floor_operations.h"
#include "battle/scenario_link.h"
#include "battle/scene/main.h"
#include "support/battle_mode_fixture.h"
#include "core/process/process_body.h"
#include "data/game_state.h"
#include "data/tables.h"
#include "stratum/grid/stratum.h"

// Takes a battle through its life by calling initialize, load_stratum, mark_initialized and
// release, and checks what is left after each step. The battle, its process body, the scenario
// table and the data hooks are global, so the tests read their results there and the fixture
// clears the battle, services and floor hook afterwards. A floor runs only after both initialize
// and load_stratum. Starting another battle first removes the one that stands, even when the new
// construction then fails.
void register_battle();

namespace battle_test {
namespace {

namespace battle = plovik::battle;

class BattleLifetimeTest : public BattleModeTest {
 protected:
  void SetUp() override {
    BattleModeTest::SetUp();
    register_battle();
  }
  void TearDown() override {
    // Some tests end with a battle still standing. It is released while the services are
    // installed, and these are taken away after it.
    battle::release();
    battle::install_services(nullptr);
    plovik::data::game_state_hooks().battle_floor_running = nullptr;
    BattleModeTest::TearDown();
  }
  // Looked up anew at each call, so it gives null once the battle's process is gone instead of a
  // stale pointer.
  static CProcess* body() { return plovik::process::battle_process().body; }
};

TEST_F(BattleLifetimeTest, TheBattleStartsSuspendedAndHiddenInItsOwnBody) {
  ASSERT_TRUE(battle::initialize(false, false));
  ASSERT_NE(battle::current_mode(), nullptr);
  ASSERT_NE(body(), nullptr);
  EXPECT_EQ(CProcess::Count(), 1u);
  EXPECT_STREQ(body()->GetName().c_str(), "Battle");
  EXPECT_FALSE(body()->IsUpdateEnabled());
  EXPECT_FALSE(body()->IsDrawEnabled());

  battle::set_visible(true);
  EXPECT_TRUE(body()->IsDrawEnabled());
  battle::set_visible(false);
  EXPECT_FALSE(body()->IsDrawEnabled());

  // set_visible switches drawing alone; raising is what enables updates and puts the body on top.
  battle::services().raise_process(*battle::battle_holder);
  EXPECT_TRUE(body()->IsUpdateEnabled());
  EXPECT_EQ(CProcess::Top(), body());

  // A weak pointer, so the test does not keep the system alive and its expiry proves that release
  // dropped the last owner.
  std::weak_ptr<battle::system_t> system = battle::battle_holder->system;
  battle::release();
  EXPECT_TRUE(system.expired());
  EXPECT_EQ(body(), nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
}

TEST_F(BattleLifetimeTest, ANewBattleComesAfterTheOldOneIsGone) {
  ASSERT_TRUE(battle::initialize(false, false));
  // Static because the hook below captures nothing and can reach no locals. The values outlast the
  // test, so they are set again before use.
  static std::weak_ptr<battle::system_t> first;
  static int constructions = 0;
  static bool first_gone_before = false;
  first = battle::battle_holder->system;
  constructions = 0;
  // The label is asked for while the new battle is being constructed, which lets the hook see
  // whether the old system has already gone.
  battle::scenario_table().saved_label = [] {
    ++constructions;
    first_gone_before = first.expired();
    return std::string();
  };
  ASSERT_TRUE(battle::initialize(true, false));
  EXPECT_EQ(constructions, 1);
  EXPECT_TRUE(first_gone_before);
  EXPECT_EQ(CProcess::Count(), 1u);
  EXPECT_TRUE(battle::current_mode()->cancel_to_leave);
}

TEST_F(BattleLifetimeTest, TheFirstFloorsSetUpLetsThePreviousFloorsResourcesGo) {
  static lua_State* state = nullptr;
  std::unique_ptr<lua_State, void (*)(lua_State*)> lua(luaL_newstate(), lua_close);
  state = lua.get();
  plovik::data::backup_script_state = [] { return state; };
  auto texture = std::make_shared<int>(3);
  const std::weak_ptr<int> parked = texture;
  // Moved in, so the backup holds the one strong reference and the weak pointer shows when it lets
  // go.
  plovik::data::backup_battle_resources(std::vector<std::shared_ptr<void>>{std::move(texture)});
  ASSERT_TRUE(battle::initialize(false, false));
  EXPECT_FALSE(parked.expired()) << "kept while the next floor is set up";
  battle::mark_initialized();
  EXPECT_TRUE(parked.expired());
  // The battle goes first and the hook is cleared next, because the Lua state closes at the end of
  // the scope and neither may reach it after that.
  battle::release();
  plovik::data::backup_script_state = nullptr;
}

// The floor's set-up as a script runs it: made, built, peopled, marked
// initialized (first view, script data saved, no command pending), released.
TEST_F(BattleLifetimeTest, TheSetUpRunsInItsOrderAndTheReleaseClearsTheFloorsState) {
  struct save_t {
    bool caption, label, now, ask, force;
    int32_t kind;
  };
  static std::vector<save_t> saves;
  saves.clear();
  battle::scenario_table().save_script_data = [](const char* caption, const char* label, bool now, bool ask,
                                                 bool force, int32_t kind) {
    // Only whether the two strings were given is kept, not the pointers, which need not outlive
    // the call.
    saves.push_back({caption != nullptr, label != nullptr, now, ask, force, kind});
    return 0;
  };
  file("btFloor", data_test::fld0({floor_row(1, 0, 0, 0, "map\\rest")}));
  mount();
  ASSERT_TRUE(battle::initialize(false, false));
  battle::system_t::implement_t* mode = battle::current_mode();
  plovik::data::set_ivalue(6, 2 << 16);
  plovik::data::set_ivalue(7, 1);
  ASSERT_TRUE(battle::load_stratum(*mode, false));
  plovik::data::floor_context().dungeon_mode = 1;
  ASSERT_NE(mode->intro_hold, nullptr) << "held until the first view";
  // Set by hand, like dungeon_mode above, so that the later checks prove it was cleared and not
  // merely never set.
  battle::command_ran() = true;

  battle::mark_initialized();
  EXPECT_EQ(mode->intro_hold, nullptr) << "the first view was set up";
  EXPECT_FALSE(battle::command_ran());
  ASSERT_EQ(saves.size(), 1u) << "a battle exists: the script data are saved";
  EXPECT_FALSE(saves[0].caption || saves[0].label || saves[0].now || saves[0].ask || saves[0].force);
  EXPECT_EQ(saves[0].kind, 0) << "into the pending record";

  battle::release();
  EXPECT_EQ(battle::battle_holder, nullptr);
  EXPECT_EQ(plovik::data::floor_context().dungeon_mode, 0);
  // Without a battle and outside a game nothing is saved; a game in progress saves.
  battle::mark_initialized();
  EXPECT_EQ(saves.size(), 1u);
  battle::scenario_table().game_in_progress = [] { return true; };
  battle::mark_initialized();
  EXPECT_EQ(saves.size(), 2u);
  // The table is global and its hooks would otherwise stay in place for later tests.
  battle::scenario_table() = {};
}

TEST_F(BattleLifetimeTest, AConstructionThatThrowsLeavesNoBattle) {
  ASSERT_TRUE(battle::initialize(false, false));
  battle::scenario_table().saved_label = []() -> std::string { throw std::runtime_error("no label"); };
  // The exception does not escape: initialize returns false. The earlier battle was removed before
  // the construction began, so neither the old one nor a half-made one remains.
  EXPECT_FALSE(battle::initialize(false, false));
  EXPECT_EQ(battle::battle_holder, nullptr);
  EXPECT_EQ(body(), nullptr);
  EXPECT_EQ(CProcess::Count(), 0u);
}

TEST_F(BattleLifetimeTest, TheMpRisesByOneUnderItsCap) {
  struct case_t {
    int32_t cap;  // script integer 14
    int32_t mp;
    bool check;
    int32_t mp_after;
    bool rose;
  };
  // Under a cap of 5, 2 rises to 3 and 5 stays. Without the check nothing changes. A cap of zero
  // or less sets the MP to 1, even down from 7, and that does not count as a rise.
  const case_t cases[] = {{5, 2, true, 3, true},
                          {5, 5, true, 5, false},
                          {5, 2, false, 2, false},
                          {0, 0, true, 1, false},
                          {-3, 7, true, 1, false}};
  for (const case_t& c : cases) {
    plovik::data::set_ivalue(14, c.cap);
    plovik::data::status().for_write().mp = c.mp;
    ASSERT_TRUE(battle::initialize(false, c.check));
    EXPECT_EQ(plovik::data::status().get().mp, c.mp_after) << c.cap << " " << c.mp;
    EXPECT_EQ(battle::current_mode()->mp_rose, c.rose) << c.cap << " " << c.mp;
  }
}

TEST_F(BattleLifetimeTest, AFloorRunsOnceBuiltAndItsRecordGoesWithTheTables) {
  file("btFloor", data_test::fld0({floor_row(1, 0, 0, 0, "map\\rest")}));
  mount();
  EXPECT_FALSE(plovik::data::battle_floor_running());
  ASSERT_TRUE(battle::initialize(false, false));
  EXPECT_FALSE(plovik::data::battle_floor_running()) << "no floor yet";
  plovik::data::set_ivalue(6, 2 << 16);
  plovik::data::set_ivalue(7, 1);
  ASSERT_TRUE(battle::load_stratum(*battle::current_system(), false));
  EXPECT_TRUE(plovik::data::battle_floor_running());
  ASSERT_TRUE(battle::current_mode()->floor_record());
  // The battle itself still stands here; its floor record is lost because it belongs to the
  // tables, so a caller must test floor_record() before using it.
  plovik::data::reset_all_tables();
  EXPECT_FALSE(battle::current_mode()->floor_record());
  battle::release();
  EXPECT_FALSE(plovik::data::battle_floor_running());
}

}  // namespace
}  // namespace battle_test
