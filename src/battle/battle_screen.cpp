/*
 * Supplies what the battle screen interface does when no real screen stands behind it, and routes
 * the free functions to the interface in use. Most commands here only return an empty handle, but
 * plain callbacks run at once, marks are still recorded, and notices and queries still open
 * through the box makers or the message box hooks. interface() picks the installed object or the
 * default one, so its callers need no null check. The loader, factory, makers and hooks start
 * empty and are filled in through the references their accessors return.
 */
#include "battle/battle_screen.h"

#include "core/core.h"
#include "data/battle/btText.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

namespace {

interface_t default_interface;
// Borrowed, not owned: whoever installs a screen must install another one or null before
// destroying it, or interface() would return a dangling reference.
interface_t* installed_interface = nullptr;

// Keeps the completion with the box: it runs once, when the box is answered.
std::shared_ptr<void> show_box(const std::string& text, bool question, std::function<void(bool)> answered) {
  auto& hooks = message_box_hooks();
  // Without a show hook there is no box: the handle is empty and `answered` is not called.
  if (!hooks.show) return {};
  return hooks.show(text, question, std::move(answered));
}

// On a core, the battle screen's own box when it is installed.
std::shared_ptr<void> show_notice(core::core_t* core, const std::string& text,
                                  interface_t::completion_t done) {
  // The maker takes the core by reference, so a null core has to go to the plain box even when a
  // maker is set. `done` is moved only on the branch that is taken, so it is still whole for the
  // fallback.
  if (const auto& notice = interface_t::box_makers().notice; core && notice)
    return notice(*core, text, std::move(done));
  // A notice has nothing to choose, so the hook's yes or no is ignored. An empty completion is
  // allowed and skipped.
  return show_box(text, false, [done = std::move(done)](bool) {
    if (done) done();
  });
}

// A notice waiting out its delay in the core's running time; the core owns
// it, so the caller need not keep the handle.
class delayed_notice_t : public advancer::node_t, public suicider::node_t {
 public:
  // The node registers itself while it is being built, when shared_from_this could not work yet;
  // that is why make_pre_shared hands in `self`. The members are set before the body runs, so the
  // core is given a node that is ready to advance.
  delayed_notice_t(const std::shared_ptr<delayed_notice_t>& self, core::core_t& core, std::string text,
                   interface_t::completion_t done, double delay)
      : core_(&core), text_(std::move(text)), done_(std::move(done)), remaining_(delay) {
    // The advancers drive the countdown through advance(), while adopt() gives the core its hold
    // on the node. Both are needed: one for the time to run, the other for the node to outlive a
    // dropped handle.
    core.advancers->add(self);
    core.adopt(self);
  }

  void advance(const inputter::state_t& state) override {
    // Time counts only while the state is running, so a pause holds the notice back. With a delay
    // of 0.5 and running steps of 0.2 the rest goes 0.3, 0.1, -0.1, and the box opens on the third
    // step.
    if (!state.running) return;
    remaining_ -= state.elapsed;
    if (remaining_ > 0) return;
    // The handle of the box is not kept: what the caller of open_notice got is the handle of this
    // waiting node, not of the box that follows it. Moving done_ out passes the completion on to
    // the box.
    show_notice(core_, text_, std::move(done_));
    // Comes last, so that no member is used after the node has asked to be released.
    suicide();
  }

 private:
  // A plain pointer, because the core already owns this node and a shared one back would tie the
  // two in a cycle. The node must not be advanced once the core is gone.
  core::core_t* core_;
  std::string text_;
  interface_t::completion_t done_;
  // Counts down in the same unit as state.elapsed.
  double remaining_;
};

}  // namespace

// A delay needs a core whose time it can count. With a null core, or a delay of zero or less, the
// notice opens at once, and the result is then the handle of the box itself.
std::shared_ptr<void> interface_t::open_notice(core::core_t* core, const std::string& text, completion_t done,
                                               double delay) {
  if (core && delay > 0)
    return pre_shared::make_pre_shared<delayed_notice_t>(*core, text, std::move(done), delay);
  return show_notice(core, text, std::move(done));
}

