// The builder tests' stage: a small floor with units of races that carry the
// btUnit bits the builder reads, a tiny "btMotion" table, the battle texts of
// the defeat lines, the skip setting pointed at a value of the test's own,
// and a recording screen that also writes down the user's motion, the unit
// waits and the radar's ping reset.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../motion/motion_fixture.h"
#include "../units/units_fixture.h"
#include "battle/act/action/build_action.h"
#include "battle/act/context/context.h"
#include "battle/act/motion/motion_table.h"
#include "battle/battle_options.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "plib/setting.h"
#include "support/battle_fixture.h"
#include "support/battle_texts.h"

namespace builder_stage {

using namespace battle_fixture;
namespace act = plovik::battle::act;
using plovik::driver::node_ptr;
using units_fixture::waves;

// Races whose btUnit rows carry one bit each: speaks its lines (70 0x20),
// pauses after turning (70 0x08), its wait key counts and it logs no defeat
// line (69 0x40), a leaving line (70 0x02), may look at a marked subject
// (71 0x10); the race whose fall sounds and flashes.
inline constexpr int32_t kPlainRace = race_of_size(1);
inline constexpr int32_t kSpeakingRace = 0x01000650;
inline constexpr int32_t kPausingRace = 0x01000651;
inline constexpr int32_t kKeyedRace = 0x01000652;
inline constexpr int32_t kLeavingRace = 0x01000653;
inline constexpr int32_t kMarkingRace = 0x01000654;
inline constexpr int32_t kFlashRace = 0x3f2;
// Races whose figure id names a puppet kind, or says there is no figure (the
// race id then names the kind).
inline constexpr int32_t kKindRace = 0x01000655;
inline constexpr int32_t kKindlessRace = 0x01000656;
inline constexpr int32_t kPuppetKind = 0x21000042;
inline constexpr int32_t kNoFigure = 0x21ffffff;
inline constexpr int32_t kSilence = 0x24000005;

// The motions of the tiny table: a swing with a sound at the strike, a throw,
// the motion without turning, one with a valet flash; 0x23000009 has no row.
inline constexpr int32_t kSwing = 0x23000001;
inline constexpr int32_t kThrow = 0x23000003;
inline constexpr int32_t kStill = 0x23000005;
inline constexpr int32_t kFlashing = 0x23000007;
inline constexpr int32_t kRowless = 0x23000009;
inline constexpr int32_t kSoundPart = 3;
inline constexpr int32_t kValetsFlashPart = 19;

// The recording screen, which also writes down what the builder's own steps
// ask beyond the shared double, and answers figure heights and puppet-kind
// timings from maps.
class builder_screen_t : public units_fixture::speaking_screen_t {
 public:
  using speaking_screen_t::callback;

  command_t play_motion(unit_id_t id, const std::string& name, bool flag, std::shared_ptr<void>,
                        double seconds) override {
    std::ostringstream out;
    out << id << ", \"" << name << "\", " << (flag ? "true" : "false") << ", " << seconds;
    return kept(recorded_command("play_motion", out.str()));
  }
  command_t unit_wait(unit_id_t id, std::weak_ptr<void> watched) override {
    return kept(
        recorded_command("unit_wait", std::to_string(id) + ", " + (watched.expired() ? "expired" : "live")));
  }
  command_t reset_radar_pings() override { return kept(recorded_command("reset_radar_pings", {})); }
  std::pair<float, float> actor_extent(unit_id_t id) override {
    const auto found = extents.find(id);
    return found != extents.end() ? found->second : std::pair<float, float>{};
  }
  plovik::Interface::motion_info_t template_motion_info(int32_t kind, const std::string& name) override {
    template_asks.push_back(std::to_string(kind) + " " + name);
    const auto found = template_infos.find(kind);
    return found != template_infos.end() ? found->second : plovik::Interface::motion_info_t{};
  }

  // The commands a chain's place is read from keep their nodes.
  command_t wait_time(double seconds) override { return kept(speaking_screen_t::wait_time(seconds)); }
  command_t log(const std::string& text) override { return kept(speaking_screen_t::log(text)); }
  command_t motion(unit_id_t id, int32_t index, std::weak_ptr<void> watched,
                   std::shared_ptr<void> keep) override {
    return kept(speaking_screen_t::motion(id, index, std::move(watched), std::move(keep)));
  }
  command_t keep_with_actor(unit_id_t id, std::shared_ptr<void> object) override {
    return kept(speaking_screen_t::keep_with_actor(id, std::move(object)));
  }
  command_t play_se(const std::string& name, float volume) override {
    return kept(speaking_screen_t::play_se(name, volume));
  }
  command_t named_callback(const std::string& name, completion_t function) override {
    return kept(speaking_screen_t::named_callback(name, std::move(function)));
  }
  command_t dead(unit_id_t unit, bool at_once) override {
    return kept(speaking_screen_t::dead(unit, at_once));
  }
  command_t speak_list(const std::vector<speech_line_t>& lines, const response_map_t& responses) override {
    return kept(speaking_screen_t::speak_list(lines, responses));
  }

