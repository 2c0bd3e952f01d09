// The events of the player's next chance to act: youkon and kotodama gained
// on the floor become one named event per cell (or per kotodama and cell),
// presented while the controller waits; the follow-up valet takes the pooled
// progress points and joins the floor once its progress is complete.
#include "battle/scene/act_again.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/scenario_link.h"
#include "battle/unit/player_points.h"
#include "battle/unit/valet_unit.h"
#include "data/growth.h"
#include "data/passive_set.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "data/valet.h"
#include "scene_fixture.h"
#include "support/battle_texts.h"

namespace {

using namespace scene_fixture;

constexpr int32_t kValet = 0x01000901;
constexpr int32_t kSecondValet = 0x01000902;
constexpr int32_t kThirdValet = 0x01000903;  // default level 0
constexpr int32_t kNotOwned = 0x01000904;    // a unit record, no valet of the player
// Kotodama ids: bits 20 to 23 the group, the low 16 bits the number.
constexpr int32_t kWord = 0x02312345;
constexpr int32_t kOtherWord = 0x02A00001;
constexpr size_t kPool = 35;

// The follow-up record's packed word from its three fields.
int32_t packed(int32_t need, int32_t progress, int32_t shown) {
  return static_cast<int32_t>((static_cast<uint32_t>(need) & 0x3FF) |
                              (static_cast<uint32_t>(progress) & 0x3FF) << 10 |
                              (static_cast<uint32_t>(shown) & 0x3FF) << 20);
}

class ActAgainTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (HasFatalFailure()) return;
    add_unit_rows({place_row(kValet, 1).set(data::unit_layout::default_level, int16_t{100}),
                   place_row(kSecondValet, 1).set(data::unit_layout::default_level, int16_t{40}),
                   place_row(kThirdValet, 1), place_row(kNotOwned, 1)});
    remove_player();
    player_ = put_player_unit(kPlayerCell);
    test_support::set_battle_texts({
        {1, {{kWord, {"Word"}}, {kOtherWord, {"Verse"}}, {kValet, {"Aide"}}}},
        {2,
         {{227, {"<unit> joined"}}, {260, {"got <item>"}}, {261, {"one youkon"}}, {262, {"<num> youkon"}}}},
    });
    data::set_dung2(std::make_unique<data::dung2_t>());
    data::add_valet(kValet);
    data::add_valet(kSecondValet);
    data::add_valet(kThirdValet);
    data::party_for_write() = {kValet, kSecondValet};
    battle::scenario_table().set_script_var = [this](const char* name, int32_t value) {
      script_vars_.push_back(std::string(name) + "=" + std::to_string(value));
    };
    battle::register_act_again_events();
  }
  void TearDown() override {
    SceneTest::TearDown();
    data::floor_context() = {};
    data::reset_all();
  }

  // The arguments of every record of that name, in order.
  std::vector<std::string> calls(const std::string& name) const { return screen_->calls(name); }
  // "name arguments" of every record from the first of that name on.
  std::vector<std::string> calls_from(const std::string& first) const {
    std::vector<std::string> out;
    for (const auto& r : screen_->records)
      if (!out.empty() || r.name == first) out.push_back(r.name + " " + r.arguments);
    return out;
  }
  // The names of the records among `wanted`, in order.
  std::vector<std::string> sequence(const std::vector<std::string>& wanted) const {
    std::vector<std::string> out;
    for (const auto& r : screen_->records)
      if (std::find(wanted.begin(), wanted.end(), r.name) != wanted.end()) out.push_back(r.name);
    return out;
  }
  static std::string area_text(grid_point_t at) {
    return "(" + std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.x + 1) + " " +
           std::to_string(at.y + 1) + ")";
  }
  static uint32_t cell(grid_point_t at) { return static_cast<uint32_t>(stratum::cell_index(at)); }

  data::unit_ref_t& follow() { return data::dung2_unit_ref(); }
  void set_follow(int32_t valet, int32_t need, int32_t progress, int32_t shown) {
    follow().id = valet;
    follow().packed = packed(need, progress, shown);
  }
  static int32_t progress_of(const data::unit_ref_t& ref) { return (ref.packed >> 10) & 0x3FF; }

  std::vector<std::string> script_vars_;
};

