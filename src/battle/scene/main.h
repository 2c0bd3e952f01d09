// The floor's controller: the object through which the player acts on a
// floor. Owned by the battle core as a self-ending node and fed the input
// once per advance sub-step, it decides whether the player may act (the
// screen has shown the last turn), latches presses made while the player may
// not, turns keys and pointer into one command, facing or view request,
// hands commands to the rules' turn step and runs what follows a command
// (pick-ups, traps, exit prompts) until the player may act again.
//
// Files: controller.cpp (readiness, latches, defeat and victory), commands.cpp
// (commands into turns), input_pass.cpp (the per-sub-step pass, the follower
// test, the floor's first view), steering.cpp (pointer, modes, hint, command
// and facing tests), after_command.cpp, floor_events.cpp, exit_prompt.cpp and
// entry_points.cpp (what follows a command, the command entry points),
// latch_keys.cpp, views.cpp, radar_keys.cpp and floor_marks.cpp (the menu
// keys, the log and manual views, the radar modes, the floor marks).
#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/mode/scene_control.h"
#include "battle/rules_link.h"
#include "core/input/direction_keys.h"
#include "core/input/input.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "stratum/grid/grid_types.h"

namespace plovik::input {
class input_t;
}
namespace plovik::driver {
class node_t;
class container_t;
class has_push_t;
}  // namespace plovik::driver
namespace plovik::Interface {
class interface_t;
}

namespace plovik::battle {

class key_config_t;
struct device_frame_t;
}  // namespace plovik::battle
namespace plovik::data::KEYCFG {
struct devices_t;
}
namespace plovik::battle {
class event_collector_t;

namespace unit {
class lower_t;
class litem_t;
class ltrap_t;
}  // namespace unit

// What one sub-step's input allows, built from the core's input state.
struct control_t {
  double step = 0;             // seconds of this sub-step
  bool window_active = false;  // the game window is the active window
  bool on_top = false;         // the battle's process is the top of the process stack
  bool controls = false;       // game input is allowed this sub-step
  bool fresh_keys = false;     // edge-triggered input may still be taken; cleared by whoever takes it
  input::input_t* pointer = nullptr;  // the core's pointer and direction record; null in some tests
  const device_frame_t* devices = nullptr;

