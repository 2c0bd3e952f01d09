// The floor's controller on a one-room floor: the floor-objects fixture (its
// recording screen, whose waits on nodes really wait, and a fresh dungeon
// record) with a player unit in the room, a key configuration of the
// defaults, an injected clock, scripted device frames (256 key bytes and the
// button bytes of each poll), the core's direction channels, a rules double
// that returns canned order lists and moves the battle's step and turn
// numbers on, a presentation double whose orders keep the screen's first
// queue busy until the test lets them finish, and the seams of the later
// floor parts recording their calls. Everything is put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/key_config.h"
#include "battle/mode/battle_mode.h"
#include "battle/populate/floor_objects_fixture.h"
#include "battle/presentation_link.h"
#include "battle/rules_link.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/player_unit.h"
#include "core/driver/driver.h"
#include "core/input/focus_stack.h"
#include "core/input/input.h"
#include "data/game_state.h"
#include "framework/input/di_application.h"

namespace scene_fixture {

using namespace floor_objects_fixture;
namespace battle = plovik::battle;
namespace driver = plovik::driver;
using battle::control_t;
using battle::device_frame_t;
using battle::main_t;

// ---- The clock the controller reads ----

inline double& clock_now() {
  static double now = 1000.0;
  return now;
}
inline double read_clock() { return clock_now(); }

// ---- Scripted devices ----

// What the devices hold at one poll: bit 7 of a byte is "down".
struct poll_t {
  std::array<uint8_t, 256> keys{};
  std::array<uint8_t, 8> buttons{};
  std::array<uint8_t, 32> pad{};
  uint32_t pad_flags = 0;

  // The keys, buttons and pad buttons given are down.
  static poll_t of_keys(std::initializer_list<uint8_t> codes) {
    poll_t p;
    for (uint8_t c : codes) p.keys[c] = 0x80;
    return p;
  }
  poll_t& key(uint8_t code, bool down = true) {
    keys[code] = down ? 0x80 : 0;
    return *this;
  }
  poll_t& button(int n, bool down = true) {
    buttons[static_cast<size_t>(n)] = down ? 0x80 : 0;
    return *this;
  }
  poll_t& pad_button(int n, bool down = true) {
    pad[static_cast<size_t>(n)] = down ? 0x80 : 0;
    return *this;
  }
};

// The frames the controller reads, one per poll: each new poll's "previous"
// bytes are the last poll's.
class device_script_t {
 public:
  // The next poll; the frame the controller reads afterwards.
  const device_frame_t& next(const poll_t& poll) {
    frame_.keys_previous = frame_.keys;
    frame_.buttons_previous = frame_.buttons;
    frame_.pad_previous = frame_.pad;
    frame_.keys = poll.keys;
    frame_.buttons = poll.buttons;
    frame_.pad = poll.pad;
    frame_.pad_flags = poll.pad_flags;
    ++frame_.poll;
    return frame_;
  }
  // Nothing held: the next poll with everything up.
  const device_frame_t& idle() { return next(poll_t{}); }
  const device_frame_t& frame() const { return frame_; }
  device_frame_t& frame() { return frame_; }

  // The same poll written into an input object as its own poll would: the
  // old bytes become the previous ones and the poll count moves on; keys
  // tapped since the last poll (pressed and let go) go in its change history.
  static void feed(DIApplication& devices, const poll_t& poll, std::initializer_list<uint8_t> tapped = {}) {
    std::copy(std::begin(devices.keys), std::end(devices.keys), std::begin(devices.keys_previous));
    std::copy(poll.keys.begin(), poll.keys.end(), std::begin(devices.keys));
    devices.mouse_previous = devices.mouse;
    std::copy(poll.buttons.begin(), poll.buttons.end(), std::begin(devices.mouse.buttons));
    devices.pad_previous = devices.pad_state;
    std::copy(poll.pad.begin(), poll.pad.end(), std::begin(devices.pad_state.js.rgbButtons));
    for (uint8_t code : tapped) {
      devices.AddChange(
          DIInputChange{static_cast<uint8_t>(DIAPP_KEYBOARD), code, true, INT32_MIN, INT32_MIN});
      devices.AddChange(
          DIInputChange{static_cast<uint8_t>(DIAPP_KEYBOARD), code, false, INT32_MIN, INT32_MIN});
    }
    ++devices.poll_count;
  }