// Three youkon on one cell and one on another give two named events on the
// first queue; the controller waits until the chain has run, and only then
// do the kotodama get their turn.
TEST_F(ActAgainTest, YoukonOfOneCellMakeOneEventAndTheControllerWaits) {
  const grid_point_t first{4, 5}, second{8, 3};
  data::dung2().queue = {cell(first), cell(first), cell(second), cell(first)};
  data::dung2().weighted = {{kWord, cell(first)}};
  make_controller();

  step();
  EXPECT_TRUE(data::dung2().queue.empty());
  EXPECT_EQ(calls("named_callback"), (std::vector<std::string>{"\"youkon\"", "\"youkon\""}));
  EXPECT_EQ(screen_->find("named_callback")->queue, 0) << "chained after the first queue's wait";
  EXPECT_EQ(calls("wait_time").front(), "0");
  EXPECT_EQ(screen_->find("wait_time")->queue, 'a');
  EXPECT_TRUE(main().modal_open()) << "the controller waits for the chain";
  EXPECT_EQ(data::dung2().weighted.size(), 1u) << "the kotodama wait while the youkon play";
  EXPECT_TRUE(script_vars_.empty()) << "set only when the events run";

  screen_->finish_all();
  EXPECT_EQ(calls("log"), (std::vector<std::string>{"\"3 youkon\"", "\"one youkon\""}));
  EXPECT_EQ(calls("pop_youkon"),
            (std::vector<std::string>{"3, " + area_text(first), "1, " + area_text(second)}));
  EXPECT_EQ(sequence({"log", "wait_time", "pop_youkon"}),
            (std::vector<std::string>{"wait_time", "log", "wait_time", "pop_youkon", "log", "wait_time",
                                      "pop_youkon"}));
  EXPECT_EQ(screen_->find("log")->queue, 'b');
  EXPECT_EQ(script_vars_, (std::vector<std::string>{"BtlArg1=3", "BtlArg1=1"}));
  EXPECT_FALSE(main().modal_open()) << "the chain's end lets the controller go";

  screen_->records.clear();
  step();
  EXPECT_EQ(calls("named_callback"), std::vector<std::string>{"\"kotodama\""});
  EXPECT_TRUE(data::dung2().weighted.empty());
}

// Equal pairs make one event; the same kotodama on another cell and another
// kotodama on the same cell are events of their own. A cell at the cell
// count pops at the unset area.
TEST_F(ActAgainTest, KotodamaPairsAreDeduplicated) {
  const grid_point_t at{3, 7};
  const uint32_t beyond = stratum::grid_size().cells;
  data::dung2().weighted = {
      {kWord, cell(at)}, {kWord, cell(at)}, {kOtherWord, cell(at)}, {kWord, beyond}, {kWord, cell(at)}};
  make_controller();

  EXPECT_TRUE(mode_->kotodama_event());
  EXPECT_TRUE(data::dung2().weighted.empty());
  EXPECT_EQ(calls("named_callback").size(), 3u);
  EXPECT_TRUE(main().modal_open());
  screen_->finish_all();

  EXPECT_EQ(
      calls("pop_kotodama"),
      (std::vector<std::string>{
          std::to_string(kWord) + ", " + area_text(at), std::to_string(kOtherWord) + ", " + area_text(at),
          std::to_string(kWord) + ", (-2147483648 -2147483648 -2147483647 -2147483647)"}));
  const std::vector<std::string> logs = calls("log");
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_NE(logs[0].find("Word"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("Verse"), std::string::npos) << logs[1];
  EXPECT_EQ(script_vars_, (std::vector<std::string>{"BtlArg0=9029", "BtlArg1=3", "BtlArg0=1", "BtlArg1=10",
                                                    "BtlArg0=9029", "BtlArg1=3"}));
  EXPECT_FALSE(main().modal_open());
}

TEST_F(ActAgainTest, NothingPendingQueuesNothing) {
  make_controller();
  EXPECT_FALSE(mode_->youkon_event());
  EXPECT_FALSE(mode_->kotodama_event());
  set_follow(kValet, 100, 90, 90);
  EXPECT_FALSE(main().follow_valet_event()) << "no pool";
  EXPECT_TRUE(screen_->records.empty());
  EXPECT_FALSE(main().modal_open());
}

// The pool goes to the follow-up valet's progress up to its need: a sound,
// the panel's progress, a wait of 0.0025 s a point within [0.25, 0.5], and
// the controller waits meanwhile.
TEST_F(ActAgainTest, PoolAddsUpToTheNeedAndWaitsByTheAmount) {
  struct case_t {
    int32_t pool, need, progress;
    int32_t pool_left, progress_after;
    const char* wait;
  } const cases[] = {
      {30, 100, 90, 20, 100, "0.25"},
      {200, 200, 0, 0, 200, "0.5"},
      {120, 300, 0, 0, 120, "0.3"},
  };
  make_controller();
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "pool " << c.pool << ", need " << c.need << ", progress "
                                    << c.progress);
    screen_->records.clear();
    set_follow(kValet, c.need, c.progress, c.progress);
    data::set_ivalue(kPool, c.pool);

    EXPECT_TRUE(main().follow_valet_event());
    EXPECT_EQ(data::get_ivalue(kPool), c.pool_left);
    EXPECT_EQ(progress_of(follow()), c.progress_after);
    EXPECT_EQ(follow().id, kValet);
    EXPECT_EQ(calls("play_se"), std::vector<std::string>{"\"sc702\", 0.85"});
    EXPECT_EQ(calls("change_valet_turn"),
              std::vector<std::string>{std::to_string(kValet) + ", " + std::to_string(c.progress_after) +
                                       ", " + std::to_string(c.need)});
    EXPECT_EQ(calls("wait_time"), std::vector<std::string>{c.wait});
    EXPECT_EQ(screen_->find("play_se")->queue, 'b');
    EXPECT_TRUE(main().modal_open());
    screen_->finish_all();
    EXPECT_FALSE(main().modal_open());
  }
}