// With a maker the two texts stay apart and any nonzero option counts as true; the plain box joins
// the texts and has no use for the option. The caller gets a weak handle in both cases, so holding
// it does not keep the box open.
std::weak_ptr<void> interface_t::open_query(core::core_t* core, const std::string& question,
                                            const std::string& second, answer_t answer, int32_t option) {
  if (const auto& query = box_makers().query; core && query)
    return query(*core, question, second, std::move(answer), option != 0);
  std::string text = question;
  // "Leave?" with "Items are lost." becomes two lines in one box; without a second text there is
  // no trailing line break.
  if (!second.empty()) text += "\n" + second;
  // The wrapper lets a caller pass an empty answer, which would throw if it were called directly.
  return show_box(text, true, [answer = std::move(answer)](bool yes) {
    if (answer) answer(yes);
  });
}

// Null when no loader is set, so callers must be ready to go on without a puppet.
std::shared_ptr<puppet_t> interface_t::load_puppet(core::core_t* core, int32_t race, const D3DXVECTOR2& position,
                                                   double scale, double opacity) {
  const puppet_loader_t& loader = puppet_loader();
  return loader ? loader(core, race, position, scale, opacity) : nullptr;
}

// The static is built on the first call, so code that sets the loader during start-up does not
// depend on the order in which globals are initialised.
puppet_loader_t& puppet_loader() {
  static puppet_loader_t loader;
  return loader;
}

// Without a screen: no queue, so nothing waits and an instant callback runs
// at once; no figure, panel, sound or camera exists to change.
using command_t = interface_t::command_t;

std::shared_ptr<driver::container_t> interface_t::driver_a() { return {}; }
std::shared_ptr<driver::container_t> interface_t::driver_b() { return {}; }
command_t interface_t::tail_a() { return {}; }
command_t interface_t::tail_b() { return {}; }
interface_t::weak_node_t interface_t::first_queue_command(completion_t) { return {}; }
command_t interface_t::find_actor_node(unit_id_t) { return {}; }
command_t interface_t::find_actors_node(const std::set<unit_id_t>&) { return {}; }
command_t interface_t::find_actors_node(unit_id_t, unit_id_t, const std::vector<unit_id_t>&) { return {}; }
command_t interface_t::find_actors_node(unit_id_t, unit_id_t) { return {}; }
command_t interface_t::find_actor_node_b(unit_id_t) { return {}; }
command_t interface_t::find_actors_node_b(const std::set<unit_id_t>&) { return {}; }
command_t interface_t::wait_time(double) { return {}; }
command_t interface_t::wait_watch(std::weak_ptr<void>) { return {}; }
command_t interface_t::wait_odd(std::weak_ptr<void>) { return {}; }
command_t interface_t::wait_adv() { return {}; }
// The function runs inside this call, before it returns. A caller must have its state ready
// beforehand and cannot count on the work being deferred.
std::shared_ptr<void> interface_t::wait_drive(const completion_t& function) {
  if (function) function();
  return {};
}
// As in wait_drive, the function has already run when the caller gets its empty command back.
command_t interface_t::callback(completion_t function) {
  if (function) function();
  return {};
}
// This form takes a share of an object only to let it go. The parameter ends with the call, so an
// object moved in, such as the scaling token at the end of compose_flight, loses that reference at
// once.
command_t interface_t::callback(std::shared_ptr<void>) { return {}; }
command_t interface_t::named_callback(const std::string&, completion_t) { return {}; }
command_t interface_t::turn_start() { return {}; }
command_t interface_t::cell_command(cell_t) { return {}; }
command_t interface_t::clear_pending() { return {}; }
command_t interface_t::set_scope_actor(unit_id_t) { return {}; }
command_t interface_t::follow_actor(unit_id_t) { return {}; }
command_t interface_t::clear_busy_times() { return {}; }
command_t interface_t::block_skip(std::shared_ptr<void>) { return {}; }
void interface_t::reset_pacing(double) {}

