/*
 * Checks the text that tells a player how a valet has changed, and the notice that shows it. Most
 * tests build two snapshots, before and after, and compare the text valet_change_text makes from
 * their differences. The others go through report_valet_change, which takes a snapshot from
 * before, compares it with the valet's present state and opens a notice on the installed
 * interface. There the tests follow who owns the viewer handles: they pass from the record to the
 * notice's completion and are released with it. The texts are encoded and parsed anew for each
 * test.
 */
#include "camp/valets/valet_report.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../camp_fixture.h"
#include "battle/battle_screen.h"
#include "data/battle/btText.h"
#include "plib/pdl.h"
#include "plib/record_layout.h"

namespace valet_report_test {

using plovik::camp::valet_snapshot;

constexpr int32_t kValet = 0x00000321;
constexpr int32_t kSlash = 0x10000001;
constexpr int32_t kGuard = 0x10000002;
constexpr int32_t kHeal = 0x10000003;

// The kind sits above the low eight bits, so value 5 of kind 1 is 0x2C010105. A value has to stay
// below 256 or it would run into the kind.
constexpr int32_t ability(int32_t kind, int32_t value) { return 0x2C010000 | (kind << 8) | value; }

void put_list(pdlWriter::scope_t& group, int32_t id, std::vector<const char*> texts) {
  // The key has to be written before the array that belongs to it.
  group.put_string(std::to_string(id));
  auto list = group.open_array();
  for (const char* t : texts) list.put_string(t);
}

// Group 0 report texts (236 deliberately takes a number), group 1 names and
// ability lists, group 3 an explanation.
void load_texts(const char* new_level = "Now level %d") {
  pdlWriter w(pdlWriter::object_root);
  {
    // Each group is written in a block of its own, so that its scope ends before the next group
    // opens and before finish is called.
    auto g = w.open_keyed_object("0");
    for (auto [id, text] :
         std::initializer_list<std::pair<int32_t, const char*>>{{209, "%s gained youkon"},
                                                                {210, "%s returned all youkon"},
                                                                {234, "%s grew"},
                                                                {235, "%s ranked up"},
                                                                {236, new_level},
                                                                {237, "Unlocked %s"},
                                                                {238, "Learned %s"}}) {
      g.put_string(std::to_string(id));
      g.put_string(text);
    }
  }
  {
    auto g = w.open_keyed_object("1");
    for (auto [id, text] : std::initializer_list<std::pair<int32_t, const char*>>{
             {kValet, "Kuro"}, {kSlash, "Slash"}, {kGuard, "Guard"}, {kHeal, "Heal"}}) {
      g.put_string(std::to_string(id));
      g.put_string(text);
    }
    put_list(g, ability(1, 4), {"fire 4", "Fire Wall"});
    put_list(g, ability(1, 5), {"fire 5"});  // no second entry: nothing to tell
    // A single string where the other abilities have a list. The report must not take it for an
    // ability's name.
    g.put_string(std::to_string(ability(1, 6)));
    g.put_string("a lone text");
    put_list(g, ability(2, 1), {"wind 1", "Quick Step"});
    // Has a proper second entry, so if kind 0 were looked up by mistake the report would show it.
    put_list(g, ability(0, 1), {"kind 0", "Never Looked At"});
  }
  {
    auto g = w.open_keyed_object("3");
    g.put_string("50");
    g.put_string("Not now.");
  }
  const std::vector<uint8_t> bytes = w.finish();
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(std::span<const uint8_t>(bytes), false, &status);
  ASSERT_EQ(status, pdl_status_t::ok);
  // A test may load the texts a second time with another level text, so the old ones are dropped
  // first.
  plovik::battle::reset_texts();
  plovik::battle::texts().parse(root);
}

class ValetReport : public camp_test::camp_fixture_t {
 protected:
  void SetUp() override {
    camp_fixture_t::SetUp();
    load_texts();
  }
  void TearDown() override {
    plovik::battle::reset_texts();
    // Some tests install a screen that is a local variable, so the pointer is withdrawn before the
    // next test.
    plovik::Interface::install_interface(nullptr);
    camp_fixture_t::TearDown();
  }

  // A master entry granting `skill`, valid or not.
  plovik::data::master_grant_t grant(int32_t skill, bool valid = true) {
    // The returned entry refers to these bytes. A deque leaves its elements in place when it grows
    // at the end, so earlier grants stay valid, whereas a vector could move them.
    auto& bytes = entries.emplace_back();
    plovik::layout::write(bytes.data(), plovik::data::master_entry_layout::skill, skill);
    return {plovik::data::master_entry_t(bytes.data()), static_cast<uint8_t>(valid ? 1 : 0)};
  }

