// The speech scheduler: which lines play at once, which wait for their
// speaker, the shout sound, replies, list speaking and the scheduler's end,
// on a clock the test moves and a sound layer that only records.
#include "battle/interface/speech/speech.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/interface/screen/screen.h"
#include "core/core.h"
#include "core/driver/driver.h"
#include "support/screen_harness.h"

namespace speech_test {

using plovik::driver::push;
using plovik::Interface::response_map_t;
using plovik::Interface::speech_line_t;
namespace sound = plovik::sound;

// A voice played: when, by whom, which code.
struct played_t {
  double time;
  int32_t race;
  int32_t code;
  friend bool operator==(const played_t&, const played_t&) = default;
};
std::ostream& operator<<(std::ostream& out, const played_t& p) {
  return out << "{" << p.time << ", " << p.race << ", " << p.code << "}";
}

class Speech : public ::testing::Test {
 protected:
  void SetUp() override {
    plovik::Interface::next_free_times().clear();
    plovik::Interface::speech_services_t& services = plovik::Interface::speech_services();
    services.clock = [this] { return now; };
    // The voice of the first line, unless its speaker is silent; the record
    // key tells the player which line it was.
    services.make = [this](const std::vector<sound::voice_t>& lines) {
      made.push_back(lines);
      sound::voice_set_t set;
      if (lines.empty() || silent.contains(static_cast<int32_t>(lines.front().id))) return set;
      set.line = lines.front();
      auto voice = std::make_shared<sound::voice_line_t>();
      voice->record.key = set.line.key();
      set.voice = voice;
      return set;
    };
    services.play = [this](const sound::voice_ptr& voice) {
      const sound::voice_t line = sound::voice_t::from_key(voice->record.key);
      played.push_back({now, static_cast<int32_t>(line.id), static_cast<int32_t>(line.situation)});
    };
    services.play_se = [this](const char* name, float volume) {
      sounds.push_back(name);
      EXPECT_EQ(volume, 1.0f);
    };
  }
  void TearDown() override {
    plovik::Interface::speech_services() = plovik::Interface::default_speech_services();
    plovik::Interface::next_free_times().clear();
  }

  plovik::Interface::screen_t& screen() { return harness.screen(); }
  void run(plovik::Interface::interface_t::command_t command) {
    push(screen().driver_a(), std::move(command));
  }
  void voice(int32_t race, int32_t code, const response_map_t& responses = {}) {
    run(screen().voice(race, code, responses));
  }
  // A frame once the clock reads `time`.
  void frame_at(double time) {
    now = time;
    harness.step();
  }