command_t interface_t::make_actor(std::shared_ptr<const unit_actor_init_t>) { return {}; }
void interface_t::preload_figure(int32_t) {}
command_t interface_t::show_actor(unit_id_t, std::weak_ptr<void>, bool, bool, int32_t) { return {}; }
command_t interface_t::hide_actor(unit_id_t, std::weak_ptr<void>, bool, bool, int32_t) { return {}; }
command_t interface_t::erase_actor(unit_id_t) { return {}; }
command_t interface_t::ignite_actor(unit_id_t, bool, bool) { return {}; }
command_t interface_t::watch_from_actor(unit_id_t, std::weak_ptr<void>) { return {}; }
// Never busy, so code that waits for a figure to become idle can go on immediately.
bool interface_t::is_actor_busy(unit_id_t) { return false; }
// The object is not stored: the share passed in is released on return, and it lives on only if
// someone else holds it.
void interface_t::attach_to_actor(unit_id_t, std::shared_ptr<void>) {}
command_t interface_t::set_player_actor(unit_id_t) { return {}; }
command_t interface_t::place_actor(unit_id_t, cell_t) { return {}; }
command_t interface_t::turn_actor(unit_id_t, int32_t, bool, bool) { return {}; }
command_t interface_t::set_actor_height(unit_id_t, float) { return {}; }
command_t interface_t::subside(unit_id_t, double) { return {}; }
command_t interface_t::modify_actor(unit_id_t, int32_t, float, bool, int32_t) { return {}; }
command_t interface_t::motion(unit_id_t, int32_t, std::weak_ptr<void>, std::shared_ptr<void>) { return {}; }
command_t interface_t::effect(int32_t, area_t, unit_id_t, area_t) { return {}; }
command_t interface_t::voice(int32_t, int32_t, const response_map_t&) { return {}; }
command_t interface_t::speak_list(const std::vector<speech_line_t>&, const response_map_t&) { return {}; }
command_t interface_t::begin_hug(unit_id_t, unit_id_t, bool) { return {}; }
command_t interface_t::rehug(unit_id_t, unit_id_t) { return {}; }
command_t interface_t::end_hug(unit_id_t) { return {}; }
command_t interface_t::set_conditions(unit_id_t, const std::vector<int32_t>&,
                                      const std::vector<aura_request_t>&) {
  return {};
}
command_t interface_t::change_aura(unit_id_t, aura_request_t, bool) { return {}; }
command_t interface_t::footer_text(unit_id_t, const std::string&) { return {}; }
command_t interface_t::footer_update(unit_id_t, const std::string&, bool, double, double) { return {}; }
command_t interface_t::footer_gauge(unit_id_t) { return {}; }
command_t interface_t::footer_gauge_or_text(unit_id_t, const std::string&, int32_t, double, double) {
  return {};
}
command_t interface_t::footer_gauge(unit_id_t, int32_t, double, double) { return {}; }
command_t interface_t::hide_footers(std::weak_ptr<void>) { return {}; }
command_t interface_t::time_alpha(unit_id_t, double, double, double, double) { return {}; }
command_t interface_t::scale_actor(unit_id_t, float, double) { return {}; }
// Sizes and motion lengths are zero here, so times built from them shrink to nothing. A caller
// that divides by one of them must check it first.
std::pair<float, float> interface_t::actor_extent(unit_id_t) { return {0.0f, 0.0f}; }
double interface_t::motion_length(unit_id_t, const std::string&) { return 0.0; }
motion_info_t interface_t::motion_info(unit_id_t, const std::string&) { return {}; }
motion_info_t interface_t::template_motion_info(int32_t, const std::string&) { return {}; }
std::string interface_t::motion_name(int32_t) { return {}; }
void interface_t::age_residua() {}
command_t interface_t::actor_status(unit_id_t, const std::string&, bool, double, double) { return {}; }
command_t interface_t::discard(const std::vector<std::shared_ptr<void>>&) { return {}; }
// Binding to an rvalue reference moves nothing by itself. The vector keeps its contents until the
// caller's own object is destroyed or cleared, and the same goes for the overload that takes
// commands.
command_t interface_t::discard(std::vector<std::shared_ptr<void>>&&) { return {}; }
command_t interface_t::discard(std::vector<command_t>&&) { return {}; }
command_t interface_t::pop_kotodama(int32_t, area_t) { return {}; }
command_t interface_t::pop_youkon(int32_t, area_t) { return {}; }

