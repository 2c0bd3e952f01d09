// An action over units of the battle fixture, its timeline on the recording
// screen and fixed times, and the order in which the composed commands run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/timeline/timeline.h"
#include "battle/act/timeline/timing.h"
#include "battle/logic/orders/act_action.h"
#include "core/driver/driver.h"
#include "support/battle_fixture.h"
#include "support/battle_screen_double.h"

namespace units_fixture {

using namespace battle_fixture;
namespace act = plovik::battle::act;
using plovik::driver::node_ptr;

// A race that answers aloud (btUnit byte 70 bit 0x20) and the passive that
// silences a unit.
inline constexpr int32_t kVoicedRace = 0x01000650;
inline constexpr int32_t kSilence = 0x24000005;

// The recording screen that also keeps the lines each speech command says,
// with the command's node.
class speaking_screen_t : public test_support::battle_screen_double_t {
 public:
  struct said_t {
    node_ptr node;
    std::vector<speech_line_t> lines;
  };

  command_t speak(std::shared_ptr<const std::vector<speech_line_t>> lines,
                  const response_map_t& responses) override {
    command_t node = battle_screen_double_t::speak(lines, responses);
    said.push_back({node, lines ? *lines : std::vector<speech_line_t>{}});
    return node;
  }
  command_t speak_list(const std::vector<speech_line_t>& lines, const response_map_t& responses) override {
    command_t node = battle_screen_double_t::speak_list(lines, responses);
    said.push_back({node, lines});
    return node;
  }

  // The cockpit's TP form keeps the unit it names and goes on as the
  // default does, to the recorded gauge call.
  command_t change_tp(unit_id_t unit, int32_t value, int32_t maximum) override {
    tp_units.push_back(unit);
    return plovik::Interface::interface_t::change_tp(unit, value, maximum);
  }
  using battle_screen_double_t::change_tp;

  std::vector<said_t> said;
  std::vector<unit_id_t> tp_units;
};

// A line as "race variant code".
inline std::string line_text(const plovik::Interface::speech_line_t& line) {
  return std::to_string(line.race) + " " + std::to_string(line.variant) + " " + std::to_string(line.code);
}

inline act::timing_t sample_times() {
  act::timing_t times;
  times.release = 0.5;
  times.strike = 1.0;
  times.react = 1.5;
  times.recover = 2.0;
  times.late = 2.0;
  times.settle = 2.5;
  times.finish = 3.0;
  times.end = 4.0;
  times.flight = 0.75;
  return times;
}

class UnitsTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    record_t voiced = race_row(kVoicedRace, 1);
    voiced.set(data::unit_layout::flags, uint8_t{0x20}, 70 - 68);
    set_tables({passive_row(kSilence, 25)}, {condition_row(kSilence)}, {}, {voiced});
    ASSERT_TRUE(
        build_floor({"############", "#1111111111#", "#1111111111#", "#1111111111#", "############"}));
  }

  // The action of `user` with a skill row whose byte 79 is `byte79` and whose
  // effect code is `effect`, and its timeline on `screen`.
  act::action_t& make_action(test_support::battle_screen_double_t& screen, unit::unit_t& user,
                             uint8_t byte79 = 0, int32_t effect = 0) {
    skill_row_t row(0x22000001);
    row.effect(effect).flag(79, byte79);
    action_ = std::make_unique<act::action_t>(act::user_t(user, false, false), nullptr, 0, skill(row),
                                              data::skill_record_t());
    const node_ptr wait = plovik::driver::push(screen.driver_a(), screen.wait_time(0.0));
    act::make_timeline(*action_, screen, wait);
    return *action_;
  }

  act::timeline_t& timeline() { return *action_->timeline; }

  std::string id(const unit::unit_t& unit) const { return std::to_string(unit.id()); }

  const act::timing_t times = sample_times();

 private:
  std::unique_ptr<act::action_t> action_;
};

// Every record made since `from` as "wave name(arguments)", in the order made:
// commands of one wave start together, each wave once the one before has
// finished; "-" marks one that never started. Waves count from the first of
// these records to start.
inline std::vector<std::string> waves(test_support::battle_screen_double_t& screen, size_t from) {
  std::vector<int> wave;
  for (int round = 0; round < 64; ++round) {
    screen.advance();
    wave.resize(screen.records.size(), -1);
    for (size_t i = from; i < screen.records.size(); ++i)
      if (wave[i] < 0 && screen.records[i].queue) wave[i] = round;
    screen.finish_started();
  }
  int first = 64;
  for (size_t i = from; i < wave.size(); ++i)
    if (wave[i] >= 0) first = std::min(first, wave[i]);
  std::vector<std::string> out;
  for (size_t i = from; i < screen.records.size(); ++i) {
    const auto& record = screen.records[i];
    const std::string when = wave[i] < 0 ? "-" : std::to_string(wave[i] - first);
    out.push_back(when + " " + record.name + "(" + record.arguments + ")");
  }
  return out;
}

}  // namespace units_fixture
