// The developer console on the controller's floor: words typed with the
// Application key held (and the level words without it), the floor jump and
// its refusals, the switches, the restore, the cancel-to-leave, the state
// dump of "log" and the floor log lines and position texts.
#include "battle/scene/console.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "../../data/game_fixture.h"
#include "app/window/typed_words.h"
#include "battle/scene/floor_log.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_points.h"
#include "core/debug/debug.h"
#include "data/queries.h"
#include "data/script_variables.h"
#include "scene_fixture.h"

namespace console_test {

using namespace scene_fixture;

// Key codes as poll_t takes them. type() holds kAppsKey down unless told otherwise, and the
// cancel-to-leave cases press kEscapeKey with nothing typed.
constexpr uint8_t kAppsKey = 0xDD;
constexpr uint8_t kEscapeKey = 1;
// The floors: the running one (floor 6) and the targets of "12f" (serial 11)
// and, in the first maze-like dungeon, of "12f" again (serial 1011).
constexpr int32_t kCurrentSerial = 5;
// A serial is one less than the floor number in the first dungeon (floor 12 is serial 11, floor 6
// is serial 5), and maze rank 1 adds 1000, which gives 1011 for the same typed "12f".
constexpr int32_t kTarget = 11;
constexpr int32_t kMazeTarget = 1011;
constexpr int32_t kLevel = 7;
// Below the 30 rows of the level table, so "full" stopping at 20 shows the cap at work and not the
// end of the table.
constexpr int32_t kLevelCap = 20;
// The top bit is set, so as int32_t the two values are negative: -2147483647 and -2147483646. A
// result carries them in its value, where the tests also find 0 or an exit's own value.
constexpr int32_t kNext = static_cast<int32_t>(0x80000001u);
constexpr int32_t kSkip = static_cast<int32_t>(0x80000002u);

// A floor row: serial, level, floor number, type byte and flag byte.
record_t floor_row(int32_t serial, int32_t level, uint16_t number, uint8_t type, uint8_t flags) {
  using L = data::floor_layout;
  record_t r(L{}, serial);
  r.set(L::level, level).set(L::number, number).set(L::floor_type, type).set(L::flags, flags);
  return r;
}

// Fixture for the console words. It mounts its own floor, level and configuration tables over
// those of SceneTest, and gives each test a controller that may act on floor 6. A test types a
// word with type(), then reads the sounds, the log, the result and whether the controller is gone.
class ConsoleTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The floor context is global and the tests write its maze_rank and floor_option, so it is
    // saved here and put back in TearDown. Without that a maze rank would carry over into later
    // tests.
    saved_context_ = data::floor_context();
    data::floor_context() = {};
    plovik::battle::auto_save_switch() = 0;
    TypedTextEndsWith(nullptr);
    // No row has serial 12, which makes "13f" a jump to a missing floor. The flag byte 0x02 of the
    // target row is what the log shows as "pre_boss".
    file("btFloor", fld0({floor_row(kCurrentSerial, kLevel, 6, 0, 0), floor_row(kTarget, 9, 12, 0, 0x02),
                          floor_row(kMazeTarget, 30, 12, 3, 0x08)}));
    // Levels of 100 experience each; the player's cap (configuration 5) is 20.
    std::vector<record_t> levels;
    // Row n holds the experience at which level n + 1 begins: level 1 at 0, level 3 at 200, level
    // 10 at 900. The tests that set the player's section use pairs that agree with this.
    for (int32_t n = 0; n < 30; ++n)
      levels.push_back(record_t(data::level_layout{}).set(data::level_layout::experience, 100 * n));
    file("btLevel", fld0(levels));
    file("btConfig", game_test::config_document({{3, 1}, {5, kLevelCap}}));
    mount();
    // Tables and configuration are reset after the mount, so that the lookups below read the new
    // files and not what the base fixture's set-up had loaded.
    data::reset_all_tables();
    plovik::battle::reset_config();
    // The records looked up before the new mount are stale: the player again.
    remove_player();
    player_ = put_player_unit(kPlayerCell);
    // This name ends the log lines of the running floor as "difficulty:Hard". It is set before
    // point_at_floor, which builds the mode's difficulty record from these bytes.
    difficulty_.set(data::difficulty_layout::name, "Hard");
    point_at_floor(0);
    plovik::battle::register_console();
    fresh_controller();
  }
  void TearDown() override {
    TypedTextEndsWith(nullptr);
    data::floor_context() = saved_context_;
    plovik::battle::auto_save_switch() = 0;
    SceneTest::TearDown();
  }

  // The running floor: kCurrentSerial as floor 6 of the type byte.
  void point_at_floor(uint8_t type) {
    mode_->floor->serial = kCurrentSerial;
    mode_->floor->level = kLevel;
    // The floor number fills the low 16 bits and the type byte the next 8, so floor 6 of type 1
    // gives 0x00010006. The flag byte above them stays 0. The table row keeps type 0 whatever is
    // passed, so a changed type shows in the state word alone.
    mode_->floor->state_word = 6u | (static_cast<uint32_t>(type) << 16);
    mode_->floor->record = data::find_floor_record(kCurrentSerial);
    mode_->difficulty =
        data::difficulty_record_t(reinterpret_cast<const uint8_t*>(difficulty_.bytes().data()));
  }

  // A new controller that may act, with no result and nothing typed.
  void fresh_controller() {
    // A word that ended the floor has already removed the controller, so there may be none to
    // remove. The result is reset before the new one is made, which brings it back to the -1 that
    // the tests read as "no result".
    if (auto made = controller()) made->suicide();
    data::result_section().reset();
    TypedTextEndsWith(nullptr);
    make_controller();
    step();
    // A failed ASSERT returns from this helper but not from the test that called it, so the caller
    // runs on after the failure is reported.
    ASSERT_TRUE(main().can_act);
  }

  // Types the text, then runs one sub-step with the Application key held or not.
  control_t type(const char* text, bool apps = true, poll_t poll = {}) {
    // The characters are added to whatever is still typed, so a test that leaves an unused word
    // behind must clear it before typing the next one.
    for (const char* c = text; *c; ++c) AppendTypedChar(*c);
    // Cleared after the typing and just before the step, so the records that sounds() reads come
    // from this one step.
    screen_->records.clear();
    // The key is added to the poll passed in, so a case can combine it with its own buttons.
    if (apps) poll.key(kAppsKey);
    return step(poll);
  }

  // The sounds played since the last typing.
  std::vector<std::string> sounds() const {
    std::vector<std::string> out;
    for (const auto& r : screen_->records)
      if (r.name == "play_se") out.push_back(r.arguments.substr(1, r.arguments.find('"', 1) - 1));
    return out;
  }
  // Ending the floor removes the controller, so its absence is the sign the tests use. After that
  // main() has nothing to refer to until fresh_controller() is called.
  bool ended() const { return controller() == nullptr; }

  // The log since the last clear_log, joined, without "\r".
  std::string log_text() {
    // The parts are joined before anything looks for lines, so a line written in several pieces is
    // still compared whole.
    std::string text;
    for (const std::string& part : lines())
      for (char c : part)
        if (c != '\r') text += c;
    return text;
  }
  // The first log line that starts with `prefix`, or "".
  std::string log_line(const std::string& prefix) {
    std::istringstream in(log_text());
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) return line;
    return {};
  }

  // A member and not a local, because the mode's difficulty record is built from a pointer into
  // its bytes and is used throughout the test.
  record_t difficulty_{data::difficulty_layout{}, 0};

 private:
  data::floor_context_t saved_context_;
};