 private:
  device_frame_t frame_;
};

// ---- The rules double ----

// Each turn the controller hands over, as the rules saw it.
struct turn_call_t {
  int32_t step = -1;
  const battle::unit::unit_t* actor = nullptr;
  bool had_action = false;     // the action callback was not empty
  bool action_result = false;  // what it answered
  bool action_flag = false;
  bool extra = false;
};

struct rules_double_t {
  // Every call by name ("begin_command", "run_turn", "walk_step 2",
  // "still_order -1", "use_once", "use_twice", "check_follow", ...).
  std::vector<std::string> calls;
  std::vector<turn_call_t> turns;
  // Null orders appended by each run_turn (the presentation double only counts them).
  size_t orders_per_turn = 1;
  // Each run_turn moves the step number on, and the turn number when set.
  bool advance_step = true;
  bool advance_turn = true;
  // What walk_step answers and what pc_flag reads.
  bool walk_result = true;
  uint8_t pc_flag = 0;
  // check_follow's answer by unit (absent: 0).
  std::map<const battle::unit::unit_t*, int32_t> follow;
  // Orders appended by placement_orders and turn_one_orders.
  size_t placement_orders = 0;
  size_t turn_one_orders = 1;

  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c == name || c.rfind(name + " ", 0) == 0;
    return n;
  }
};

// The orders one run_orders call played.
struct played_t {
  size_t orders = 0;
  std::weak_ptr<driver::node_t> node;
};

// Ends once the test lets it (`release`) or after `drives` advances of its queue.
class orders_node_t : public driver::node_t, public driver::has_on_drive_t {
 public:
  void on_drive() override {
    if (is_finished()) return;
    if (released || (drives_left > 0 && --drives_left == 0)) end();
  }
  bool released = false;
  int32_t drives_left = -1;  // -1: only `released` ends it
};

// ---- The fixture ----

class SceneTest : public FloorObjectsTest {
 protected:
  // The player's cell: the middle of the 9 x 9 room (x and y 2 to 10).
  static constexpr grid_point_t kPlayerCell{6, 6};

  void SetUp() override {
    FloorObjectsTest::SetUp();
    saved_presentation_ = battle::presentation_table();
    saved_hooks_ = battle::scene_hooks();
    battle::presentation_table() = {};
    battle::scene_hooks() = {};
    battle::key_config_t::install(&keys_);
    battle::command_ran() = false;
    plovik::input::focus_stack().reset();
    clock_now() = 1000.0;
    main_t::set_clock(&read_clock);
    previous_devices_ = g_DIApplication;
    g_DIApplication = &devices_;
    install_rules_double();
    install_presentation_double();
    saved_boxes_ = plovik::Interface::message_box_hooks();
    plovik::Interface::message_box_hooks().show = [this](const std::string& text, bool question,
                                                         std::function<void(bool)> answered) {
      box_t box{text, question, std::move(answered), nullptr};
      if (!boxes_fail_) box.handle = std::make_shared<int>(0);
      boxes_.push_back(box);
      return std::static_pointer_cast<void>(boxes_.back().handle);
    };

    ASSERT_TRUE(build_rectangle());
    player_ = put_player_unit(kPlayerCell);
    acknowledge();
  }
  void TearDown() override {
    if (auto made = controller()) made->suicide();
    main_.reset();
    player_.reset();
    g_DIApplication = previous_devices_;
    plovik::data::result_section().reset();
    main_t::set_clock(nullptr);
    plovik::input::focus_stack().reset();
    battle::command_ran() = false;
    battle::key_config_t::install(nullptr);
    plovik::Interface::message_box_hooks() = saved_boxes_;
    battle::scene_hooks() = saved_hooks_;
    battle::presentation_table() = saved_presentation_;
    FloorObjectsTest::TearDown();
  }

  // ---- The player and the controller ----

  // A player unit of the fixture's race at the cell, facing south (4).
  std::shared_ptr<battle::unit::player_unit_t> put_player_unit(grid_point_t at) {
    const battle::unit::unit_init_t init = battle::unit::unit_init_t::from_args(
        mode_.get(), mode_->object_counter.get(), data::find_unit_record(kPlayerRace), at.x, at.y, 4,
        battle::unit::type_word::kPlayer, {1u, 2u, 3u, 4u});
    auto made = std::make_shared<battle::unit::player_unit_t>(init);
    mode_->units[made->id()] = made;
    mode_->player_ref.reset();
    return made;
  }
  // Takes the player off the floor (as a defeat does).
  void remove_player() {
    if (player_) mode_->units.erase(player_->id());
    mode_->player_ref.reset();
    player_.reset();
  }