// A pool of 30 against need 100 and progress 90 completes the progress; at
// the next chance the valet joins with nothing carried over, the record is
// reset and the pool keeps what was left.
TEST_F(ActAgainTest, CompleteProgressJoinsAtTheNextChance) {
  make_controller();
  set_follow(kValet, 100, 90, 90);
  data::set_ivalue(kPool, 30);
  battle::unit::set_player_dp(7);

  ASSERT_TRUE(main().follow_valet_event());
  screen_->finish_all();
  ASSERT_EQ(data::get_ivalue(kPool), 20);
  screen_->records.clear();

  EXPECT_TRUE(main().follow_valet_event());
  const auto joined = mode_->valets_by_race.count(kValet) ? mode_->valets_by_race.at(kValet).lock() : nullptr;
  ASSERT_NE(joined, nullptr) << "the valet stands on the floor";
  EXPECT_EQ(follow().id, 0);
  EXPECT_EQ(static_cast<uint32_t>(follow().packed), 0x3FF00000u);
  EXPECT_EQ(data::get_ivalue(kPool), 20);
  EXPECT_EQ(battle::unit::player_dp_raw(), 0) << "no devil points to hold";
  EXPECT_TRUE(calls("change_valet_turn").empty()) << "nothing carried over";
  EXPECT_TRUE(main().modal_open());

  screen_->finish_all();
  // The valet's figure brings its own panel entry; the join's presentation
  // follows once the first queue has shown it, then the panels are
  // refreshed and, after a pause, the controller is let go (commands are
  // recorded when made, update_valet when it runs).
  const std::string id = std::to_string(joined->id());
  const std::string area = "(" + std::to_string(*joined->x) + " " + std::to_string(*joined->z) + " " +
                           std::to_string(*joined->x + 1) + " " + std::to_string(*joined->z + 1) + ")";
  EXPECT_EQ(calls("log"), std::vector<std::string>{"\"[80ffff]Aide[] joined\""});
  EXPECT_EQ(
      calls_from("wait_watch"),
      (std::vector<std::string>{
          "wait_watch live", "log \"[80ffff]Aide[] joined\"", "change_valet_hp " + id + ", false, 50, 50",
          "set_valet_panel " + id + ", " + std::to_string(kValet) + ", 0",
          "effect 31, " + area + ", " + id + ", " + area,
          "callback ", "wait_time 0.5", "callback set", "update_valet "}));
  EXPECT_FALSE(main().modal_open());
}