  command_t wait_watch(std::weak_ptr<void> watched) override {
    return kept(speaking_screen_t::wait_watch(std::move(watched)));
  }
  using speaking_screen_t::effect;
  command_t effect(int32_t singly_id, area_t source, const unit_id_t* units, size_t count, size_t unit_stride,
                   const area_t* targets, size_t target_stride) override {
    return kept(
        speaking_screen_t::effect(singly_id, source, units, count, unit_stride, targets, target_stride));
  }
  command_t wait_odd(std::weak_ptr<void> watched) override {
    return kept(speaking_screen_t::wait_odd(std::move(watched)));
  }
  command_t callback(std::shared_ptr<void> held) override {
    return kept(speaking_screen_t::callback(std::move(held)));
  }
  command_t block_skip(std::shared_ptr<void> object) override {
    return kept(speaking_screen_t::block_skip(std::move(object)));
  }
  command_t voice(int32_t race, int32_t code, const response_map_t& responses) override {
    return kept(speaking_screen_t::voice(race, code, responses));
  }

  // The label of a kept command's node; "?" for another.
  std::string label(const node_ptr& node) const {
    for (const auto& [name, made] : made_)
      if (made == node) return name;
    return "?";
  }

  // The kept commands the last kept command labelled `label` hangs from,
  // nearest first, as "name(arguments) < name(arguments)"; the chain stops
  // at a node that is not kept ("" when the first is not).
  std::string above(const std::string& label) const {
    node_ptr child;
    for (auto it = made_.rbegin(); it != made_.rend() && !child; ++it)
      if (it->first == label) child = it->second;
    if (!child) return "no " + label;
    return above(child);
  }
  // The chains above every kept command labelled `label`, in the order made.
  std::vector<std::string> all_above(const std::string& label) const {
    std::vector<std::string> out;
    for (const auto& [name, node] : made_)
      if (name == label) out.push_back(above(node));
    return out;
  }
  std::string above(node_ptr child) const {
    std::string out;
    for (bool found = true; found;) {
      found = false;
      for (const auto& [name, node] : made_)
        if (std::find(node->next.begin(), node->next.end(), child) != node->next.end()) {
          out += (out.empty() ? "" : " < ") + name;
          child = node;
          found = true;
          break;
        }
    }
    return out;
  }
  // The nearest of them.
  std::string parent(const std::string& label) const {
    const std::string chain = above(label);
    return chain.substr(0, chain.find(" < "));
  }
  void forget() { made_.clear(); }
  // Names "B" the first wait on a watched object since forget() that is not
  // `first_base`: the second half's base, which the timeline makes first.
  void name_second_base(const node_ptr& first_base) {
    for (auto& [label, made] : made_)
      if (made != first_base && label.rfind("wait_watch(", 0) == 0) {
        label = "B";
        return;
      }
  }
  // Names a node (kept or not) by a name of the test's own.
  void name(const node_ptr& node, const std::string& name) {
    for (auto& [label, made] : made_)
      if (made == node) {
        label = name;
        return;
      }
    made_.emplace_back(name, node);
  }

  std::map<unit_id_t, std::pair<float, float>> extents;
  std::map<int32_t, plovik::Interface::motion_info_t> template_infos;
  std::vector<std::string> template_asks;

 private:
  command_t kept(command_t node) {
    if (node) made_.emplace_back(records.back().name + "(" + records.back().arguments + ")", node);
    return node;
  }
  std::vector<std::pair<std::string, node_ptr>> made_;
};

// A btUnit row of size 1 with one flag byte's bits.
inline record_t flagged_race(int32_t id, int byte, uint8_t bits) {
  record_t row = race_row(id, 1);
  row.set(plovik::data::unit_layout::flags, bits, static_cast<size_t>(byte - 68));
  return row;
}

// A btUnit row of size 1 with a figure id.
inline record_t figured_race(int32_t id, int32_t figure) {
  record_t row = race_row(id, 1);
  row.set(plovik::data::unit_layout::category, figure);
  return row;
}

// A suborder that keeps the times it is run with: the times the builder
// settled on.
class times_spy_t : public act::suborder_t {
 public:
  explicit times_spy_t(act::timing_t& out) : out_(out) {}
  void run(plovik::Interface::interface_t&, act::timeline_t&, const act::timing_t& times) override {
    out_ = times;
  }