  // Makes the controller as the floor's run does; the core owns it.
  main_t& make_controller() {
    main_ = mode_->make_main();
    EXPECT_NE(main_.lock(), nullptr) << "make_main made no controller";
    return *main_.lock();
  }
  std::shared_ptr<main_t> controller() const { return main_.lock(); }
  main_t& main() {
    auto made = main_.lock();
    if (!made) throw std::logic_error("no live controller");
    return *made;
  }

  // ---- The step pair ----

  // Everything of the last turn has been shown: the shown pair takes the battle's.
  void acknowledge() {
    mode_->shown_step = mode_->step_no;
    mode_->shown_turn = static_cast<uint32_t>(mode_->turn);
  }
  bool caught_up() const {
    return mode_->shown_step == mode_->step_no && mode_->shown_turn == static_cast<uint32_t>(mode_->turn);
  }

  // ---- Input ----

  // A sub-step's input record over the frame: the window active, the battle
  // on top, game input allowed, fresh keys; the core's direction record.
  control_t control_of(const device_frame_t& frame, bool fresh = true) {
    control_t c;
    c.step = 1.0 / 60.0;
    c.window_active = true;
    c.on_top = true;
    c.controls = true;
    c.fresh_keys = fresh;
    c.pointer = mode_->input.get();
    c.devices = &frame;
    return c;
  }
  // One sub-step of the controller over the next poll; the record as the pass left it.
  control_t step(const poll_t& poll = {}, bool fresh = true) {
    control_t c = control_of(devices_script_.next(poll), fresh);
    main().on_input(c);
    return c;
  }
  // Moves the injected clock on.
  static void wait(double seconds) { clock_now() += seconds; }

  // The core's direction channel (0 combined, 1 keys): a direction and its
  // event (2 just pressed, 1 repeat, -1 held); -1 leaves it idle.
  void set_direction(int32_t channel, int32_t dir8, int32_t event = 2) {
    plovik::input::channel_t& ch = mode_->input->channels[channel];
    if (dir8 < 0) {
      ch.make_idle();
      return;
    }
    ch.source = 1;
    ch.dir8 = dir8;
    ch.dir4 = (dir8 & 1) ? -1 : dir8;
    ch.event = event;
    ch.amount = 1.0f;
  }

  // ---- The presentation's orders ----

  // Lets every order node played so far finish, and runs the screen's queues
  // until nothing is left running.
  void finish_orders() {
    for (const played_t& p : played_)
      if (auto node = std::static_pointer_cast<orders_node_t>(p.node.lock())) node->released = true;
    screen_->finish_all();
  }
  bool orders_running() const { return screen_->driver_a()->has_running(); }
  // Keeps the screen's first queue busy (as a turn still playing) until
  // finish_orders.
  void hold_screen() {
    auto node = std::make_shared<orders_node_t>();
    driver::push(screen_->driver_a(), node);
    played_.push_back(played_t{0, node});
  }

  // ---- Message boxes (the screen's default query and notice boxes) ----

  struct box_t {
    std::string text;
    bool question = false;
    std::function<void(bool)> answered;
    std::shared_ptr<int> handle;  // the box is open while this lives
  };
  // Closes box i with the answer.
  void answer_box(size_t i, bool yes) {
    auto answered = std::move(boxes_.at(i).answered);
    boxes_.at(i).handle.reset();
    if (answered) answered(yes);
  }

  // ---- The seams ----

  // Fills every seam with a recorder of its name; the pressed-tests answer
  // the values set here.
  void record_hooks() {
    battle::scene_hooks_t& h = battle::scene_hooks();
    auto rec = [this](const char* name) { return [this, name](main_t&) { hook_calls_.emplace_back(name); }; };
    auto rec_bool = [this](const char* name, bool* answer) {
      return [this, name, answer](main_t&) {
        hook_calls_.emplace_back(name);
        return *answer;
      };
    };
    h.youkon_event = rec_bool("youkon_event", &youkon_answer_);
    h.kotodama_event = rec_bool("kotodama_event", &kotodama_answer_);
    h.follow_valet_event = rec_bool("follow_valet_event", &follow_valet_answer_);
    h.console = [this](main_t&, control_t&) {
      hook_calls_.emplace_back("console");
      return console_answer_;
    };
    h.refresh_valet_panels = rec("refresh_valet_panels");
  }
  size_t hook_count(const std::string& name) const {
    size_t n = 0;
    for (const std::string& c : hook_calls_) n += c == name || c.rfind(name + " ", 0) == 0;
    return n;
  }

  // ---- Members ----