// ---- cockpit ----
command_t interface_t::change_tp(unit_id_t, int32_t value, int32_t maximum) { return change_tp(value, maximum); }
command_t interface_t::rebind_valet_panel(unit_id_t, int32_t) { return {}; }
command_t interface_t::rebind_gauge(unit_id_t, int32_t) { return {}; }
command_t interface_t::change_valet_panel_hp(unit_id_t, double, double) { return {}; }
command_t interface_t::change_linked_turn(unit_id_t, int32_t, int32_t) { return {}; }
command_t interface_t::scope(int32_t, std::weak_ptr<void>, bool) { return {}; }

// ---- message boxes ----
interface_t::box_makers_t& interface_t::box_makers() {
  // One set for the whole program, not one for each screen. Until a maker is filled in,
  // open_notice and open_query fall back to the plain message box.
  static box_makers_t makers;
  return makers;
}

// ---- key texts ----
void interface_t::replace_pad_button_names(std::string& text) {
  // Edits the text in place; with no substituter set, the text stays as it was.
  if (const key_name_substituter_t substitute = key_name_substituter()) substitute(text);
}

interface_t::key_name_substituter_t& interface_t::key_name_substituter() {
  static key_name_substituter_t substitute = nullptr;
  return substitute;
}

// ---- radar ----
std::shared_ptr<radar_widget_t> interface_t::take_radar() { return nullptr; }
command_t interface_t::touch_radar(std::vector<int32_t>) { return {}; }
command_t interface_t::reset_radar_pings() { return {}; }

// The empty braces set the four values to 0.0 rather than leaving them undefined.
std::array<double, 4> interface_t::effect_timing(int32_t, area_t, float_point_t) { return {}; }

// ---- effects on figures ----
command_t interface_t::pop_result(world_point_t) { return {}; }
command_t interface_t::pop_result(area_t, unit_id_t) { return {}; }
command_t interface_t::pop_levelup(world_point_t, bool) { return {}; }
command_t interface_t::pop_levelup(area_t, unit_id_t, bool) { return {}; }
command_t interface_t::pop_hp(world_point_t, double, bool) { return {}; }
command_t interface_t::pop_hp(area_t, unit_id_t, double, bool) { return {}; }
command_t interface_t::pop_hp(area_t, float_point_t, unit_id_t, double, bool) { return {}; }
command_t interface_t::effect(int32_t, area_t, const unit_id_t*, size_t, size_t, const area_t*, size_t) {
  return {};
}
// The argument types select the overload that takes one unit between two areas, not the one that
// takes a list of units.
command_t interface_t::effect_at(int32_t singly_id, area_t source, unit_id_t unit, area_t target) {
  return effect(singly_id, source, unit, target);
}
command_t interface_t::effect_on_actor(int32_t, unit_id_t) { return {}; }
command_t interface_t::effect_between(int32_t, area_t, int32_t, const std::vector<const float_point_t*>&,
                                      const std::vector<const float_point_t*>&, const std::vector<cell_t>&,
                                      double) {
  return {};
}
command_t interface_t::effect_between(int32_t, area_t, int32_t, const std::vector<const float_point_t*>&,
                                      const std::vector<const float_point_t*>&, const std::vector<cell_t>&) {
  return {};
}
command_t interface_t::play_bomb_remove(unit_id_t, int32_t) { return {}; }

// ---- auras ----

// ---- figure moves ----
command_t interface_t::run(unit_id_t, cell_t, double) { return {}; }
command_t interface_t::fly(unit_id_t, cell_t, double) { return {}; }
command_t interface_t::launch(unit_id_t) { return {}; }
command_t interface_t::toss(unit_id_t, float, double, double) { return {}; }
// The token arrives as a weak pointer, so passing it here does not keep it alive. compose_flight
// holds the owning pointer until it hands it to its last callback.
command_t interface_t::hiscale(unit_id_t, std::weak_ptr<void>, float, float) { return {}; }
command_t interface_t::drop(unit_id_t, double) { return {}; }
command_t interface_t::step(unit_id_t, cell_t, int32_t, float, std::shared_ptr<warp_t>, float, double,
                            double) {
  return {};
}
command_t interface_t::step(unit_id_t, cell_t, int32_t, float, float, double, double, double) { return {}; }
command_t interface_t::move2(unit_id_t, cell_t, int32_t, bool, double) { return {}; }
command_t interface_t::recipro(unit_id_t, cell_t, float_point_t, double, double, double) { return {}; }
command_t interface_t::unit_wait(unit_id_t, std::weak_ptr<void>) { return {}; }