  std::deque<std::array<uint8_t, plovik::data::master_entry_layout::size>> entries;
};

valet_snapshot snap(int32_t level, int32_t rank, std::array<int32_t, 4> youkon,
                    plovik::data::master_list_t masters = {}) {
  // `youkon` is indexed by kind. Leaving out `masters` gives a valet without any granted skills,
  // so those tests get no lines about learning.
  valet_snapshot s;
  s.level = level;
  s.rank = rank;
  s.youkon = youkon;
  s.masters = std::move(masters);
  return s;
}

TEST_F(ValetReport, EachKindOfChangeIsToldInItsPlace) {
  struct case_t {
    const char* what;
    valet_snapshot before, after;
    // The text has two parts: messages first, then detail lines after an empty line, which is
    // there even when no message precedes it. Gaining goes by the total of all kinds: 3 to 5 is a
    // gain, while one level moved from kind 1 to kind 2 leaves 1 and gives only the unlocked line.
    // Returning is told only when the total falls to 0, so 3 to 1 says nothing. Every value passed
    // is looked up: from 3 to 5 that is 4, which has an ability, and 5, which has none.
    std::string text;
  } cases[] = {
      {"nothing", snap(3, 1, {0, 2, 0, 0}), snap(3, 1, {0, 2, 0, 0}), ""},
      {"rank", snap(3, 1, {}), snap(3, 2, {}), "Kuro ranked up\n"},
      {"youkon given, abilities of 4 and 5 looked up", snap(3, 0, {0, 3, 0, 0}), snap(3, 0, {0, 5, 0, 0}),
       "Kuro gained youkon\n\nUnlocked Fire Wall\n"},
      {"a lone text is no ability", snap(3, 0, {0, 5, 0, 0}), snap(3, 0, {0, 6, 0, 0}),
       "Kuro gained youkon\n"},
      {"youkon moved between kinds", snap(3, 0, {0, 1, 0, 0}), snap(3, 0, {0, 0, 1, 0}),
       "\nUnlocked Quick Step\n"},
      {"kind 0 is not looked at", snap(3, 0, {0, 0, 0, 0}), snap(3, 0, {1, 0, 0, 0}), "Kuro gained youkon\n"},
      {"all youkon returned", snap(3, 0, {0, 2, 1, 0}), snap(3, 0, {0, 0, 0, 0}),
       "Kuro returned all youkon\n"},
      {"some youkon returned", snap(3, 0, {0, 2, 1, 0}), snap(3, 0, {0, 1, 0, 0}), ""},
      {"level up by two", snap(3, 0, {}), snap(5, 0, {}), "Kuro grew\n\nNow level 5\n"},
      {"level down", snap(5, 0, {}), snap(3, 0, {}), ""},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(plovik::camp::valet_change_text(kValet, c.before, c.after), c.text) << c.what;
}

TEST_F(ValetReport, OnlyMasterSkillsNewlyValidAreLearned) {
  // Heal is listed before the change but not valid, so becoming valid counts as learning it. Slash
  // was valid already, and the last entry afterwards is still not valid. The learned skills come
  // in the order of the later list.
  const valet_snapshot before = snap(3, 0, {}, {grant(kSlash), grant(kHeal, false)});
  const valet_snapshot after =
      snap(3, 0, {}, {grant(kSlash), grant(kGuard), grant(kHeal), grant(0x10000009, false)});
  EXPECT_EQ(plovik::camp::valet_change_text(kValet, before, after), "\nLearned Guard\nLearned Heal\n");
}

TEST_F(ValetReport, EverythingAtOnceKeepsTheOrderOfMessagesAndLines) {
  const valet_snapshot before = snap(3, 1, {0, 3, 0, 0}, {grant(kSlash)});
  // The total goes from 3 to 5, with one new level in each of two kinds. The messages run rank,
  // youkon, level, and the details run level, abilities by kind, skills.
  const valet_snapshot after = snap(4, 2, {0, 4, 1, 0}, {grant(kSlash), grant(kGuard)});
  EXPECT_EQ(plovik::camp::valet_change_text(kValet, before, after),
            "Kuro ranked up\nKuro gained youkon\nKuro grew\n\n"
            "Now level 4\nUnlocked Fire Wall\nUnlocked Quick Step\nLearned Guard\n");
}

TEST_F(ValetReport, ATextWithOtherConversionsIsShownAsItIs) {
  // The level is the only value on offer and it is a number. Formatting %s with it would read a
  // number as a pointer to text, so such a text is passed through unformatted.
  load_texts("Level %s now %d");
  EXPECT_EQ(plovik::camp::valet_change_text(kValet, snap(3, 0, {}), snap(4, 0, {})),
            "Kuro grew\n\nLevel %s now %d\n");
}

// The battle screen as the report reaches it.
struct notice_double_t : plovik::Interface::interface_t {
  std::shared_ptr<void> open_notice(plovik::core::core_t* core, const std::string& text, completion_t done,
                                    double delay) override {
    texts.push_back(text);
    delays.push_back(delay);
    cores.push_back(core);
    // Kept instead of run, so that a test decides when the notice closes, and can also destroy the
    // completion to see what it was holding.
    completions.push_back(std::move(done));
    return handle;
  }
  std::vector<std::string> texts;
  std::vector<double> delays;
  std::vector<plovik::core::core_t*> cores;
  std::vector<completion_t> completions;
  std::shared_ptr<void> handle = std::make_shared<int>(1);
};

// The valet below is in no table: its state afterwards is all zeros.
TEST_F(ValetReport, NothingToTellDropsTheHandlesAndCompletesAtOnce) {
  notice_double_t screen;
  plovik::Interface::install_interface(&screen);
  auto balloon = std::make_shared<int>(0);
  std::weak_ptr<int> watch = balloon;
  plovik::camp::valet_change_t record{kValet, snap(0, 0, {}), {balloon}};
  // Leaves the record as the only owner, so `watch` expires exactly when the report lets the
  // handles go.
  balloon.reset();
  int done = 0;
  ASSERT_NE(start(), nullptr);
  plovik::camp::system_t& system = *plovik::camp::running_system();
  // All zeros before and after leave no text. No notice is opened, so the completion has to run
  // inside this call or it would not run at all.
  EXPECT_EQ(plovik::camp::report_valet_change(record, 0.3, system, [&] { ++done; }), nullptr);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(record.handles.empty());
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(screen.texts.empty());
  // Without a completion too.
  EXPECT_EQ(plovik::camp::report_valet_change(record, 0.3, system, nullptr), nullptr);
}

TEST_F(ValetReport, TheNoticeKeepsTheViewersUntilItCloses) {
  notice_double_t screen;
  plovik::Interface::install_interface(&screen);
  auto balloon = std::make_shared<int>(0);
  std::weak_ptr<int> watch = balloon;
  // Two levels before and none afterwards, since the valet is in no table, give the message about
  // returning all youkon.
  plovik::camp::valet_change_t record{kValet, snap(0, 0, {0, 2, 0, 0}), {balloon}};
  balloon.reset();
  int done = 0;
  ASSERT_NE(start(), nullptr);
  plovik::camp::system_t& system = *plovik::camp::running_system();
  bool alive_in_done = false;
  EXPECT_EQ(plovik::camp::report_valet_change(record, 0.3, system,
                                              [&] {
                                                ++done;
                                                // Reads the weak pointer from inside the completion:
                                                // the viewers must still be there when the caller's
                                                // code runs.
                                                alive_in_done = !watch.expired();
                                              }),
            screen.handle);
  ASSERT_EQ(screen.texts, std::vector<std::string>{"Kuro returned all youkon\n"});
  EXPECT_EQ(screen.cores, std::vector<plovik::core::core_t*>{&system});
  EXPECT_EQ(screen.delays, std::vector<double>{0.3});
  // The record has given up its handles, yet the balloon lives on, held by the stored completion.
  EXPECT_TRUE(record.handles.empty());
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(done, 0);
  screen.completions[0]();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(alive_in_done);
  // Destroying the completion is what releases the viewers. It also empties the list, so the next
  // notice's completion is found at index 0.
  screen.completions.clear();
  EXPECT_TRUE(watch.expired());

  // No handles: the caller's completion is what the notice runs.
  plovik::camp::valet_change_t bare{kValet, snap(0, 0, {0, 1, 0, 0}), {}};
  plovik::camp::report_valet_change(bare, 0, system, [&] { done += 10; });
  ASSERT_EQ(screen.completions.size(), 1u);
  screen.completions[0]();
  // 10 on top of the 1 from the first notice, so the earlier completion did not run again.
  EXPECT_EQ(done, 11);
}

TEST_F(ValetReport, AnExplanationNoticeShowsItsGroupText) {
  std::vector<std::string> shown;
  // The hooks are shared by the whole process and this one refers to a local, so they are put back
  // to their defaults before the test ends.
  plovik::Interface::message_box_hooks().show = [&](const std::string& text, bool,
                                                    std::function<void(bool)>) {
    shown.push_back(text);
    return std::shared_ptr<void>(std::make_shared<int>(0));
  };
  plovik::Interface::open_notice_text(nullptr, 3, 50);
  plovik::Interface::message_box_hooks() = plovik::Interface::message_box_hooks_t();
  EXPECT_EQ(shown, std::vector<std::string>{"Not now."});
}

}  // namespace