 private:
  act::timing_t& out_;
};

// A motion timing: the three marks and the total.
inline plovik::Interface::motion_info_t timing(double strike, double react, double recover, double total) {
  plovik::Interface::motion_info_t info;
  info.time_l = strike;
  info.time_h = react;
  info.time_d = recover;
  info.total = total;
  return info;
}

class BuilderStage : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    const std::vector<uint8_t> motions =
        motion_test::motion_document_t()
            .row(kSwing, 0, "SWING", {{0x200, 0.0}, {kSoundPart, std::string("se003")}})
            .row(kThrow, 0, "THROW", {{kSoundPart, std::string("se010")}})
            .row(kStill, 0, "STILL", {})
            .row(kFlashing, 0, "FLASH", {{kValetsFlashPart}})
            .bytes();
    file("btMotion", std::string(motions.begin(), motions.end()));
    set_tables({passive_row(kSilence, 25)}, {condition_row(kSilence)}, {},
               {flagged_race(kSpeakingRace, 70, 0x20), flagged_race(kPausingRace, 70, 0x08),
                flagged_race(kKeyedRace, 69, 0x40), flagged_race(kLeavingRace, 70, 0x02),
                flagged_race(kMarkingRace, 71, 0x10), race_row(kFlashRace, 1),
                figured_race(kKindRace, kPuppetKind), figured_race(kKindlessRace, kNoFigure)});
    act::free_motion_table();
    test_support::set_battle_texts({{0, {{340, {"se_fall"}}}},
                                    {1,
                                     {{kPlainRace, {"Imp"}},
                                      {kFlashRace, {"Wisp"}},
                                      {kKeyedRace, {"Oni"}},
                                      {kLeavingRace, {"Fox"}},
                                      {kSpeakingRace, {"Hero"}}}},
                                    {2,
                                     {{139, {"<unit> is down"}},
                                      {183, {"<unit> left"}},
                                      {141, {"<unit> fell"}},
                                      {140, {"<unit> wore out"}}}}});
    saved_skip_ = plovik::battle::battle_options().skip_enabled;
    plovik::battle::battle_options().skip_enabled = &skip_setting_;
    act::warp_counter() = 0;
    act::presentation_sequence() = 0;
    ASSERT_TRUE(build_floor(
        {"############", "#1111111111#", "#1111111111#", "#1111111111#", "#1111111111#", "############"}));
  }
  void TearDown() override {
    context.reset();
    action.reset();
    plovik::battle::battle_options().skip_enabled = saved_skip_;
    plovik::battle::texts().reset();
    act::free_motion_table();
    BattleTest::TearDown();
  }

  // The action of `user` with `row` as its skill row.
  act::action_t& make_action(unit::unit_t& user, int32_t motion_id, const skill_row_t& row = skill_row_t(1)) {
    action = std::make_unique<act::action_t>(act::user_t(user, false, false), nullptr, 0, skill(row),
                                             plovik::data::skill_record_t());
    action->motion_id = motion_id;
    action->target_count = 1;
    return *action;
  }
  act::subject_t& add_subject(unit::unit_t& unit, int32_t grade = 2) {
    act::subject_t& subject = action->subjects.emplace_back(unit);
    subject.hit = grade;
    return subject;
  }
  // The times the builder settles on, kept when it runs the suborders.
  act::timing_t& spy_times() {
    action->push<times_spy_t>(spied);
    return spied;
  }
  // Builds the action in a context kept until the test ends; the records
  // made from here on count from `from`.
  node_ptr build() {
    from = screen.records.size();
    screen.forget();
    node = act::build_action_act(*action, *context);
    // The first half's base as the action left it (the wait node R unless a
    // camera move or pause moved it), and the second half's first wait B.
    screen.name_second_base(node);
    screen.name(node, "R");
    return node;
  }
  std::vector<std::string> trace() { return waves(screen, from); }
  // The arguments of the calls of that name since the last build.
  std::vector<std::string> calls(const std::string& name) const {
    std::vector<std::string> out;
    for (size_t i = from; i < screen.records.size(); ++i)
      if (screen.records[i].name == name) out.push_back(screen.records[i].arguments);
    return out;
  }
  static std::string id(const unit::unit_t& unit) { return std::to_string(unit.id()); }
  void skip_enabled(bool on) { skip_value_ = on ? 1 : 0; }

  builder_screen_t screen;
  std::unique_ptr<act::context_t> context = std::make_unique<act::context_t>(&screen);
  std::unique_ptr<act::action_t> action;
  node_ptr node;
  size_t from = 0;
  act::timing_t spied;

 private:
  int32_t skip_value_ = 0;
  setting_t skip_setting_{"BtlSkipEnable", &skip_value_, 0};
  const setting_t* saved_skip_ = nullptr;
};

}  // namespace builder_stage