// ---- The floor jump ----

TEST(FloorJumpText, DigitsBeforeTheFinalF) {
  using plovik::battle::floor_jump_t;
  using plovik::battle::parse_floor_jump;
  // The number is the unbroken run of digits right before a final f or F: "1 2f" gives 2, since
  // the space ends the run. The limit applies to the value and not to the length, so thirteen
  // digits with leading zeros still give 12, while 2147483648 is one above the int32_t maximum.
  struct case_t {
    const char* typed;
    floor_jump_t::kind_t kind;
    int32_t number;
  } cases[] = {
      {"12f", floor_jump_t::digits, 12},
      {"abc12F", floor_jump_t::digits, 12},
      {"1 2f", floor_jump_t::digits, 2},
      {"0f", floor_jump_t::digits, 0},
      {"0000000000012f", floor_jump_t::digits, 12},
      {"2147483647f", floor_jump_t::digits, 2147483647},
      {"2147483648f", floor_jump_t::too_large, 0},
      {"99999999999999999999999999999999f", floor_jump_t::too_large, 0},
      {"f", floor_jump_t::none, 0},
      {"xf", floor_jump_t::none, 0},
      {"12", floor_jump_t::none, 0},
      {"12fx", floor_jump_t::none, 0},
      {"", floor_jump_t::none, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.typed);
    const floor_jump_t jump = parse_floor_jump(c.typed);
    EXPECT_EQ(jump.kind, c.kind);
    // Checked for the refused kinds too: their number must be 0, not a partly read or wrapped
    // value.
    EXPECT_EQ(jump.number, c.number);
  }
}