  std::shared_ptr<battle::unit::player_unit_t> player_;
  std::weak_ptr<main_t> main_;
  battle::key_config_t keys_;
  device_script_t devices_script_;
  DIApplication devices_;
  rules_double_t rules_;
  std::vector<played_t> played_;
  std::vector<std::string> hook_calls_;
  std::vector<box_t> boxes_;
  bool boxes_fail_ = false;  // the boxes cannot open: an empty handle
  bool youkon_answer_ = false;
  bool kotodama_answer_ = false;
  bool follow_valet_answer_ = false;
  bool console_answer_ = false;

 private:
  void install_rules_double() {
    battle::rules_table_t& r = battle::rules_table();
    r.begin_command = [this](battle::unit::player_unit_t&) { rules_.calls.emplace_back("begin_command"); };
    r.run_turn = [this](int32_t step, battle::unit::unit_t& actor, battle::act::order_list_t& out,
                        std::function<bool(battle::act::order_list_t&)> action, bool action_flag,
                        bool extra) {
      rules_.calls.emplace_back("run_turn");
      turn_call_t t;
      t.step = step;
      t.actor = &actor;
      t.had_action = static_cast<bool>(action);
      if (action) t.action_result = action(out);
      t.action_flag = action_flag;
      t.extra = extra;
      rules_.turns.push_back(t);
      for (size_t i = 0; i < rules_.orders_per_turn; ++i) out.push_back(nullptr);
      if (rules_.advance_step) ++mode_->step_no;
      if (rules_.advance_turn) ++mode_->turn;
    };
    r.walk_step = [this](battle::act::order_list_t& out, battle::unit::unit_t&, int32_t direction) {
      rules_.calls.push_back("walk_step " + std::to_string(direction));
      out.push_back(nullptr);
      return rules_.walk_result;
    };
    r.still_order = [this](battle::act::order_list_t& out, battle::unit::unit_t&, int32_t direction) {
      rules_.calls.push_back("still_order " + std::to_string(direction));
      out.push_back(nullptr);
      return false;
    };
    r.use_once = [this](battle::act::order_list_t&, battle::logic::use_command_t&, int32_t) {
      rules_.calls.emplace_back("use_once");
      return true;
    };
    r.use_twice = [this](battle::act::order_list_t&, battle::logic::use_command_t&, int32_t) {
      rules_.calls.emplace_back("use_twice");
      return true;
    };
    r.pc_flag = [this](battle::unit::player_unit_t&) { return rules_.pc_flag; };
    r.check_follow = [this](battle::unit::unit_t& unit, int32_t) {
      rules_.calls.emplace_back("check_follow");
      auto it = rules_.follow.find(&unit);
      return it == rules_.follow.end() ? 0 : it->second;
    };
    r.on_follow_found = [this](battle::unit::unit_t&, battle::act::order_list_t& out,
                               battle::unit::player_unit_t&) {
      rules_.calls.emplace_back("on_follow_found");
      out.push_back(nullptr);
    };
    r.on_follow_lost = [this](battle::unit::unit_t&, battle::act::order_list_t& out,
                              battle::unit::player_unit_t&) {
      rules_.calls.emplace_back("on_follow_lost");
      out.push_back(nullptr);
    };
    r.turn_one_orders = [this](battle::act::order_list_t& out, battle::unit::player_unit_t&, int32_t,
                               std::pair<int32_t, int32_t>) {
      rules_.calls.emplace_back("turn_one_orders");
      for (size_t i = 0; i < rules_.turn_one_orders; ++i) out.push_back(nullptr);
    };
    r.placement_orders = [this](battle::act::order_list_t& out, battle::unit::unit_t&) {
      rules_.calls.emplace_back("placement_orders");
      for (size_t i = 0; i < rules_.placement_orders; ++i) out.push_back(nullptr);
    };
  }

  // run_orders keeps the screen's first queue busy with one node per call,
  // which ends when the test finishes the orders (or after `drives_per_play`
  // advances when that is set).
  void install_presentation_double() {
    battle::presentation_table().run_orders = [this](plovik::Interface::interface_t& screen,
                                                     const battle::act::order_list_t& orders) {
      auto node = std::make_shared<orders_node_t>();
      node->drives_left = drives_per_play_;
      driver::push(screen.driver_a(), node);
      played_.push_back(played_t{orders.size(), node});
      return std::static_pointer_cast<driver::node_t>(node);
    };
  }

 protected:
  // When positive, each played list ends by itself after that many advances of the queue.
  int32_t drives_per_play_ = -1;

 private:
  battle::presentation_table_t saved_presentation_;
  battle::scene_hooks_t saved_hooks_;
  plovik::Interface::message_box_hooks_t saved_boxes_;
  DIApplication* previous_devices_ = nullptr;
};

}  // namespace scene_fixture
