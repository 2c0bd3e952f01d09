// The speech kinds on the recording screen: the lines the screen is asked to
// speak (the units' reaction lines in the screen's form), the sound before
// them, and what is left out when there is nothing to say.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/orders/orders.h"
#include "kind_stage.h"

namespace speech_bodies_test {

using namespace plovik::battle::act;
using kind_stage::kProbe;
using kind_stage::waves_t;

// Keeps every line it is asked to speak as "race variant code".
class speech_screen_t : public test_support::battle_screen_double_t {
 public:
  command_t speak(std::shared_ptr<const std::vector<speech_line_t>> lines,
                  const response_map_t& responses) override {
    // The lines are copied out before the call below moves the pointer away. A null list adds
    // nothing to said but is still passed on, so the call is recorded.
    if (lines) keep(*lines);
    return battle_screen_double_t::speak(std::move(lines), responses);
  }
  command_t speak_list(const std::vector<speech_line_t>& lines, const response_map_t& responses) override {
    keep(lines);
    return battle_screen_double_t::speak_list(lines, responses);
  }

  std::vector<std::string> said;

 private:
  // The numbers are written in decimal: the first line of kLines, given as 0x101 and 3, is kept as
  // "257 0 3".
  void keep(const std::vector<speech_line_t>& lines) {
    for (const speech_line_t& line : lines)
      said.push_back(std::to_string(line.race) + " " + std::to_string(line.variant) + " " +
                     std::to_string(line.code));
  }
};
using stage_t = kind_stage::basic_stage_t<speech_screen_t>;

const speech_lines_t kLines = {{0x101, nullptr, 3}, {0x202, nullptr, 33}};

struct case_t {
  const char* what;
  // The order is a local of this function and is gone once it returns, so the commands run later
  // by waves() have to do without it.
  std::function<void(stage_t&)> play;
  // The first number of speak and speak_list is the count of lines: 2 for kLines, 1 for a single
  // line, 0 for a missing list.
  waves_t waves;
  std::vector<std::string> said;
};

TEST(SpeechBodies, TheReactionLinesAreSpokenBesideTheChain) {
  const case_t cases[] = {
      {"speak: the shared list without responses",
       [](stage_t& s) {
         speak_t order(synced(7), kLines);
         s.play(order);
       },
       {{"speak(2, 0)", kProbe}},
       {"257 0 3", "514 0 33"}},
      {"speak without a list: the screen says nothing",
       [](stage_t& s) {
         speak_t order(plain(7), {});
         // Resetting takes the list itself away instead of emptying it. The body still makes its
         // speak call, recorded with 0 lines.
         order.lines.reset();
         s.play(order);
       },
       {{"speak(0, 0)", kProbe}},
       {}},
      {"a sound and the lines",
       [](stage_t& s) {
         se_speak_t order(plain(), 7, text_t("sc025"), {{0x303, nullptr, 14}});
         s.play(order);
       },
       {{R"(play_se("sc025", 1))", "speak_list(1, 0)", kProbe}},
       {"771 0 14"}},
      {"only a sound",
       [](stage_t& s) {
         // Unlike speak_t, this kind makes no call for an empty list, so the sound stands alone
         // with the probe.
         se_speak_t order(synced(7), 7, text_t("sb005"), {});
         s.play(order);
       },
       {{R"(play_se("sb005", 1))", kProbe}},
       {}},
      {"only lines",
       [](stage_t& s) {
         // An empty sound name leaves play_se out, and the lines start in the first wave just as
         // they would beside a sound.
         se_speak_t order(synced(7), 7, text_t(), kLines);
         s.play(order);
       },
       {{"speak_list(2, 0)", kProbe}},
       {"257 0 3", "514 0 33"}},
      {"no name and no lines: nothing",
       [](stage_t& s) {
         se_speak_t order(plain(), 7, text_t(), {});
         s.play(order);
       },
       {{kProbe}},
       {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    stage_t stage;
    c.play(stage);
    EXPECT_EQ(stage.yielded, stage.after);
    // said is filled while the body makes its commands, so it can be compared before waves() runs
    // the chain.
    EXPECT_EQ(stage.screen.said, c.said);
    // Sound, lines and probe share one wave because they all hang on the chain point; none of them
    // waits for another.
    EXPECT_EQ(stage.waves(), c.waves);
  }
}

}  // namespace speech_bodies_test
