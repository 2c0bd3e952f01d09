// A battle screen that records what reaches it: every call with its
// arguments, and for a command the queue it started on. Commands finish only
// when the test says so; finishing runs the work a command carries (a
// callback's function) and starts what was pushed after it. The camp's four
// operations keep the default behaviour.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "core/containers.h"
#include "core/driver/driver.h"

namespace test_support {

class battle_screen_double_t : public plovik::Interface::interface_t {
 public:
  struct record_t {
    std::string name;
    // The arguments as text, separated by ", ".
    std::string arguments;
    // 'a' or 'b' once the command started on that queue; 0 for a call that
    // is no command or a command not started.
    char queue = 0;
    bool finished = false;
  };

  using actor_t = plovik::Interface::actor_t;
  using area_t = plovik::Interface::area_t;
  using aura_request_t = plovik::Interface::aura_request_t;
  using cell_t = plovik::Interface::cell_t;
  using cockpit_t = plovik::Interface::cockpit_t;
  using guide_key_t = plovik::Interface::guide_key_t;
  using hp_gauge_t = plovik::Interface::hp_gauge_t;
  using radar_widget_t = plovik::Interface::radar_widget_t;
  using response_map_t = plovik::Interface::response_map_t;
  using speech_line_t = plovik::Interface::speech_line_t;
  using unit_actor_init_t = plovik::Interface::unit_actor_init_t;
  using unit_id_t = plovik::Interface::unit_id_t;
  using valet_cockpit_t = plovik::Interface::valet_cockpit_t;
  using world_point_t = plovik::Interface::world_point_t;

  battle_screen_double_t();
  ~battle_screen_double_t() override;
  battle_screen_double_t(const battle_screen_double_t&) = delete;
  battle_screen_double_t& operator=(const battle_screen_double_t&) = delete;

  // Every call, in order.
  std::vector<record_t> records;
  // The names of the records, in order.
  std::vector<std::string> names() const;
  // The first record of that name, or null.
  const record_t* find(const std::string& name) const;

  // One frame of both queues (dummies and joins end on it).
  void advance();
  // Finishes the commands started so far and answers the open boxes.
  void finish_started();
  // Finishes commands and advances until no command is left running.
  void finish_all();