  screen_test::screen_harness_t harness;
  double now = 10.0;
  std::set<int32_t> silent;
  std::vector<std::vector<sound::voice_t>> made;
  std::vector<played_t> played;
  std::vector<std::string> sounds;
};

TEST_F(Speech, ASecondRemarkWaitsUntilItsSpeakerIsFree) {
  voice(1, 20);
  voice(1, 20);
  voice(2, 20);  // another speaker is free
  EXPECT_EQ(played, (std::vector<played_t>{{10.0, 1, 20}, {10.0, 2, 20}}));
  EXPECT_NE(plovik::Interface::running_speech(), nullptr);
  frame_at(10.2);
  EXPECT_EQ(played.size(), 2u);
  frame_at(10.25);
  EXPECT_EQ(played.back(), (played_t{10.25, 1, 20}));
  // Nothing waits any more: the scheduler has ended and left the core.
  EXPECT_EQ(plovik::Interface::running_speech(), nullptr);
  frame_at(11.0);
  EXPECT_EQ(played.size(), 3u);
}

TEST_F(Speech, CodesOneAndThreeToFourteenPlayEvenWhileTheSpeakerIsBusy) {
  const struct {
    int32_t code;
    bool at_once;
  } cases[] = {{1, true}, {2, false}, {3, true}, {5, true}, {14, true}, {15, false}, {20, false}};
  for (const auto& c : cases) {
    plovik::Interface::next_free_times()[1] = now + 0.2;  // busy
    played.clear();
    voice(1, c.code);
    EXPECT_EQ(played.size(), c.at_once ? 1u : 0u) << c.code;
    now += 1.0;
    harness.step();  // what waited plays
    EXPECT_EQ(played.size(), 1u) << c.code;
  }
  // A line at once keeps its speaker busy for 0.25 s from now at least.
  plovik::Interface::next_free_times()[1] = now + 0.1;
  voice(1, 5);
  EXPECT_EQ(plovik::Interface::next_free_times()[1], now + 0.25);
  plovik::Interface::next_free_times()[1] = now + 0.4;
  voice(1, 5);
  EXPECT_EQ(plovik::Interface::next_free_times()[1], now + 0.4);
}

TEST_F(Speech, CodesThirtyThreeAndThirtyFourShout) {
  for (int32_t code : {33, 34, 20, 5}) {
    sounds.clear();
    voice(code, code);
    EXPECT_EQ(sounds, code >= 33 ? std::vector<std::string>{"sc025"} : std::vector<std::string>{}) << code;
  }
}

TEST_F(Speech, AReplyFollowsOnceTheFirstSpeakerIsFree) {
  plovik::Interface::next_free_times()[2] = 12.0;
  voice(1, 20, {{20, {2, 21}}, {7, {3, 8}}});
  EXPECT_EQ(played, (std::vector<played_t>{{10.0, 1, 20}}));
  // The replying speaker is busy until the first is free, though it was
  // busy for longer.
  EXPECT_EQ(plovik::Interface::next_free_times()[2], 10.25);
  frame_at(10.2);
  EXPECT_EQ(played.size(), 1u);
  frame_at(10.25);
  EXPECT_EQ(played.back(), (played_t{10.25, 2, 21}));

  // A reply of a code that never waits comes at once; replies do not chain.
  played.clear();
  now = 20.0;
  voice(1, 20, {{20, {2, 5}}, {5, {3, 5}}});
  EXPECT_EQ(played, (std::vector<played_t>{{20.0, 1, 20}, {20.0, 2, 5}}));
}

TEST_F(Speech, AVoiceThatCannotBeMadeLeavesItsSpeakerFree) {
  silent = {3};
  voice(3, 20);
  voice(3, 5);
  EXPECT_TRUE(played.empty());
  EXPECT_FALSE(plovik::Interface::next_free_times().contains(3));
  EXPECT_EQ(made.size(), 2u);
  // Lines without a speaker or a code are not even looked up.
  voice(0, 20);
  voice(4, 0);
  run(screen().speak_list({{0, 0, 20}, {4, 0, 0}}, {}));
  EXPECT_EQ(made.size(), 2u);
  EXPECT_EQ(plovik::Interface::running_speech(), nullptr);
}

TEST_F(Speech, AListPlaysOneVoiceAtOnceAndOnePerSpeakerInTurn) {
  plovik::Interface::next_free_times()[2] = 10.5;  // speaker 2 is busy
  run(screen().speak_list({{2, 0, 20}, {5, 0, 3}, {1, 0, 20}, {2, 0, 22}, {6, 0, 4}}, {}));
  // Codes that never wait make one voice together; then speaker 1's line,
  // then speaker 2's, which wait as one entry.
  ASSERT_EQ(made.size(), 2u);
  ASSERT_EQ(made[0].size(), 2u);
  EXPECT_EQ(made[0][0].situation + made[0][1].situation, 7u) << "codes 3 and 4";
  EXPECT_EQ(made[1], (std::vector<sound::voice_t>{{1, 0, 20}}));
  EXPECT_EQ(played.size(), 2u);
  frame_at(10.45);
  EXPECT_EQ(made.size(), 2u);
  frame_at(10.5);
  ASSERT_EQ(made.size(), 3u);
  ASSERT_EQ(made[2].size(), 2u);
  EXPECT_EQ(made[2][0].id + made[2][1].id, 4u);
  EXPECT_EQ(made[2][0].situation + made[2][1].situation, 42u) << "codes 20 and 22";
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played.back().race, 2);
  EXPECT_EQ(played.back().time, 10.5);
  // An empty shared list is no list.
  run(screen().speak(nullptr, {}));
  EXPECT_EQ(made.size(), 3u);
}

TEST_F(Speech, EntriesOfOneSpeakerPlayInTheOrderTheyCame) {
  voice(1, 20);
  voice(1, 21);
  voice(1, 22);
  frame_at(10.25);
  frame_at(10.3);
  frame_at(10.5);
  EXPECT_EQ(played, (std::vector<played_t>{{10.0, 1, 20}, {10.25, 1, 21}, {10.5, 1, 22}}));
  EXPECT_EQ(plovik::Interface::running_speech(), nullptr);
}

}  // namespace speech_test
