// The facade's heads-up operations: each makes an instant command that, when
// its turn in a queue comes, hands its arguments to the cockpit. A command
// whose cockpit has gone with its screen does nothing.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/commands/command.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "battle/valet_cockpit.h"

namespace plovik::Interface {

namespace {

// An instant command running `apply` on the cockpit.
template <class F>
interface_t::command_t cockpit_command(implement_t& body, F apply) {
  // The weak pointer lets a queued command outlive the cockpit without keeping it alive. The
  // lambda is mutable so that an operation may change what it captured, as floor_caption() does
  // with its token.
  return make_command<callback_t>(&body, [weak = std::weak_ptr<cockpit_t>(body.cockpit),
                                          apply = std::move(apply)]() mutable {
    if (const std::shared_ptr<cockpit_t> cockpit = weak.lock()) apply(*cockpit);
  });
}

}  // namespace

// A plain pointer without ownership, null when there is no cockpit.
cockpit_t* screen_t::cockpit() { return body().cockpit.get(); }

void screen_t::setup_cockpit(const cockpit_setup_t& setup) {
  // Runs at once instead of through a queue, so the panels exist when this returns, provided there
  // is a core.
  if (body().cockpit) body().cockpit->setup(setup);
}

auto screen_t::log(const std::string& text) -> command_t {
  // The empty owner means that no caller's object holds the line.
  return cockpit_command(body(), [text](cockpit_t& cockpit) { cockpit.add_log_line(text, {}); });
}

// The battle hands no skip flag over: the line is always written.
auto screen_t::log_unless(const std::string& text) -> command_t { return log(text); }

std::vector<std::string> screen_t::message_lines() const {
  std::vector<std::string> lines;
  if (const cockpit_t* cockpit = body_ptr_->cockpit.get()) {
    lines.reserve(cockpit->history.size());
    // The history holds pointers into the cockpit's pool; copying the strings gives the caller
    // lines that do not depend on the cockpit's lifetime.
    for (const std::string* line : cockpit->history) lines.push_back(*line);
  }
  return lines;
}

std::weak_ptr<void> screen_t::open_stable_log(int32_t offset, completion_t done) {
  // Without a cockpit nothing opens and `done` is dropped without being run, so a caller waiting
  // for it must check the returned pointer.
  if (!body().cockpit) return {};
  return body().cockpit->open_stable_log(offset, std::move(done));
}

std::weak_ptr<void> screen_t::open_manual(completion_t done) {
  if (!body().cockpit) return {};
  return body().cockpit->open_manual(std::move(done));
}

auto screen_t::set_pc_race(int32_t race) -> command_t {
  // The race number serves as the portrait id; an unchanged one rebuilds nothing.
  return cockpit_command(body(), [race](cockpit_t& cockpit) { cockpit.change_portrait(race); });
}

auto screen_t::change_pc_hp(hp_gauge_t gauge, int32_t current) -> command_t {
  return cockpit_command(body(), [gauge, current](cockpit_t& cockpit) {
    // The gauge's flag becomes `immediate`. Values out of range are clamped later: 130 of 100
    // shows as 100.
    cockpit.set_player_hp(current, gauge.maximum, gauge.flag);
  });
}

auto screen_t::change_mp(int32_t value, int32_t maximum) -> command_t {
  return cockpit_command(body(), [value, maximum](cockpit_t& cockpit) { cockpit.change_mp(value, maximum); });
}

auto screen_t::mp_flash(int32_t pip) -> command_t {
  return cockpit_command(body(), [pip](cockpit_t& cockpit) { cockpit.mp_flash(pip); });
}

// Unit 0 moves the gauge but leaves every figure's hungry motion alone.
auto screen_t::change_tp(int32_t value, int32_t maximum) -> command_t { return change_tp(0, value, maximum); }

auto screen_t::change_tp(unit_id_t unit, int32_t value, int32_t maximum) -> command_t {
  return cockpit_command(body(),
                         [unit, value, maximum](cockpit_t& cockpit) { cockpit.change_tp(unit, value, maximum); });
}

auto screen_t::change_dp(int32_t value) -> command_t {
  return cockpit_command(body(), [value](cockpit_t& cockpit) { cockpit.change_dp(value, false); });
}

auto screen_t::change_lv(int32_t level) -> command_t {
  return cockpit_command(body(), [level](cockpit_t& cockpit) { cockpit.change_level(level); });
}

auto screen_t::change_valet_hp(unit_id_t id, bool, int32_t hp, int32_t max_hp) -> command_t {
  // The id names the linked unit, whereas change_valet_panel_hp() takes the valet's own id. The
  // unnamed flag has no effect.
  return cockpit_command(body(), [id, hp, max_hp](cockpit_t& cockpit) { cockpit.set_linked_hp(id, hp, max_hp); });
}

auto screen_t::set_valet_panel(unit_id_t id, int32_t valet, int32_t value) -> command_t {
  return cockpit_command(body(), [id, valet, value](cockpit_t& cockpit) {
    // Valet 0 unlinks the unit, and any value but 0 makes the relocation immediate.
    cockpit.link_valet(id, static_cast<unit_id_t>(valet), value != 0);
  });
}

void screen_t::add_valet_cockpit(const std::shared_ptr<valet_cockpit_t>& record) {
  // Not a command: the record is read now, so later changes to it do not reach the panel. Its
  // level_a is the turn and level_b the number of turns.
  if (!record || !body().cockpit) return;
  body().cockpit->add_valet(static_cast<unit_id_t>(record->valet_id), record->level, record->level_a,
                            record->level_b, record->now, record->hp, record->max_hp);
}

void screen_t::update_valet() {
  // Also outside the queue: the second argument finishes the relocation before this returns, along
  // with one already pending.
  if (body().cockpit) body().cockpit->rearrange(false, true);
}

auto screen_t::change_valet_turn(unit_id_t valet, int32_t value, int32_t maximum) -> command_t {
  return cockpit_command(body(), [valet, value, maximum](cockpit_t& cockpit) {
    cockpit.set_valet_turns(valet, value, maximum);
  });
}

auto screen_t::remove_valet_panel(int32_t valet) -> command_t {
  return cockpit_command(body(),
                         [valet](cockpit_t& cockpit) { cockpit.remove_valet(static_cast<unit_id_t>(valet)); });
}

auto screen_t::floor_caption(const std::string& text, std::shared_ptr<void> token, int32_t value) -> command_t {
  // The caption stays while the caller's token lives: the command lets go of
  // it once it has run.
  return cockpit_command(body(), [text, token = std::move(token), value](cockpit_t& cockpit) mutable {
    // The push must come before the reset, as the caption needs a live keeper. If the caller let
    // go while the command was queued, the reset ends the last hold and the caption goes once its
    // fade-in is complete.
    cockpit.push_caption(text, token, value != 0);
    token.reset();
  });
}

auto screen_t::rebind_valet_panel(unit_id_t valet, int32_t level) -> command_t {
  // The panel is looked up when the command runs, not when it is made, so one added by an earlier
  // command in the queue is found.
  return cockpit_command(body(),
                         [valet, level](cockpit_t& cockpit) { cockpit.rebind_level(cockpit.valet_panel(valet), level); });
}

auto screen_t::rebind_gauge(unit_id_t unit, int32_t level) -> command_t {
  // Goes by the linked unit; with no link the finder gives null and nothing happens.
  return cockpit_command(body(),
                         [unit, level](cockpit_t& cockpit) { cockpit.rebind_level(cockpit.linked_panel(unit), level); });
}

auto screen_t::change_valet_panel_hp(unit_id_t valet, double hp, double max_hp) -> command_t {
  return cockpit_command(body(), [valet, hp, max_hp](cockpit_t& cockpit) { cockpit.set_valet_hp(valet, hp, max_hp); });
}

auto screen_t::change_linked_turn(unit_id_t unit, int32_t turn, int32_t turns) -> command_t {
  return cockpit_command(body(),
                         [unit, turn, turns](cockpit_t& cockpit) { cockpit.set_linked_turns(unit, turn, turns); });
}

auto screen_t::scope(int32_t key, std::weak_ptr<void> target, bool immediate) -> command_t {
  return cockpit_command(body(), [key, target = std::move(target), immediate](cockpit_t& cockpit) {
    // The target is copied, not moved, so the command keeps its own. Being weak, it does not keep
    // the target alive while queued.
    cockpit.scope(key, target, immediate);
  });
}

}  // namespace plovik::Interface