  using interface_t::open_notice;
  std::shared_ptr<plovik::driver::container_t> driver_a() override;
  std::shared_ptr<plovik::driver::container_t> driver_b() override;
  command_t tail_a() override;
  command_t tail_b() override;
  weak_node_t first_queue_command(completion_t function) override;
  command_t wait_time(double seconds) override;
  command_t wait_watch(std::weak_ptr<void> watched) override;
  command_t find_actor_node(unit_id_t unit) override;
  command_t find_actors_node(const std::set<unit_id_t>& units) override;
  command_t find_actors_node(unit_id_t a, unit_id_t b, const std::vector<unit_id_t>& subjects) override;
  command_t find_actors_node(unit_id_t a, unit_id_t b) override;
  command_t find_actor_node_b(unit_id_t unit) override;
  command_t find_actors_node_b(const std::set<unit_id_t>& units) override;
  command_t wait_odd(std::weak_ptr<void> watched) override;
  command_t wait_adv() override;
  // Queued on the first queue: it runs in that queue's turn.
  std::shared_ptr<void> wait_drive(const completion_t& function) override;
  command_t callback(completion_t function) override;
  command_t callback(std::shared_ptr<void> held) override;
  command_t named_callback(const std::string& name, completion_t function) override;
  command_t turn_start() override;
  command_t cell_command(cell_t cell) override;
  command_t clear_pending() override;
  command_t set_scope_actor(unit_id_t unit) override;
  command_t follow_actor(unit_id_t unit) override;
  command_t clear_busy_times() override;
  command_t block_skip(std::shared_ptr<void> object) override;
  void reset_pacing(double interval) override;
  command_t make_actor(std::shared_ptr<const unit_actor_init_t> record) override;
  void preload_figure(int32_t race) override;
  command_t show_actor(unit_id_t id, std::weak_ptr<void> handle, bool at_once, bool next_at_once,
                       int32_t order_key) override;
  command_t hide_actor(unit_id_t id, std::weak_ptr<void> handle, bool at_once, bool next_at_once,
                       int32_t order_key) override;
  command_t erase_actor(unit_id_t id) override;
  command_t ignite_actor(unit_id_t id, bool ignited, bool flag) override;
  command_t watch_from_actor(unit_id_t id, std::weak_ptr<void> object) override;
  bool is_actor_busy(unit_id_t id) override;
  void attach_to_actor(unit_id_t id, std::shared_ptr<void> object) override;
  command_t set_player_actor(unit_id_t id) override;
  command_t place_actor(unit_id_t id, cell_t cell) override;
  command_t turn_actor(unit_id_t id, int32_t direction, bool tilt, bool snap) override;
  command_t set_actor_height(unit_id_t id, float height) override;
  command_t subside(unit_id_t id, double rate) override;
  command_t modify_actor(unit_id_t id, int32_t appearance, float scale, bool mutant, int32_t value) override;
  command_t motion(unit_id_t id, int32_t index, std::weak_ptr<void> watched, std::shared_ptr<void> keep) override;
  command_t effect(int32_t singly_id, area_t source, unit_id_t unit, area_t target) override;
  command_t voice(int32_t race, int32_t code, const response_map_t& responses) override;
  command_t speak_list(const std::vector<speech_line_t>& lines, const response_map_t& responses) override;
  command_t speak(std::shared_ptr<const std::vector<speech_line_t>> lines,
                  const response_map_t& responses) override;
  command_t begin_hug(unit_id_t unit, unit_id_t partner, bool instant) override;
  command_t rehug(unit_id_t holder, unit_id_t held) override;
  command_t end_hug(unit_id_t id) override;
  command_t set_conditions(unit_id_t id, const std::vector<int32_t>& ids,
                           const std::vector<aura_request_t>& auras) override;
  command_t change_aura(unit_id_t id, aura_request_t aura, bool on) override;
  command_t footer_text(unit_id_t id, const std::string& text) override;
  command_t footer_update(unit_id_t id, const std::string& label, bool pinch, double hp,
                          double max_hp) override;
  command_t footer_gauge(unit_id_t id) override;
  command_t actor_status(unit_id_t id, const std::string& label, bool pinch, double hp,
                         double max_hp) override;
  command_t discard(const std::vector<std::shared_ptr<void>>& nodes) override;
  command_t discard(std::vector<std::shared_ptr<void>>&& nodes) override;
  command_t discard(std::vector<command_t>&& nodes) override;
  command_t pop_kotodama(int32_t id, area_t area) override;
  command_t pop_youkon(int32_t amount, area_t area) override;
  void set_marked(const std::set<unit_id_t>& marked) override;
  command_t marker(const std::set<unit_id_t>& ids) override;
  command_t set_marker_visible(uint32_t reveal) override;
  command_t update_marker() override;
  void update_marker_now() override;
  cockpit_t* cockpit() override;
  command_t set_pc_race(int32_t race) override;
  command_t change_pc_hp(hp_gauge_t gauge, int32_t current) override;
  command_t change_mp(int32_t value, int32_t maximum) override;
  command_t mp_flash(int32_t pip) override;
  command_t change_tp(int32_t value, int32_t maximum) override;
  command_t change_dp(int32_t value) override;
  command_t change_lv(int32_t level) override;
  command_t change_valet_hp(unit_id_t id, bool flag, int32_t hp, int32_t max_hp) override;
  command_t set_valet_panel(unit_id_t id, int32_t valet, int32_t value) override;
  void add_valet_cockpit(const std::shared_ptr<valet_cockpit_t>& record) override;
  void update_valet() override;
  command_t change_valet_turn(unit_id_t valet, int32_t value, int32_t maximum) override;
  void show_alert(bool shown) override;
  command_t show_loss(bool shown, bool flag) override;
  radar_widget_t* radar() override;
  command_t log(const std::string& text) override;
  command_t log_unless(const std::string& text) override;
  command_t play_se(const std::string& name, float volume) override;
  command_t floor_caption(const std::string& text, std::shared_ptr<void> token, int32_t value) override;
  command_t floor_warning(int32_t stage, bool quiet) override;
  std::string guide_text(guide_key_t key, int32_t id) override;
  std::weak_ptr<void> open_notice(plovik::battle::system_t& system, const std::string& text,
                                  completion_t done) override;
  std::weak_ptr<void> open_stable_log(int32_t offset, completion_t done) override;
  std::weak_ptr<void> open_manual(completion_t done) override;
  std::shared_ptr<void> arrow(cell_t start, cell_t end, const std::vector<float>& values) override;
  command_t look_at(world_point_t point, float rate) override;
  command_t look_at_cell(cell_t cell, float height, float rate) override;
  command_t look_at_area(area_t area, float height, float rate) override;
  command_t look_at_area(area_t area, float height) override;
  command_t look_at_point(float x, float y, float height) override;
  command_t camera_view(float yaw, float pitch, float distance, float rate) override;
  command_t camera_lens(float fov, float second, float rate) override;
  command_t shake(float amplitude, double seconds) override;
  command_t light(std::shared_ptr<void> owner, const D3DLIGHT9& record, double rise, double fall) override;
  // The set-up as "race level [figures] [maxima] floor [tail]".
  void setup_cockpit(const plovik::Interface::cockpit_setup_t& setup) override;