// ---- speech ----
command_t interface_t::speak(std::shared_ptr<const std::vector<speech_line_t>>, const response_map_t&) {
  return {};
}

// ---- death, warps and show requests ----
command_t interface_t::dead(unit_id_t, bool) { return {}; }
command_t interface_t::lend_token(unit_id_t, std::shared_ptr<warp_t>, std::shared_ptr<int>) { return {}; }

// ---- figure operations ----
command_t interface_t::play_motion(unit_id_t, const std::string&, bool, std::shared_ptr<void>, double) {
  return {};
}
command_t interface_t::play_damage(unit_id_t, std::shared_ptr<void>, double) { return {}; }
command_t interface_t::unlock_motion(unit_id_t) { return {}; }
command_t interface_t::keep_with_actor(unit_id_t, std::shared_ptr<void>) { return {}; }
command_t interface_t::hide_marker(unit_id_t, std::weak_ptr<void>) { return {}; }

// Unlike the empty commands around it, this has an effect without a screen: the set goes on to
// keep_marked, just as marker passes its ids to add_marked.
void interface_t::set_marked(const std::set<unit_id_t>& marked) { keep_marked(marked); }
// Without queues the marking happens at once.
command_t interface_t::marker(const std::set<unit_id_t>& ids) {
  add_marked(ids);
  return {};
}
command_t interface_t::set_marker_visible(uint32_t) { return {}; }
command_t interface_t::update_marker() { return {}; }
void interface_t::update_marker_now() {}
command_t interface_t::reset_markers(const std::set<unit_id_t>&) { return {}; }
command_t interface_t::marker_blind(bool) { return {}; }
// Null without a screen, as radar() is, so callers must test the pointer before using it.
cockpit_t* interface_t::cockpit() { return nullptr; }
command_t interface_t::set_pc_race(int32_t) { return {}; }
command_t interface_t::change_pc_hp(hp_gauge_t, int32_t) { return {}; }
command_t interface_t::change_mp(int32_t, int32_t) { return {}; }
command_t interface_t::mp_flash(int32_t) { return {}; }
// The overload that also takes a unit id drops the id and ends up here.
command_t interface_t::change_tp(int32_t, int32_t) { return {}; }
command_t interface_t::change_dp(int32_t) { return {}; }
command_t interface_t::change_lv(int32_t) { return {}; }
command_t interface_t::change_valet_hp(unit_id_t, bool, int32_t, int32_t) { return {}; }
command_t interface_t::set_valet_panel(unit_id_t, int32_t, int32_t) { return {}; }
void interface_t::add_valet_cockpit(const std::shared_ptr<valet_cockpit_t>&) {}
void interface_t::update_valet() {}
command_t interface_t::change_valet_turn(unit_id_t, int32_t, int32_t) { return {}; }
void interface_t::show_alert(bool) {}
// A screen without a cockpit has nothing to set up.
void interface_t::setup_cockpit(const cockpit_setup_t&) {}
command_t interface_t::show_loss(bool, bool) { return {}; }
radar_widget_t* interface_t::radar() { return nullptr; }
// Adds nothing, and the caller's list keeps what it already holds.
void interface_t::append_resources(std::vector<std::shared_ptr<void>>&) {}