// The typed number becomes a serial within the current dungeon: 12 gives 11, or 1011 with maze
// rank 1. "13f" gives 12, which has no row. "1012f" would give 1011, which does have a row, but
// one of another dungeon, so it is refused as well.
TEST_F(ConsoleTest, FloorJumpGoesToTheSerialOfTheTypedFloor) {
  struct case_t {
    const char* name;
    const char* typed;
    int32_t maze;
    uint8_t floor_type;
    int32_t result_value;  // the result's value before
    bool jumps;
    int32_t serial;  // script variable 33 afterwards
  } cases[] = {
      {"12f", "12f", 0, 0, 0, true, kTarget},
      {"upper case", "abc12F", 0, 0, 0, true, kTarget},
      {"maze-like dungeon 1", "12f", 1, 0, 0, true, kMazeTarget},
      {"no such serial", "13f", 0, 0, 0, false, 0},
      {"a serial of another dungeon", "1012f", 0, 0, 0, false, 0},
      {"not a normal floor", "12f", 0, 1, 0, false, 0},
      {"a skip already taken", "12f", 0, 0, kSkip, false, 0},
      {"too large for int32", "99999999999f", 0, 0, 0, false, 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // A monster floor's controller opens its notice first: the type is set
    // once the controller may act.
    point_at_floor(0);
    fresh_controller();
    data::floor_context().maze_rank = c.maze;
    point_at_floor(c.floor_type);
    // Set after fresh_controller(), which resets the result. With kSkip already here the jump must
    // refuse, and the result's kind must stay -1.
    data::result_section().for_write().value = c.result_value;
    // Zeroed for each case, so a serial left by an earlier jump can't pass for one written by a
    // refused jump.
    data::set_ivalue(data::kFloorJump, 0);
    clear_log();

    const control_t after = type(c.typed);
    EXPECT_EQ(sounds(), std::vector<std::string>{c.jumps ? "se001" : "se003"});
    EXPECT_STREQ(TypedText(), "") << "the typed text is used up either way";
    EXPECT_EQ(ended(), c.jumps);
    // A jump takes the step's keys so nothing later in the step acts on them; a refused jump
    // leaves them fresh.
    EXPECT_EQ(after.fresh_keys, !c.jumps);
    EXPECT_EQ(data::get_ivalue(data::kFloorJump), c.serial);
    EXPECT_EQ(data::result().result, c.jumps ? 4 : -1);
    if (c.jumps) {
      // Looked at for a jump alone, because after a refusal the value is whatever the case put
      // there.
      EXPECT_EQ(data::result().value, kNext);
    }
    EXPECT_EQ(log_line("before\t").empty(), !c.jumps);
  }
}

// The echo and the "before" line describe the running floor with its style and difficulty. The
// "after" line comes from the target's row and stops at the type and flags.
TEST_F(ConsoleTest, FloorJumpLogsTheFloorsBeforeAndAfter) {
  type("12f");
  ASSERT_TRUE(ended());
  EXPECT_EQ(log_line("@12F"),
            "@12F\tserial:5 floor:6 level:7 type:normal style:Normal item:5 trap:5 difficulty:Hard");
  EXPECT_EQ(log_line("before"),
            "before\tserial:5 floor:6 level:7 type:normal style:Normal item:5 trap:5 difficulty:Hard");
  EXPECT_EQ(log_line("after "), "after \tserial:11 floor:12 level:9 type:normal:pre_boss");
}

TEST_F(ConsoleTest, ZeroFloorAndWordsWithoutTheKeyDoNothing) {
  for (const char* typed : {"0f", "esc", "log"}) {
    SCOPED_TRACE(typed);
    // "0f" is typed with the key held and must still do nothing, not even play the refusal sound.
    // The other two are valid words that lack the key.
    const bool apps = std::string(typed) == "0f";
    const control_t after = type(typed, apps);
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(after.fresh_keys);
    EXPECT_FALSE(ended());
    EXPECT_EQ(data::result().result, -1);
    // These words did nothing, so what is left of them is cleared before the next is typed.
    TypedTextEndsWith(nullptr);
  }
  EXPECT_TRUE(log_text().empty()) << log_text();
}

TEST_F(ConsoleTest, NothingWithoutFreshKeys) {
  AppendTypedChar('e'), AppendTypedChar('s'), AppendTypedChar('c');
  // Steps directly because type() steps with fresh keys, and the false here withholds them. The
  // word must neither run nor be used up.
  step(poll_t::of_keys({kAppsKey}), false);
  EXPECT_FALSE(ended());
  EXPECT_EQ(data::result().result, -1);
  EXPECT_STREQ(TypedText(), "esc") << "the word waits for a step with fresh keys";
}

// ---- Ends of the floor ----

TEST_F(ConsoleTest, WordsThatEndTheFloor) {
  // The result kinds are 1 for "esc", 2 for "out", 3 for "lose" and 4 for "next". Only "lose" and
  // "next" also carry kNext as the value.
  struct case_t {
    const char* word;
    int32_t kind;
    int32_t value;
    const char* echo;
  } cases[] = {
      {"lose", 3, kNext, "@LOSE\t"},
      {"esc", 1, 0, "@ESC\t"},
      {"out", 2, 0, "@OUT\t"},
      {"next", 4, kNext, "@NEXT\t"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.word);
    // The previous word removed the controller, so each case needs a new one and a reset result.
    fresh_controller();
    clear_log();
    const control_t after = type(c.word);
    EXPECT_TRUE(ended());
    EXPECT_FALSE(after.fresh_keys);
    EXPECT_EQ(data::result().result, c.kind);
    EXPECT_EQ(data::result().value, c.value);
    EXPECT_EQ(sounds(), std::vector<std::string>{"se001"});
    EXPECT_NE(log_line(c.echo), "");
  }
}

// With neither an exit to take nor enemies to defeat, "win" has nothing to do: it plays the
// refusal sound and leaves both the result and the step's keys alone.
TEST_F(ConsoleTest, WinWithoutExitOrEnemiesRefuses) {
  const control_t after = type("win");
  EXPECT_FALSE(ended());
  EXPECT_EQ(data::result().result, -1);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se003"});
  EXPECT_TRUE(after.fresh_keys);
}

TEST_F(ConsoleTest, WinWithoutAnExitDefeatsTheEnemies) {
  // Stands in for the rules' defeat of the enemies with a list of two orders. The same count must
  // reach played_, which shows that the console plays the list it is given.
  battle::rules_table().massacre_orders = [](battle::system_t&) { return battle::act::order_list_t(2); };
  const control_t after = type("win");
  EXPECT_FALSE(ended()) << "the floor goes on: the defeats end it";
  EXPECT_EQ(data::result().result, -1);
  ASSERT_EQ(played_.size(), 1u);
  EXPECT_EQ(played_[0].orders, 2u);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se001"});
  EXPECT_NE(log_line("@WIN massacre\t"), "");
  EXPECT_TRUE(after.fresh_keys);
}

TEST_F(ConsoleTest, LoseMarksALivingBossInTheResult) {
  // The marker needs both conditions, the boss type and hit points above 0, so each of the last
  // two cases takes one of them away.
  const struct {
    const char* what;
    uint32_t type;
    double hp;
    bool marker;
  } cases[] = {
      {"a living boss", battle::unit::type_word::kBoss, 10.0, true},
      {"a fallen boss", battle::unit::type_word::kBoss, 0.0, false},
      {"an ordinary enemy", battle::unit::type_word::kOrdinary, 10.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_controller();
    const auto enemy = put_unit(kEnemy, {3, 3}, c.type);
    enemy->hp_value = c.hp;
    type("lose");
    EXPECT_TRUE(ended());
    EXPECT_EQ(data::result().result, 3);
    EXPECT_EQ(data::result().marker, c.marker);
    // Units outlive the controller, so the living boss of the first case would otherwise still be
    // on the floor and set the marker in the next two.
    mode_->units.erase(enemy->id());
  }
}

TEST_F(ConsoleTest, WinFindsAnExitAndMovesOnThroughIt) {
  constexpr int32_t kAnchorRace = 0x40000031;
  // Differs from kNext, so the check on the result shows that the value came from the exit itself.
  constexpr int32_t kExit = static_cast<int32_t>(0x80000003u);
  add_unit_rows({place_row(kAnchorRace, 4).set(data::unit_layout::weapon_mask_or_price, 2)});
  // The unit table has changed, so the player is put again and the floor's record looked up anew,
  // as SetUp does after its mount.
  remove_player();
  player_ = put_player_unit(kPlayerCell);
  point_at_floor(0);
  fresh_controller();
  bool massacred = false;
  // Put in place only to notice a call: finding an exit must end the floor before any defeat is
  // asked for.
  battle::rules_table().massacre_orders = [&](battle::system_t&) {
    massacred = true;
    return battle::act::order_list_t(2);
  };
  // The exit is a floor object at cell (3,3) that carries kExit as its last argument, the value
  // "win" must hand on to the result.
  mode_->add_lower(std::make_shared<battle::unit::ltrap_t>(battle::unit::lower_init_t::trap_from_args(
      mode_.get(), mode_->object_counter.get(), data::find_unit_record(kAnchorRace), {3, 3}, kExit)));
  const control_t after = type("win");
  EXPECT_TRUE(ended());
  EXPECT_EQ(data::result().result, 4);
  EXPECT_EQ(data::result().value, kExit);
  EXPECT_FALSE(massacred) << "an exit wins without defeating anyone";
  EXPECT_EQ(sounds(), std::vector<std::string>{"se001"});
  EXPECT_NE(log_line("@WIN\t"), "");
  EXPECT_FALSE(after.fresh_keys);
}

TEST_F(ConsoleTest, CancelToLeave) {
  // With this bit in the pad flags, pad button 1 doesn't leave the floor, though the same button
  // alone does.
  constexpr uint32_t kTrigger = 0x10000;
  struct case_t {
    const char* name;
    bool allowed;
    poll_t poll;
    bool leaves;
  } cases[] = {
      {"Escape", true, poll_t::of_keys({kEscapeKey}), true},
      {"pointer button 1", true, poll_t{}.button(1), true},
      {"pad button 1", true, poll_t{}.pad_button(1), true},
      {"pad button 1 with a trigger held", true,
       [] {
         poll_t p;
         p.pad_button(1).pad_flags = kTrigger;
         return p;
       }(),
       false},
      {"a floor without cancel-to-leave", false, poll_t::of_keys({kEscapeKey}), false},
      {"another key", true, poll_t::of_keys({0x1E}), false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_controller();
    mode_->cancel_to_leave = c.allowed;
    // The empty text adds no characters; type() is used here to clear the records and step with
    // the case's poll, without the Application key.
    const control_t after = type("", false, c.poll);
    EXPECT_EQ(ended(), c.leaves);
    EXPECT_EQ(data::result().result, c.leaves ? 1 : -1);
    if (c.leaves) {
      EXPECT_FALSE(after.fresh_keys);
      // Leaving by cancel gives the same result kind 1 as the word "esc" but plays se002, where
      // the word plays se001.
      EXPECT_EQ(sounds(), std::vector<std::string>{"se002"});
    }
  }
}

TEST_F(ConsoleTest, SweetFruitWithoutItsRecordRefuses) {
  const size_t objects = mode_->lowers.entries().size();
  const control_t after = type("sweetfruit");
  EXPECT_EQ(mode_->lowers.entries().size(), objects);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se003"});
  // Unlike a refused "win" or floor jump, this refusal takes the step's keys.
  EXPECT_FALSE(after.fresh_keys);
}

// ---- Switches ----

TEST_F(ConsoleTest, SaveFlipsTheAutoSaveSwitch) {
  const control_t on = type("save");
  EXPECT_EQ(plovik::battle::auto_save_switch(), 1);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se001"});
  EXPECT_TRUE(on.fresh_keys) << "the switch leaves the step's keys";
  type("save");
  EXPECT_EQ(plovik::battle::auto_save_switch(), 0);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se002"});
  // Both lines are still in the log because nothing cleared it between the two words. "on " is
  // padded to the width of "off".
  EXPECT_NE(log_line("@SAVE on \t"), "");
  EXPECT_NE(log_line("@SAVE off\t"), "");
}

TEST_F(ConsoleTest, RevealWordsSwitchTheConsoleSource) {
  // The steps run in order on one controller, and each starts from the word the last one left.
  // "rmap" flips 0x01, "runit" 0x02 and "ritem" 0x20, so 0x21 becomes 0x20 on the second "rmap".
  // "opm" turns any non-zero word to 0, and 0 to all ones.
  struct case_t {
    const char* word;
    uint32_t source;
    const char* echo;
    const char* sound;
  } steps[] = {
      {"rmap", 0x01, "@rmap on \t", "se001"},
      {"ritem", 0x21, "@ritem on \t", "se001"},
      {"rmap", 0x20, "@rmap off\t", "se002"},
      {"opm", 0x00, "@opm off\t", "se002"},  // a word with any bit set goes to 0
      {"opm", 0xFFFFFFFF, "@opm on \t", "se001"},
      {"runit", 0xFFFFFFFD, "@runit off\t", "se002"},
      {"runit", 0xFFFFFFFF, "@runit on \t", "se001"},
      {"opm", 0x00, "@opm off\t", "se002"},
  };
  for (const case_t& s : steps) {
    SCOPED_TRACE(s.word);
    clear_log();
    const control_t after = type(s.word);
    EXPECT_EQ(mode_->general->word(4), s.source);
    // Tests that the console's bits are contained in the combined word, not that the two are
    // equal, so bits from other sources may be present.
    EXPECT_EQ(mode_->general->combined() & s.source, s.source) << "the combined word is recomputed";
    EXPECT_EQ(sounds(), std::vector<std::string>{s.sound});
    EXPECT_NE(log_line(s.echo), "");
    EXPECT_FALSE(after.fresh_keys);
    const auto* shown = find("set_marker_visible");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->arguments, std::to_string(mode_->general->combined()));
  }
}

// ---- The player's points ----

TEST_F(ConsoleTest, PointWordsAndTheRestore) {
  // The maximum is set first because "cure" fills MP up to it, and the 6 expected below is this
  // value.
  data::set_ivalue(data::kMaxMp, 6);
  type("dying");
  EXPECT_EQ(player_->hp(), 1.0);
  EXPECT_NE(find("change_pc_hp"), nullptr);

  type("cure");
  EXPECT_EQ(player_->hp(), player_->max_hp());
  EXPECT_EQ(battle::unit::player_mp_raw(), 6) << "MP is kept within its maximum";
  EXPECT_EQ(battle::unit::player_tp_raw(), battle::unit::player_max_tp());
  EXPECT_EQ(sounds(), std::vector<std::string>{"se001"});

  type("flabby");
  EXPECT_EQ(battle::unit::player_mp_raw(), 0);
  type("hungry");
  EXPECT_EQ(battle::unit::player_tp_raw(), 0);

  // DP already 0: the echo and the sound, nothing else.
  battle::unit::set_player_dp(0);
  clear_log();
  // Although there is no DP to take away and no change_dp is sent, the word counts as used and
  // takes the step's keys.
  const control_t denied = type("denied");
  EXPECT_EQ(battle::unit::player_dp_raw(), 0);
  EXPECT_EQ(find("change_dp"), nullptr);
  EXPECT_EQ(sounds(), std::vector<std::string>{"se001"});
  EXPECT_NE(log_line("@DENIED\t"), "");
  EXPECT_FALSE(denied.fresh_keys);
}

TEST_F(ConsoleTest, MaximumMpStepsByTwoAndNeverBelowTwo) {
  struct case_t {
    const char* word;
    int32_t before;
    int32_t after;
  } cases[] = {{"spup", 6, 8}, {"spdn", 6, 4}, {"spdn", 3, 2}, {"spdn", 2, 2}, {"spdn", 1, 2}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " from " + std::to_string(c.before));
    data::set_ivalue(data::kMaxMp, c.before);
    // 100 is above every maximum in the table, so the MP read back afterwards must equal the new
    // maximum.
    battle::unit::set_player_mp(100);
    type(c.word);
    EXPECT_EQ(data::get_ivalue(data::kMaxMp), c.after);
    EXPECT_EQ(battle::unit::player_mp_raw(), c.after) << "MP is set again within the new maximum";
    const auto* pips = find("change_mp");
    ASSERT_NE(pips, nullptr);
    // The display is sent the current MP and the maximum, which are equal here because MP is full.
    EXPECT_EQ(pips->arguments, std::to_string(c.after) + ", " + std::to_string(c.after));
  }
}

TEST_F(ConsoleTest, LevelWordsLatchAndWorkWithoutTheKey) {
  // Level 10 goes with 900 experience, the level table's row at n = 9.
  data::player_section().for_write() = {10, 10, 900};
  type("uu", false);
  EXPECT_EQ(data::player().level, 10) << "\"uu\" needs the latch of \"lvu\" or \"lvd\"";
  // "uu" had no effect, so it is cleared and can't run into the "lvu" typed next.
  TypedTextEndsWith(nullptr);

  // The word does two things: it raises the level from 10 to 11, and it sets the latch that lets
  // "uu" and "nn" work without the Application key.
  type("lvu");
  EXPECT_TRUE(mode_->general->level_latch);
  const int32_t after_lvu = data::player().level;
  EXPECT_EQ(after_lvu, 11);
  EXPECT_EQ(player_->hp(), player_->max_hp()) << "a level change heals fully";

  // Hit points are lowered first, so that full hit points afterwards prove the heal and not merely
  // that nothing changed.
  player_->set_hp(1.0, false);
  type("uu", false);
  EXPECT_EQ(data::player().level, 12);
  EXPECT_EQ(player_->hp(), player_->max_hp());
  type("nn", false);
  EXPECT_EQ(data::player().level, 11);
  EXPECT_NE(log_line("@UU\t"), "");
  EXPECT_NE(log_line("@NN\t"), "");

  player_->set_hp(1.0, false);
  type("full");
  EXPECT_EQ(data::player().level, kLevelCap) << "the player goes to the cap of configuration 5";
  EXPECT_EQ(player_->hp(), player_->max_hp());
}

// ---- The state dump ----

// The dump of "log" on a 3 x 2 room with the player and an item beside it.
TEST_F(ConsoleTest, LogWritesTheStateDump) {
  // The controller goes before the room is rebuilt and the player replaced, and a new one is made
  // once the floor is complete.
  if (auto made = controller()) made->suicide();
  remove_player();
  ASSERT_TRUE(build_rectangle(3, 2));
  player_ = put_player_unit({2, 2});
  put_object(item_race(6), {3, 2});
  data::player_section().for_write() = {3, 3, 200};
  fresh_controller();
  // A first dump loads the tables this fixture leaves out (their notes go
  // to the log once).
  type("log");
  clear_log();

  // Done by hand because type() clears the screen's records and steps at once, leaving no moment
  // in between to log the two messages that the dump must end with.
  for (char c : std::string("log")) AppendTypedChar(c);
  screen_->records.clear();
  screen_->log("The floor begins.");
  screen_->log("A second message.");
  const control_t after = step(poll_t::of_keys({kAppsKey}));
  EXPECT_FALSE(ended());
  EXPECT_TRUE(after.fresh_keys) << "the dump leaves the step's keys";
  EXPECT_EQ(sounds(), std::vector<std::string>{"se001"});
  // The floor line, the bag items that count (none), the units, the floor
  // objects, the grid (its own dump), the drop tables (empty here) and the
  // message log.
  const char* const expected[] = {
      "@LOG\tserial:5 floor:6 level:7 type:normal style:Normal item:5 trap:5 difficulty:Hard",
      "-------------------------",
      "-------------------------",
      "R(16777733) Pos:(2,2),South Lv:3 HP:50/50 MP:0/0 TP:1 DP:0/0 condition:",
      " Pos:(3,2)",
      "-------------------------",
      "---------------------------------",
      "room: 1",
      "rink: 1",
      "",
      "001   ",
      "      ",
      "",
      "---------------------------------",
      "grid        (7,7)",
      "        #######",
      "        #######",
      "        ##000##",
      "        ##000##",
      "        #######",
      "        #######",
      "        #######",
      "-------------------------",
      "item",
      "trap",
      "stopper",
      "The floor begins.",
      "A second message.",
      "-------------------------",
  };
  std::string joined;
  for (const char* line : expected) joined += std::string(line) + "\n";
  // Compares the whole log, so an extra, missing or reordered line fails as well as a changed one.
  EXPECT_EQ(log_text(), joined);
}

// ---- Floor log lines ----

TEST(FloorLogLine, TypeNamesAndFlags) {
  // The words hold the number in the low 16 bits, the type in the next 8 and the flags on top:
  // 0x0203 << 16 with 3 is floor 3, type 3 (boss), flag 0x02 (pre_boss). A type without a name
  // prints as its number in parentheses, and a null prefix leaves out the tab too.
  struct case_t {
    const char* prefix;
    uint32_t words;
    const char* text;
  } cases[] = {
      {"after ", 3u | 0x0203u << 16, "after \tserial:12 floor:3 level:5 type:boss:pre_boss"},
      {nullptr, 3u | 0x0009u << 16, "serial:12 floor:3 level:5 type:(9)"},
      {nullptr, 65535u | 0x1F00u << 16,
       "serial:12 floor:65535 level:5 type:normal:no_rest:pre_rest:pre_boss:last:all_last"},
      {"x", 1u | 0x0005u << 16, "x\tserial:12 floor:1 level:5 type:rescue"},
  };
  for (const case_t& c : cases) {
    std::ostringstream out;
    plovik::battle::log_floor(out, c.prefix, 12, 5, c.words);
    EXPECT_EQ(out.str(), c.text);
  }
}

TEST_F(ConsoleTest, CurrentFloorLineWithMazeRank) {
  // The second number is printed only within a maze rank: rank 0 hides the option 5 altogether,
  // and with rank 2 the option 0 is left off while 3 gives "maze_like:2:3".
  struct case_t {
    int32_t rank;
    int32_t second;
    const char* tail;
  } cases[] = {
      {0, 5, " style:Normal item:5 trap:5 difficulty:Hard"},
      {2, 0, " style:Normal item:5 trap:5 maze_like:2 difficulty:Hard"},
      {2, 3, " style:Normal item:5 trap:5 maze_like:2:3 difficulty:Hard"},
  };
  for (const case_t& c : cases) {
    data::floor_context().maze_rank = c.rank;
    data::floor_context().floor_option = c.second;
    std::ostringstream out;
    plovik::battle::describe_current_floor(out, *mode_, "p");
    EXPECT_EQ(out.str(), std::string("p\tserial:5 floor:6 level:7 type:normal") + c.tail);
  }
}

TEST(DirectionName, NamesAndNumbers) {
  // Directions run clockwise from 0 at north to 7 at north-west. -1 has its own name, and other
  // numbers outside that range print as they are.
  const std::pair<int32_t, const char*> cases[] = {{0, "North"},    {1, "NE"}, {4, "South"}, {7, "NW"},
                                                   {-1, "Unknown"}, {8, "8"},  {-2, "-2"}};
  for (const auto& [dir, name] : cases) EXPECT_EQ(plovik::battle::direction_name(dir), name);
}

// ---- Position texts ----

TEST_F(ConsoleTest, PositionTextsOfTheCursor) {
  // A reference to the controller's live cursor, so the assignments below change what the text
  // functions read.
  battle::floor_cursor_t& c = *main().cursor;
  // An unset cursor holds NaN floats, the lowest int32_t as its cells and an index of -1, and the
  // texts must print these as they are.
  c = battle::floor_cursor_t{};
  EXPECT_EQ(plovik::battle::pointer_state_text(main()), "OffScreen world(nan,nan,nan) screen(nan,nan)");
  EXPECT_EQ(plovik::battle::pointer_float_text(main()),
            "grid(nan,nan) internal(nan,nan:-1) offset(nan,nan) dir(nan)");
  const std::string turn = " turn(" + std::to_string(mode_->turn) + ":" + std::to_string(mode_->step_no) +
                           ":" + std::to_string(mode_->player_turns) + ")";
  EXPECT_EQ(plovik::battle::pointer_cell_text(main()),
            "grid(-2147483648,-2147483648) internal(-2147483648,-2147483648:-1) "
            "offset(-2147483648,-2147483648) dir(Unknown)" +
                turn);

  c.captured = 1;
  c.world_x = 1.5f, c.world_y = 0, c.world_z = -2.25f;
  c.screen_x = 320, c.screen_y = 240;
  // These are internal coordinates. The "grid" part of the text subtracts 2 from each, so 6.5 and
  // 4 print as 4.5 and 2, while "internal" shows them unchanged.
  c.grid_x = 6.5f, c.grid_z = 4;
  c.off_x = 0.5f, c.off_z = -2;
  // The angle is kept in radians and printed in degrees, so pi / 2 reads 90.
  c.angle = std::numbers::pi_v<float> / 2;
  c.cell_x = 6, c.cell_z = 4;
  c.off_cell_x = 0, c.off_cell_z = -2;
  c.dir = 2;
  EXPECT_EQ(plovik::battle::pointer_state_text(main()), "On Screen world(1.5,0,-2.25) screen(320,240)");
  // Cells are numbered row by row: x plus the grid's width times z.
  const int32_t index = 6 + stratum::grid_size().width * 4;
  EXPECT_EQ(plovik::battle::pointer_float_text(main()),
            "grid(4.5,2) internal(6.5,4:" + std::to_string(index) + ") offset(0.5,-2) dir(90)");
  EXPECT_EQ(plovik::battle::pointer_cell_text(main()),
            "grid(4,2) internal(6,4:" + std::to_string(index) + ") offset(0,-2) dir(East)" + turn);
  // The capital letter tells the two states apart: "On Screen" for a captured cursor, "on screen"
  // for one that is merely inside.
  c.captured = 0;
  c.inside = 1;
  EXPECT_EQ(plovik::battle::pointer_state_text(main()).substr(0, 9), "on screen");
}

// The overlay asks the controller's three lines in order; they go with it.
TEST_F(ConsoleTest, TheControllerRegistersThreePositionLines) {
  ASSERT_NE(mode_->debug, nullptr);
  // The overlay holds its suppliers weakly, so those already destroyed are skipped, as are those
  // that return no line.
  const auto shown = [this] {
    std::vector<std::string> lines;
    for (const auto& weak : mode_->debug->implement->text->suppliers)
      if (const auto supplier = weak.lock())
        if (const char* line = supplier->line(0)) lines.emplace_back(line);
    return lines;
  };
  main().cursor->dir = 6;
  // Other parts of the floor add lines of their own before the controller's.
  const std::vector<std::string> before = shown();
  // Must hold before the next check, which steps back three from the end.
  ASSERT_GE(before.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(before.end() - 3, before.end()),
            (std::vector<std::string>{plovik::battle::pointer_state_text(main()),
                                      plovik::battle::pointer_float_text(main()),
                                      plovik::battle::pointer_cell_text(main())}));
  EXPECT_NE(before.back().find("dir(West)"), std::string::npos);
  // Destroys the controller, so main() must not be used after it. The earlier lines were copied as
  // strings and stay valid for the comparison, which expects exactly the last three to be gone.
  main().suicide();
  EXPECT_EQ(shown(), std::vector<std::string>(before.begin(), before.end() - 3));
}

}  // namespace console_test