 private:
  class command_node_t;

  command_t command(const char* name, std::string arguments, completion_t work);
  weak_node_t queue_command(const char* name, completion_t work);
  std::weak_ptr<void> dialog(const char* name, std::string arguments, completion_t done);
  void note(const char* name, std::string arguments);
  char queue_of(const plovik::driver::node_t& node) const;

  plovik::advancer::container_t advancers_;
  std::shared_ptr<plovik::driver::container_t> queue_a_;
  std::shared_ptr<plovik::driver::container_t> queue_b_;
  std::vector<std::weak_ptr<command_node_t>> commands_;
  // Open boxes: the handle the caller sees and the completion run on finish.
  std::vector<std::pair<std::shared_ptr<void>, completion_t>> dialogs_;

  // ---- act D ----
 public:
  // Commands of their names with their arguments; keep_with_actor holds its
  // object until it is finished.
  command_t keep_with_actor(unit_id_t id, std::shared_ptr<void> object) override;
  command_t dead(unit_id_t unit, bool at_once) override;
  command_t marker_blind(bool on) override;
  command_t footer_gauge(unit_id_t id, int32_t mode, double value, double maximum) override;
  command_t effect_on_actor(int32_t singly_id, unit_id_t unit) override;
  // Recorded as "effect" with the source and the list of "unit (area)".
  command_t effect(int32_t singly_id, area_t source, const unit_id_t* units, size_t count, size_t unit_stride,
                   const area_t* targets, size_t target_stride) override;
  // Noted as "motion_length" (unit, name); answers the unit's entry of
  // motion_lengths, else the name's entry of motion_lengths_by_name, else 0
  // (as for a figure without the motion).
  double motion_length(unit_id_t id, const std::string& name) override;
  std::map<unit_id_t, double> motion_lengths;
  std::map<std::string, double> motion_lengths_by_name;

  // ---- act A ----
 public:
  // Commands "run" (unit, cell, seconds) and "lend_token" (unit, warp, token).
  command_t run(unit_id_t id, cell_t target, double seconds) override;
  command_t lend_token(unit_id_t unit, std::shared_ptr<plovik::Interface::warp_t> warp,
                       std::shared_ptr<int> token) override;