  // From the core's state: fresh_keys is the state's accept_input.
  static control_t from(inputter::state_t& state, const device_frame_t& devices);
};

// A press remembered with its time; taken only within 0.3 s.
struct latch_t {
  double time = std::numeric_limits<double>::lowest();
  uint8_t set = 0;
};
struct value_latch_t {
  double time = std::numeric_limits<double>::lowest();
  int32_t value = 0;
};
constexpr double kLatchWindow = 0.3;

// The pointer's place on the floor.
struct floor_cursor_t {
  static constexpr int32_t kUnset = INT32_MIN;
  float screen_x = NAN, screen_y = NAN;
  float world_x = NAN, world_y = NAN, world_z = NAN;
  float grid_x = NAN, grid_z = NAN;
  int32_t cell_x = kUnset, cell_z = kUnset;
  float player_x = NAN, player_z = NAN;
  float off_x = NAN, off_z = NAN;
  int32_t off_cell_x = kUnset, off_cell_z = kUnset;
  float angle = NAN;
  int32_t dir = -1;
  float last_screen_x = NAN, last_screen_y = NAN;
  uint8_t captured = 0;
  uint8_t inside = 0;
};

// What the pointer hovers over, for clicks.
struct attack_hint_t {
  uint8_t active = 0;
  std::vector<std::shared_ptr<void>> marks;
  int32_t cell_x = 0, cell_z = 0;  // floor_cursor_t::kUnset forces a new update
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint8_t own = 0;
  uint8_t far = 0;
  float last_screen_x = -1.0f, last_screen_y = -1.0f;
};

// A direction remembered from the keys or the pointer: the direction
// channel's direction and event (2 just pressed, 1 repeat, -1 held).
struct direction_record_t {
  int32_t dir = -1;
  int32_t state = 0;
};

// A multi-step walk a skill left, handed over by the game-state interface.
struct auto_walk_t {
  int32_t steps_left = 0;
  uint8_t flag = 0;
  int32_t last_x = 0;
  int32_t last_z = 0;
  std::map<std::weak_ptr<unit::unit_t>, cell_t, std::owner_less<std::weak_ptr<unit::unit_t>>> placements;
};

// The attack reach shown in the player's facing (kept by the floor marks):
// `timer` is 0 while idle, else the time to show it at, or the largest double
// once shown; `facing` the player's facing it was built for.
struct range_preview_t {
  double timer = 0;
  int32_t facing = -1;
  std::shared_ptr<void> overlay;
};

// The command-ran flag: a command ran since the last after-command save.
bool& command_ran();

class main_t : public suicider::node_t,
               public suicider::has_on_suicide,
               public inputter::node_t,
               public scene_control_t {
 public:
  using node_ptr = std::shared_ptr<driver::node_t>;
  using unit_ptr = std::shared_ptr<unit::unit_t>;

  // The floor objects still to handle after a move: {object, walked flag}.
  struct lowers_t {
    std::vector<std::pair<std::weak_ptr<unit::lower_t>, uint8_t>> entries;
  };
  // What a pick-up or trap event did.
  struct event_result_t {
    uint8_t taken = 0;
    uint8_t stop = 0;
    int32_t bag_index = -1;
    std::weak_ptr<driver::node_t> node_ref;
    node_ptr node;
  };
  // A command of the command test: kind 0 none, 1 move, 2 stand or turn, 3 attack.
  struct command_t {
    int32_t kind = 0;
    int32_t direction = -1;
  };
  // A facing of the facing test.
  struct facing_t {
    int32_t direction = -1;
    bool from_pointer = false;
  };
  // A quick key's record: its flags and the skill it uses.
  struct quick_t {
    uint32_t flags = 0;
    int32_t skill_id = 0;
  };
  // What the rules' pick-up on a cell did.
  struct pick_up_t {
    std::vector<std::shared_ptr<unit::litem_t>> picked;
    std::vector<std::shared_ptr<unit::litem_t>> left;
    uint8_t blocked = 0;
  };

  // Made only through the pre-shared factory: registers with the battle's core.
  main_t(const std::shared_ptr<main_t>& self, system_t::implement_t& system, uint32_t* shown_step);
  ~main_t() override;

  // ---- Readiness (controller.cpp) ----
  void input(inputter::state_t& state) override;  // builds the control record, then on_input
  void on_suicide(bool /*by_owner*/) override {}
  bool skip_allowed() const override;
  bool busy() const;
  bool can_take_command(const control_t& control) const;
  void refresh(control_t& control);
  // Drops ended views from the back; true while one is left.
  bool modal_open() const;
  // Takes a latch: its value when at most 0.3 s old; cleared either way.
  uint8_t take(latch_t& latch);
  int32_t take(value_latch_t& latch);
  void clear_latches();
  double now() const;
  // The clock the controller reads (tests inject one); null the monotonic clock.
  static void set_clock(double (*clock)());

  // ---- Commands into turns (commands.cpp) ----
  void command_move(unit::unit_t& unit, bool action_flag, control_t& control, int32_t direction);
  void command_stand(unit::unit_t& unit, bool action_flag, control_t& control, int32_t direction);
  void command_attack(unit::unit_t& unit, bool action_flag, control_t& control);
  void command_use(unit::unit_t& unit, bool action_flag, control_t& control, logic::use_t& use);
  void command_pass(unit::unit_t& unit, bool flag);

  // ---- The per-sub-step pass (input_pass.cpp) ----
  void on_input(control_t& control);
  void check_followers(act::order_list_t& orders, unit::player_unit_t& player);

  // ---- Steering by keys and pointer (steering.cpp) ----
  void update_cursor(const control_t& control, unit::unit_t* player);
  void read_turn_mode(const control_t& control);
  void read_diagonal_lock(const control_t& control);
  void update_attack_hint(const control_t& control);
  command_t command_input(control_t& control);
  facing_t facing_input(control_t& control);
  void update_hint_marks(control_t& control);
  bool passes_diagonal_lock(int32_t direction) const { return !diagonal_lock || (direction & 1) != 0; }

  // ---- After a command, floor events, entry points (after_command.cpp ...) ----
  void after_command_step();
  event_result_t pick_up_event(unit::litem_t& item, event_collector_t& messages);
  event_result_t trap_event(unit::ltrap_t& trap, unit::player_unit_t& player, event_collector_t& messages,
                            bool walked);
  std::weak_ptr<void> exit_prompt(unit::ltrap_t& trap, unit::player_unit_t& player, event_collector_t& messages,
                                  const node_ptr& node);
  using choice_action_t = std::function<void(const std::shared_ptr<driver::container_t>& queue)>;
  using choice_companion_t = std::function<void(const node_ptr& node, const std::weak_ptr<void>& watched)>;
  std::weak_ptr<void> open_choice(const node_ptr& node, const std::string& title, const std::string& body,
                                  choice_action_t action, choice_companion_t companion);
  // `after` is the node or queue the exit's motion follows.
  void take_exit(const std::shared_ptr<driver::has_push_t>& after, bool with_motion, int32_t exit_kind);
  void close_turn();
  bool run_command(control_t& control, command_t command);
  void turn_player(control_t& control, facing_t facing);
  bool quick_action(quick_t& quick, control_t& control);
  void open_menu(control_t& control);
  void use_shortcut(control_t& control, int32_t slot);

  // ---- Fields ----
  key_config_t* key_config = nullptr;
  system_t::implement_t* system = nullptr;
  Interface::interface_t* screen = nullptr;
  std::vector<std::shared_ptr<void>> debug_lines;
  mutable std::vector<std::weak_ptr<void>> modals;
  uint32_t wheel_mark = 0;
  double last_move_time = 0;
  // The battle's (shown_step, shown_turn).
  uint32_t* shown_step = nullptr;
  std::unique_ptr<direction_record_t> pending_target;
  uint8_t ready = 0;
  uint8_t can_act = 0;
  uint8_t input_enabled = 1;
  uint8_t defeat_pending = 1;
  int32_t last_command = 0;
  int32_t after_step = 0;
  std::shared_ptr<lowers_t> after_queue;
  std::unique_ptr<floor_cursor_t> cursor;
  attack_hint_t attack_hint;
  uint8_t turn_mode = 0;
  std::unique_ptr<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>> turn_overlay;
  uint8_t turn_mode_extra = 0;
  uint8_t diagonal_lock = 0;
  std::unique_ptr<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>> diagonal_overlay;
  struct visited_t {
    area_t area;
    uint8_t walked = 0;
  };
  std::vector<visited_t> visited_cells;
  range_preview_t range_preview;
  uint8_t latches_armed = 0;
  // Whether a view held the input at the last latching, and the device poll
  // at which the last such view closed: its presses were the view's.
  bool view_held = false;
  uint32_t view_closed_poll = 0;
  latch_t click_latch, action_latch, menu_latch;
  value_latch_t shortcut_latch, quick_latch;
  double hold_until = 0;
  uint32_t key_listener_a = 0, key_listener_b = 0, key_listener_c = 0;
  std::unique_ptr<auto_walk_t> auto_walk;
  // The self reference the battle core's list holds is the owner's; this is weak.
  std::weak_ptr<main_t> self;

  // ---- control (readiness, latches, commands, the input pass) ----
 public:
  // The latched keys: mode 1 tests for a press to latch (Escape and the
  // secondary pointer button open the menu too; nothing while turn_mode),
  // mode 0 takes the latch when the player may act on fresh keys.
  bool menu_pressed(control_t& control, int32_t mode);
  // The shortcut slot 1 to 10, 0 none.
  int32_t shortcut_pressed(control_t& control, int32_t mode);
  // 0x10000050 to 0x10000052 for quick 1 to 3, 0 none.
  int32_t quick_pressed(control_t& control, int32_t mode);
  // The Application key is held while the debug overlay shows: the bindings
  // then count on no device.
  bool debug_gate(const device_frame_t& frame) const;
  // The devices a binding may read this frame (none under the debug gate).
  data::KEYCFG::devices_t binding_devices(const device_frame_t& frame) const;
  // Everything of the last turn has been shown.
  bool caught_up() const;

 private:
  void attach_keys(bool attach);
  void can_act_rose(const control_t& control);
  void floor_start_reactions();
  void check_defeat(control_t& control);
  void check_victory(control_t& control, bool rose);
  bool waits_for_script() const;
  void latch_presses(control_t& control);
  // The multi-step walk; the step of the pass to go on at: 4, 5 or 6.
  int32_t continue_walk(control_t& control);
  void run_after_commands(control_t& control);
  void turn_start_events(control_t& control);
  void cell_check();
  void per_turn(control_t& control);
  void condition_icons(double step);
  input::direction_key_codes_t direction_codes_[2]{};
  input::skip_binding_t skip_binding_{};

  // ---- steer: steering by keys and pointer (cursor.cpp, steering.cpp, facing.cpp) ----
 public:
  // When a held direction may start walking (monotonic seconds, 0 none):
  // one for every controller, so a new floor's controller sees a key that
  // is still held as held.
  static double& walk_start_time();

 private:
  // pending_target through a kept box: a direction held against a wall
  // sets it every sub-step and the facing test takes it again.
  void set_pending_target(const direction_record_t& record);
  void drop_pending_target();
  std::unique_ptr<direction_record_t> spare_target_;
  // The rules' target probes' scratch list.
  act::order_list_t probe_scratch_;
  // The pointer cast: the screen point and the view it was cast with.
  std::array<float, 24> cast_key_{};
  // What the hint's marks show: the frame's area and the pointer shape.
  area_t marked_area_;
  int32_t marked_shape_ = 0;
  // Shows the pointer again when the controller goes: a hiding by the
  // floor's keys must not outlive the floor.
  struct pointer_release_t {
    pointer_release_t() = default;
    pointer_release_t(const pointer_release_t&) = delete;
    pointer_release_t& operator=(const pointer_release_t&) = delete;
    ~pointer_release_t();
  } pointer_release_;

  // ---- events (after_command.cpp, floor_events.cpp, exit_prompt.cpp, entry_points.cpp) ----
 private:
  // Stage 0 of the after-command sequence: the floor objects to handle.
  void collect_after_queue();
  // Stage 1: the next active object of the queue; false when none was left.
  bool handle_next_object();
  // A user-interface sound, started on the screen's second queue.
  void play_sound(const char* name);

  // ---- keys helper: views, radar modes and floor marks (views.cpp, radar_keys.cpp, floor_marks.cpp) ----
 public:
  // The message log's scroll step from the wheel and the log bindings: one
  // step per call whatever the wheel moved, 0 without fresh keys.
  int32_t log_scroll_input(control_t& control);
  void open_log_view(control_t& control, int32_t offset);
  void open_manual(control_t& control);
  // Holds a view that opened as a modal one (the focus stack, `modals`),
  // then consumes the frame's keys with "se001"; false, and nothing else,
  // when the view is not alive.
  bool push_modal(control_t& control, const std::weak_ptr<void>& view);
  // The same, but only "se001" plays: the frame's keys stay unconsumed.
  bool push_modal_with_se(const std::weak_ptr<void>& view);
  // Consumes the frame's keys (with "se001" when asked) and refreshes.
  void close_key(control_t& control, bool play);

  // The radar step: -1, 0 or a positive step (only when the player may act
  // on fresh keys).
  int32_t radar_step_input(control_t& control);
  // Cycles the radar mode (script variable 5, 0 or missing counting as 2)
  // backward for a step below 1, forward otherwise, and hands it to the
  // screen's radar widget; a visible change consumes the keys with "se001".
  void cycle_radar_mode(control_t& control, int32_t step);

  // The diagonal guide and the turn mode's facing marks, shown while their
  // mode holds and the player may act; the turn marks follow the facing.
  void update_diagonal_overlay();
  void update_turn_overlay();
  void rebuild_turn_overlay();
  // The player's attack reach in its facing, 0.1 s after the player may act
  // and only with a target there; gone when a command was handled.
  void update_range_preview(bool handled);

  // ---- events helper: the follow-up valet when the player may act again (act_again.cpp) ----
 public:
  // Adds the pooled progress to the follow-up valet, or lets it join once
  // its progress is complete; true when something was queued to wait on.
  bool follow_valet_event();
  // The follow-up valet enters the floor and `carry` goes to the next one;
  // null when it did not enter.
  unit_ptr follow_valet_joins(int32_t valet_id, int32_t carry);

  // ---- console: the developer console and the position lines (console.cpp,
  // console_words.cpp, console_dump.cpp, floor_log.cpp) ----
 public:
  // The typed words of the developer console, once per pass before the
  // command input, and the cancel-to-leave; true when the step's input was
  // used up (the pass then does nothing more).
  bool debug_command(control_t& control);
  // Writes the state dump of the "log" word to the log.
  void write_state_dump();

 private:
  // The overlay's three position lines (made by the constructor).
  void register_position_texts();
  // The floor jump of "(\d+)[fF]$"; 0 no jump typed, 1 jumped, -1 refused.
  int32_t console_floor_jump(control_t& control);
  // The words tested while the Application key is held; true when the pass
  // returns `answer` at once.
  bool console_words(control_t& control, bool& answer);
  bool console_win(control_t& control);
  void console_reveal(const char* word, uint32_t bits);
  void console_level(control_t& control, int32_t delta, const char* echo);
  // Full HP, MP, TP and DP for the player and the party, then "se001".
  void console_restore(control_t& control);
  void console_end(control_t& control, int32_t kind, int32_t value, const char* echo);
  bool console_cancel_to_leave(control_t& control);
  // The echo line (the running floor's line with the word as its prefix).
  void console_echo(const char* text);
  void console_sound(const char* name);
};

// The rules' pick-up when they move the player onto `cell`.
main_t::pick_up_t pick_up_at_cell(system_t::implement_t& battle, cell_t cell);

}  // namespace plovik::battle
