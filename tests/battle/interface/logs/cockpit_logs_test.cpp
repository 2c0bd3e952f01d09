// The cockpit's log operation: trimming, the text pool and the history, the
// scrolling log made afresh after it ended, and a log made while the display
// is hidden.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/logs/dynamic_log.h"
#include "logs_fixture.h"
#include "widget/font_text.h"

namespace cockpit_logs_test {

using plovik::Interface::cockpit_t;
using plovik::Interface::dynamic_log_t;

class CockpitLogs : public logs_fixture::LogsFixture {
 protected:
  // The history holds pointers to pooled texts, so the strings are copied out to compare them by
  // content.
  static std::vector<std::string> history(const cockpit_t& hud) {
    std::vector<std::string> out;
    for (const std::string* line : hud.history) out.push_back(*line);
    return out;
  }
  // The cockpit holds its log weakly; an ended log and one never made both give an empty list.
  static std::vector<std::string> shown(const cockpit_t& hud) {
    std::vector<std::string> out;
    if (auto log = hud.dynamic_log.lock())
      for (const auto& line : log->lines) out.push_back(line->text->text.c_str());
    return out;
  }
  // A cockpit of its own on the harness's screen.
  std::shared_ptr<cockpit_t> make_cockpit() { return std::make_shared<cockpit_t>(&harness.body()); }
};

TEST_F(CockpitLogs, TextsAreTrimmedAndBlankOnesNeedALiveOwner) {
  struct case_t {
    const char* text;
    int owner;  // 0 none, 1 live, 2 gone
    std::vector<std::string> history;
    std::vector<std::string> shown;
  };
  // The trimming must go by characters, not bytes: 0x81 0x40 is a full-width blank, but in 0x82
  // 0x40 the same second byte belongs to a visible character and cutting it would break the text.
  const case_t cases[] = {
      {"", 0, {}, {}},
      {" \t\x81\x40\r\n", 0, {}, {}},  // ASCII and full-width blanks
      {"", 2, {}, {}},
      {" ", 2, {}, {}},
      {"", 1, {}, {""}},  // keeps a place for its owner, but is no history
      {"  \x81\x40hit\x81\x40 ", 0, {"hit"}, {"hit"}},
      {"\x82\x40", 0, {"\x82\x40"}, {"\x82\x40"}},  // 0x40 after a lead byte is no blank
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.text);
    auto hud = make_cockpit();
    std::shared_ptr<int> owner = c.owner == 0 ? nullptr : std::make_shared<int>(0);
    // Without an owner this is an empty weak pointer and with a gone owner an expired one; neither
    // can be locked, so a blank text is dropped in both cases.
    const std::weak_ptr<void> weak = owner;
    if (c.owner == 2) owner.reset();
    hud->add_log_line(c.text, weak);
    EXPECT_EQ(history(*hud), c.history);
    EXPECT_EQ(shown(*hud), c.shown);
    EXPECT_EQ(hud->text_pool.size(), c.history.size());
    EXPECT_EQ(hud->dynamic_log.expired(), c.shown.empty()) << "no log is made for a dropped text";
  }
}

TEST_F(CockpitLogs, TheSameTextTwiceIsOnePoolEntryAndTwoHistoryEntries) {
  cockpit_t& hud = cockpit();
  hud.add_log_line("Slime attacks", {});
  // Trimming comes before the pool lookup, so this text finds the entry of the first.
  hud.add_log_line(" Slime attacks ", {});
  hud.add_log_line("Slime flees", {});
  EXPECT_EQ(hud.text_pool.size(), 2u);
  ASSERT_EQ(history(hud), (std::vector<std::string>{"Slime attacks", "Slime attacks", "Slime flees"}));
  // This compares addresses, not content. The history relies on pooled strings staying where they
  // are while later texts are added.
  EXPECT_EQ(hud.history[0], hud.history[1]) << "both entries are the pooled text";
  EXPECT_EQ(shown(hud), history(hud));
}

TEST_F(CockpitLogs, AnEndedLogIsMadeAgainAndAHiddenDisplayHidesTheNewOne) {
  cockpit_t& hud = cockpit();
  hud.add_log_line("first", {});
  const std::weak_ptr<dynamic_log_t> first = hud.dynamic_log;
  run_for(10.0);
  ASSERT_TRUE(first.expired()) << "the log ended with its last line";

  // The flag is set directly, with no log running, so only the making of the next log can hide it.
  hud.shown = false;
  hud.add_log_line("second", {});
  auto second = hud.dynamic_log.lock();
  ASSERT_TRUE(second);
  EXPECT_EQ(shown(hud), (std::vector<std::string>{"second"}));
  ASSERT_EQ(hud.hide_tokens.size(), 1u);
  EXPECT_EQ(hud.hide_tokens[0], second->hide_token()) << "the cockpit holds the new log's token";
  run_for(1.0);
  EXPECT_EQ(second->alpha, 0.0) << "starts hidden";
  // A second has run and the line still has its full time: a hidden log does not use up its lines,
  // so they can be read once it is shown.
  EXPECT_EQ(second->lines[0]->timer, 2.0);

  // This text goes to the log that is already running. A second token for the same log would have
  // to be released twice before it showed.
  hud.add_log_line("third", {});
  EXPECT_EQ(hud.hide_tokens.size(), 1u) << "a running log is not hidden again";
  EXPECT_EQ(history(hud), (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace cockpit_logs_test