 public:
  // Commands of their names with their arguments; a warp shows as set or
  // null, recipro's turn point as its two coordinates.
  command_t step(unit_id_t id, cell_t cell, int32_t direction, float hop,
                 std::shared_ptr<plovik::Interface::warp_t> warp, float distance, double out_seconds,
                 double hold_seconds) override;
  command_t step(unit_id_t id, cell_t cell, int32_t direction, float hop, float distance, double out_seconds,
                 double hold_seconds, double back_seconds) override;
  command_t move2(unit_id_t id, cell_t target, int32_t end_direction, bool smoke, double seconds) override;
  command_t recipro(unit_id_t id, cell_t home, plovik::Interface::float_point_t turn, double out_seconds,
                    double hold_seconds, double back_seconds) override;
  command_t time_alpha(unit_id_t id, double level, double end_time, double rise_time,
                       double fall_time) override;
  command_t scale_actor(unit_id_t id, float target, double seconds) override;
  command_t play_damage(unit_id_t id, std::shared_ptr<void> keep, double seconds) override;
  command_t unlock_motion(unit_id_t id) override;
  command_t launch(unit_id_t id) override;
  // Answers the unit's entry of motion_infos (every name alike), else no
  // timing; not recorded.
  plovik::Interface::motion_info_t motion_info(unit_id_t id, const std::string& name) override;
  std::map<unit_id_t, plovik::Interface::motion_info_t> motion_infos;
 public:
  // Recorded as "effect_between" (effect, user area, facing, [first points],
  // [second points], [cells]), each point "(x z)".
  command_t effect_between(int32_t effect_id, area_t user, int32_t facing,
                           const std::vector<const plovik::Interface::float_point_t*>& first,
                           const std::vector<const plovik::Interface::float_point_t*>& second,
                           const std::vector<cell_t>& cells) override;
  // Noted as "effect_timing" (effect, user area, target point); answers the
  // effect's entry of effect_timings, else zeros.
  std::array<double, 4> effect_timing(int32_t effect_id, area_t user,
                                      plovik::Interface::float_point_t target) override;
  std::map<int32_t, std::array<double, 4>> effect_timings;

  // ---- io ----
 public:
  // Recorded as "arrow_between" with both points and the values.
  std::shared_ptr<void> arrow_between(world_point_t from, world_point_t to,
                                      const std::vector<float>& values) override;
  // A command "remove_valet_panel" with the valet id.
  command_t remove_valet_panel(int32_t valet) override;

  // ---- console ----
 public:
  // The texts of the "log" calls, in order.
  std::vector<std::string> message_lines() const override;

  // ---- lead ----
 public:
  // A screen that presents nothing: the two queues are null and every
  // command is recorded but gives no node.
  bool presents_nothing = false;
  // The arguments of every record of that name, in order.
  std::vector<std::string> calls(const std::string& name) const;

  // ---- act C ----
 public:
  // Each a command recorded under its name with its arguments.
  command_t rebind_gauge(unit_id_t unit, int32_t level) override;
  command_t change_linked_turn(unit_id_t unit, int32_t turn, int32_t turns) override;
  command_t scope(int32_t key, std::weak_ptr<void> target, bool immediate) override;
  command_t pop_hp(area_t area, unit_id_t unit, double value, bool zero_is_loss) override;
  command_t pop_levelup(area_t area, unit_id_t unit, bool with_sound) override;

 public:
  // Each a command recorded under its name with its arguments (hiscale's
  // watched object as "live" or "expired").
  command_t pop_result(area_t area, unit_id_t unit) override;
  command_t fly(unit_id_t id, cell_t target, double seconds) override;
  command_t toss(unit_id_t id, float height, double seconds, double span) override;
  command_t hiscale(unit_id_t id, std::weak_ptr<void> watched, float reference_height, float scale) override;
 public:
  // Each a command recorded under its name with its arguments.
  command_t play_bomb_remove(unit_id_t unit, int32_t strength) override;
  command_t touch_radar(std::vector<int32_t> cells) override;
  command_t reset_markers(const std::set<unit_id_t>& ids) override;
  command_t hide_marker(unit_id_t id, std::weak_ptr<void> object) override;
  // Recorded as "log_unless" with the text, the owner and the skip flag.
  command_t log_unless(const std::string& text, std::weak_ptr<void> owner,
                       std::shared_ptr<bool> skip) override;

 protected:
  // A command recorded under `name` with the arguments a deriving double
  // wrote out itself.
  command_t recorded_command(const char* name, std::string arguments);
};

}  // namespace test_support