command_t interface_t::log(const std::string&) { return {}; }
std::vector<std::string> interface_t::message_lines() const { return {}; }
command_t interface_t::log_unless(const std::string&) { return {}; }
command_t interface_t::play_se(const std::string&, float) { return {}; }
command_t interface_t::floor_caption(const std::string&, std::shared_ptr<void>, int32_t) { return {}; }
command_t interface_t::floor_warning(int32_t, bool) { return {}; }
std::string interface_t::guide_text(guide_key_t, int32_t) { return {}; }
// The battle system is not used. Passing a null core makes show_notice skip the notice maker and
// go straight to the message box hook.
std::weak_ptr<void> interface_t::open_notice(battle::system_t&, const std::string& text, completion_t done) {
  return show_notice(nullptr, text, std::move(done));
}
std::weak_ptr<void> interface_t::open_stable_log(int32_t, completion_t) { return {}; }
std::weak_ptr<void> interface_t::open_manual(completion_t) { return {}; }
std::shared_ptr<void> interface_t::arrow(cell_t, cell_t, const std::vector<float>&) { return {}; }
std::shared_ptr<void> interface_t::arrow_between(world_point_t, world_point_t, const std::vector<float>&) {
  return {};
}
command_t interface_t::remove_valet_panel(int32_t) { return {}; }
command_t interface_t::look_at(world_point_t, float) { return {}; }
command_t interface_t::look_at_cell(cell_t, float, float) { return {}; }
command_t interface_t::look_at_area(area_t, float, float) { return {}; }
command_t interface_t::look_at_area(area_t, float) { return {}; }
command_t interface_t::look_at_point(float, float, float) { return {}; }
command_t interface_t::camera_view(float, float, float, float) { return {}; }
command_t interface_t::camera_lens(float, float, float) { return {}; }
command_t interface_t::shake(float, double) { return {}; }
command_t interface_t::light(std::shared_ptr<void>, const D3DLIGHT9&, double, double) { return {}; }

// ---- signs ----
command_t interface_t::miasma(int32_t, bool) { return {}; }
command_t interface_t::pop_exclamation(cell_t) { return {}; }

// Only the text is passed on. The weak handle and the shared flag are ignored, so the flag keeps
// the value the caller gave it.
command_t interface_t::log_unless(const std::string& text, std::weak_ptr<void>, std::shared_ptr<bool>) {
  return log_unless(text);
}

screen_factory_t& screen_factory() {
  static screen_factory_t factory;
  return factory;
}

// The caller owns the new screen, and nothing is installed here: the free functions keep using the
// current interface until install_interface is called. Without a factory the result is a plain
// interface_t, which needs none of the three arguments.
std::unique_ptr<interface_t> make_screen(core::has_3d_t& layer, core::has_adv_t& adv,
                                         stratum::stratum_t& floor) {
  const screen_factory_t& factory = screen_factory();
  return factory ? factory(layer, adv, floor) : std::make_unique<interface_t>();
}

interface_t& interface() { return installed_interface ? *installed_interface : default_interface; }

// Null brings the default interface back. The object installed before is neither told nor
// destroyed.
void install_interface(interface_t* installed) { installed_interface = installed; }

std::shared_ptr<void> open_notice(core::core_t* core, const std::string& text, interface_t::completion_t done,
                                  double delay) {
  return interface().open_notice(core, text, std::move(done), delay);
}

// The text is looked up now and copied into a string, not when the delay ends, so a delayed notice
// shows the wording that was current at the call.
std::shared_ptr<void> open_notice_text(core::core_t* core, int32_t group, int32_t id,
                                       interface_t::completion_t done, double delay) {
  return open_notice(core, battle::text(group, id).to_std_string(), std::move(done), delay);
}

// Asks with the question alone: no second text, and an option of 1, which a query maker receives
// as true.
std::weak_ptr<void> open_query(core::core_t* core, const std::string& question,
                               interface_t::answer_t answer) {
  return interface().open_query(core, question, std::string(), std::move(answer), 1);
}

void replace_pad_button_names(std::string& text) { interface().replace_pad_button_names(text); }

// Reaches only the interface in use; the default one ignores the interval.
void reset_pacing(double interval) { interface().reset_pacing(interval); }

std::string guide_text(guide_key_t key, int32_t id) { return interface().guide_text(key, id); }

std::weak_ptr<void> open_notice(battle::system_t& system, const std::string& text,
                                interface_t::completion_t done) {
  return interface().open_notice(system, text, std::move(done));
}

// The last resort for both kinds of box. Its show function gets false for a notice and true for a
// question, and the completion it is given takes the yes or no.
message_box_hooks_t& message_box_hooks() {
  static message_box_hooks_t hooks;
  return hooks;
}

}  // namespace plovik::Interface