// Progress beyond the need goes to the valet chosen next, whose panel shows it.
TEST_F(ActAgainTest, ProgressBeyondTheNeedIsCarriedToTheNextValet) {
  make_controller();
  set_follow(kValet, 100, 120, 100);

  EXPECT_TRUE(main().follow_valet_event());
  ASSERT_TRUE(mode_->valets_by_race.count(kValet));
  EXPECT_EQ(follow().id, kSecondValet);
  EXPECT_EQ(progress_of(follow()), 20);
  EXPECT_EQ(follow().packed & 0x3FF, 40) << "its own need";
  EXPECT_EQ(calls("change_valet_turn"), std::vector<std::string>{std::to_string(kSecondValet) + ", 20, 40"});
}

// A recorded valet that may no longer join is replaced at the next chance;
// with nothing to add, the panels follow: the party valets that wait show 0
// of their need (at least 1), an active one is left alone, and the new
// follow-up valet shows its progress.
TEST_F(ActAgainTest, ANewChoiceRefreshesTheValetPanels) {
  make_controller();
  data::party_for_write() = {kValet, kSecondValet, kThirdValet};
  data::set_valet_active(kSecondValet, true);
  set_follow(kNotOwned, 50, 0, 7);

  EXPECT_FALSE(main().follow_valet_event());
  EXPECT_EQ(follow().id, kValet);
  EXPECT_EQ(screen_->names().front(), "update_valet");
  EXPECT_EQ(calls("change_valet_turn"), (std::vector<std::string>{std::to_string(kThirdValet) + ", 0, 1",
                                                                  std::to_string(kValet) + ", 0, 100"}));
  EXPECT_FALSE(main().modal_open());
}

// A valet the rules cannot bring in counts as fallen: its stored HP become 0
// and its panel's gauge shows it.
TEST_F(ActAgainTest, AValetThatCannotEnterFalls) {
  battle::rules_table().enter_follow_valet = [](battle::system_t&, int32_t) {
    return std::shared_ptr<battle::unit::unit_t>();
  };
  make_controller();
  set_follow(kValet, 100, 100, 90);

  EXPECT_TRUE(main().follow_valet_event());
  EXPECT_EQ(data::is_valet_alive(kValet), 0.0);
  EXPECT_EQ(follow().id, 0);
  const auto max_hp = static_cast<int32_t>(data::apply_unit_passives(data::valet_first_stat(kValet), kValet));
  EXPECT_EQ(calls("change_valet_hp"),
            std::vector<std::string>{std::to_string(kValet) + ", false, 0, " + std::to_string(max_hp)});
  EXPECT_FALSE(main().modal_open());
}

// With no follow-up valet the pooled points are dropped.
TEST_F(ActAgainTest, APoolWithoutAFollowUpValetIsDiscarded) {
  make_controller();
  data::party_for_write().clear();
  data::set_ivalue(kPool, 45);
  EXPECT_FALSE(main().follow_valet_event());
  EXPECT_EQ(data::get_ivalue(kPool), 0);
  EXPECT_FALSE(data::has_unit_ref(follow()));
  EXPECT_FALSE(main().modal_open());
  EXPECT_TRUE(calls("play_se").empty());
}

// Without a player, or on a floor the valets are not brought to, nothing changes.
TEST_F(ActAgainTest, NoPlayerOrASoloFloorLeavesTheRecord) {
  struct case_t {
    const char* name;
    bool solo;
    bool player;
  } const cases[] = {{"solo floor", true, true}, {"no player", false, false}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    make_controller();
    data::floor_context().floor_flag = c.solo;
    if (!c.player) remove_player();
    set_follow(kValet, 100, 90, 90);
    data::set_ivalue(kPool, 30);
    EXPECT_FALSE(main().follow_valet_event());
    EXPECT_EQ(data::get_ivalue(kPool), 30);
    EXPECT_EQ(follow().packed, packed(100, 90, 90));
    if (auto made = controller()) made->suicide();
    data::floor_context().floor_flag = false;
  }
}

}  // namespace
