// The content compiler's "battle-puppet" family: a figure table written in
// its source form becomes the tagged data document the battle screen reads,
// and a faulty source stops the build with the line at fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "plib/pdl.h"
#include "puppet/events/event.h"
#include "puppet/motion/anime.h"
#include "puppet/table/puppet_table.h"
#include "support/content_tool.h"

#ifdef MAKE_CONTENT_TOOL

namespace puppet_document_tool_test {

namespace puppet = plovik::puppet;

// Feeds a source text to the tool and keeps the outcome for the tests. run has to come before read
// or decoded, because it produces the out.dat that those two open; a later run replaces the
// reported errors.
class PuppetDocumentTool : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works without its temporary
  // folder.
  void SetUp() override { ASSERT_TRUE(temp_.made()); }

  // Runs the tool on `text`; its exit status, with what it reported in `errors_`.
  int run(const std::string& text) {
    const int status = temp_.run("battle-puppet", text, "out.dat");
    errors_ = temp_.errors();
    return status;
  }
  std::string read(const char* name) const { return temp_.read(name); }
  // The written document, decoded whole.
  const pdlValue& decoded() {
    // Bytes and tree are kept in members, so the returned reference stays valid after the call.
    // Another call overwrites both, along with any reference taken into the old tree.
    bytes_ = read("out.dat");
    // Starts as a failure, so a decoder that never sets the status cannot pass the check below.
    pdl_status_t status = pdl_status_t::truncated;
    root_ = pdl_decode_range(bytes_.data(), bytes_.data() + bytes_.size(), false, &status);
    // EXPECT instead of ASSERT, because the fatal form returns without a value and so cannot be
    // used in a function that returns one.
    EXPECT_EQ(status, pdl_status_t::ok);
    return root_;
  }

  test_support::content_tool_t temp_{MAKE_CONTENT_TOOL, "battle-puppet"};
  std::string errors_, bytes_;
  pdlValue root_;
};

// The member at a path of keys (objects) and indices (arrays); fails the
// test when it is missing.
const pdlValue& at(const pdlValue& value, std::initializer_list<std::string> path) {
  // Static, so that a reference to it can be returned after a failure; the caller then compares
  // against an empty value instead of following a null pointer.
  static const pdlValue missing;
  const pdlValue* v = &value;
  for (const std::string& step : path) {
    // The container decides how a step is read: in an array \"0\" is an index, in an object it is
    // a key. A step that is no number makes std::stoul throw when the value is an array.
    const pdlValue* next = v->is_array() ? v->at(std::stoul(step)) : v->find(step.c_str());
    if (!next) {
      ADD_FAILURE() << "no member " << step;
      return missing;
    }
    v = next;
  }
  return *v;
}

// An integer element holding `n` (not a real: the game skips a segment whose
// code is no integer).
void expect_int(const pdlValue& v, int32_t n) {
  EXPECT_TRUE(v.scalar_kind() == pdl_int || v.scalar_kind() == pdl_uint) << "kind " << v.scalar_kind();
  // -999 stands in for a value that cannot be read as an integer; no expected number equals it, so
  // such a value fails.
  EXPECT_EQ(v.as_int_or(-999), n);
}
// A number holding `x` (the writer keeps whole numbers as integers).
void expect_real(const pdlValue& v, double x) {
  // Integers are accepted too: a source value of 2.0 may be stored as the integer 2 and still has
  // to compare equal.
  EXPECT_TRUE(v.scalar_kind() == pdl_real || v.scalar_kind() == pdl_int || v.scalar_kind() == pdl_uint)
      << "kind " << v.scalar_kind();
  EXPECT_DOUBLE_EQ(v.as_double_or(-999), x);
}

// Looks at the raw document, without the game's reader, so that the stored layout itself is
// pinned: kind, then figure name, then motion, with fields under dotted keys. The source covers
// defaults without a figure name, fields on several lines, comments, and a section shared by two
// figures.
TEST_F(PuppetDocumentTool, FiguresMotionsAndAttachmentsTakeTheDocumentsShape) {
  ASSERT_EQ(run("# the defaults of kind s\n"
                "[s]\n"
                "STAND = play STAND\n"
                "[s UNIT\\CH001]\n"
                "locaters = HEAD HAND_R\n"
                "shadow = 1\n"
                "ATTACK = play A for 0.3 ; play B times 2\n"
                "ATTACK.L = 0.1\n"
                "ATTACK.H = 0.2\n"
                "ATTACK.D = 0.4\n"
                "ATTACK.P = 0.5\n"
                "ATTACK.V = STAND\n"
                "ATTACK.E = sound 0.2 se001 0.5 ; callback 0.3 7 1.5\n"
                "ATTACK.E = smoke 0.1 1 2.0 small   # a second line appends\n"
                "RUN = from 0.25 play RUN times 3\n"
                "[m ENEMY\\BOAR]\n"
                "IDLE = still for 0.5\n"
                "[x ODD TWIN]   # one section for two figures\n"
                "WAIT = still\n"
                "[x TWIN]       # and more for one of them\n"
                "WAIT.H = 0.5\n"),
            0)
      << errors_;
  const pdlValue& root = decoded();
  ASSERT_TRUE(root.is_object());
  // Five sections fold into three kinds: both s sections share one object, as do both x sections.
  // The section without a figure name is stored under the empty key.
  EXPECT_EQ(root.size(), 3u);  // s, m, x

  // A motion of segments only is the segment array itself.
  const pdlValue& stand = at(root, {"s", "", "STAND"});
  ASSERT_TRUE(stand.is_array());
  ASSERT_EQ(stand.size(), 1u);
  // The code is a sum of flags saying which values follow: 1 for a duration, 2 for a count, 4 for
  // a start and 8 for a name. A plain play has only the name, hence 8.
  expect_int(at(stand, {"0", "0"}), 8);
  EXPECT_EQ(at(stand, {"0", "1"}).as_string(), "STAND");

  const pdlValue& figure = at(root, {"s", "UNIT\\CH001"});
  EXPECT_EQ(at(figure, {".l", "0"}).as_string(), "HEAD");
  EXPECT_EQ(at(figure, {".l", "1"}).as_string(), "HAND_R");
  // Shadow points are indices from 0 into the attachment points, so 1 means HAND_R. Even a single
  // one is stored in an array.
  expect_int(at(figure, {".s", "0"}), 1);

  // Segments list their values in the flags' order: duration, count, start, name.
  const pdlValue& attack = at(figure, {"ATTACK"});
  // The dotted fields need keys of their own, so this motion becomes an object and its segments
  // move under .A.
  ASSERT_TRUE(attack.is_object());
  const pdlValue& segments = at(attack, {".A"});
  ASSERT_EQ(segments.size(), 2u);
  // 9 = 1 + 8: a duration, then the name. The next segment's 10 = 2 + 8 puts a count in the
  // duration's place.
  expect_int(at(segments, {"0", "0"}), 9);
  expect_real(at(segments, {"0", "1"}), 0.3);
  EXPECT_EQ(at(segments, {"0", "2"}).as_string(), "A");
  expect_int(at(segments, {"1", "0"}), 10);
  expect_int(at(segments, {"1", "1"}), 2);
  EXPECT_EQ(at(segments, {"1", "2"}).as_string(), "B");
  const pdlValue& run_segment = at(figure, {"RUN", "0"});
  ASSERT_EQ(run_segment.size(), 4u);
  // 14 = 2 + 4 + 8. The source gives the start first, yet the count is stored before it, because
  // the layout follows the flags and not the wording.
  expect_int(at(run_segment, {"0"}), 14);
  expect_int(at(run_segment, {"1"}), 3);
  expect_real(at(run_segment, {"2"}), 0.25);
  EXPECT_EQ(at(run_segment, {"3"}).as_string(), "RUN");

  expect_real(at(attack, {".L"}), 0.1);
  // Stored just as the source gives it; the sums with .L are left to the reader.
  expect_real(at(attack, {".H"}), 0.2);
  expect_real(at(attack, {".D"}), 0.4);
  expect_real(at(attack, {".P"}), 0.5);
  EXPECT_EQ(at(attack, {".V"}).as_string(), "STAND");

  // Events: kind, time, then the kind's fields, in source order.
  const pdlValue& events = at(attack, {".E"});
  // Two from the first line and one from the second, in source order: the tool does not sort by
  // time, and the smoke at 0.1 stays last.
  ASSERT_EQ(events.size(), 3u);
  const pdlValue& sound = at(events, {"0"});
  ASSERT_EQ(sound.size(), 4u);
  // The kind is stored as a number: 0 for sound, 1 for callback, 2 for smoke.
  expect_int(at(sound, {"0"}), 0);
  expect_real(at(sound, {"1"}), 0.2);
  EXPECT_EQ(at(sound, {"2"}).as_string(), "se001");
  expect_real(at(sound, {"3"}), 0.5);
  const pdlValue& callback = at(events, {"1"});
  ASSERT_EQ(callback.size(), 4u);
  expect_int(at(callback, {"0"}), 1);
  expect_int(at(callback, {"2"}), 7);
  expect_real(at(callback, {"3"}), 1.5);
  const pdlValue& smoke = at(events, {"2"});
  ASSERT_EQ(smoke.size(), 5u);
  expect_int(at(smoke, {"0"}), 2);
  expect_real(at(smoke, {"1"}), 0.1);
  expect_int(at(smoke, {"2"}), 1);
  expect_real(at(smoke, {"3"}), 2.0);
  // The word small is stored as a true flag at the end of the event.
  EXPECT_TRUE(at(smoke, {"4"}).as_bool_or(false));

  // A still segment holds no name; one without a time is the bare code.
  const pdlValue& idle = at(root, {"m", "ENEMY\\BOAR", "IDLE", "0"});
  ASSERT_EQ(idle.size(), 2u);
  // Only the duration flag is set, so the time follows the code directly and no name is stored.
  expect_int(at(idle, {"0"}), 1);
  expect_real(at(idle, {"1"}), 0.5);
  const pdlValue& wait = at(root, {"x", "ODD", "WAIT", "0"});
  ASSERT_EQ(wait.size(), 1u);
  expect_int(at(wait, {"0"}), 0);
  // TWIN has the shared WAIT plus its own .H, so its motion turns into an object, while ODD keeps
  // the bare array. A field added for one figure of a shared section must not leak into the other.
  const pdlValue& twin = at(root, {"x", "TWIN", "WAIT"});
  ASSERT_TRUE(twin.is_object());
  expect_int(at(twin, {".A", "0", "0"}), 0);
  expect_real(at(twin, {".H"}), 0.5);
}

// Passes the tool's output through the game's own table reader, so that writer and reader cannot
// drift apart unnoticed. The events are deliberately out of time order and several numbers are
// whole, which the writer stores as integers.
TEST_F(PuppetDocumentTool, TheFigureTableReadsBackWhatWasWritten) {
  ASSERT_EQ(run("[s]\n"
                "STAND = play STAND\n"
                "[s UNIT\\CH001]\n"
                "locaters = HEAD HAND_R\n"
                "shadow = 1 0\n"
                "ATTACK = play A for 0.3 ; play B times 2 ; still\n"
                "ATTACK.L = 0.1\n"
                "ATTACK.H = 0.2\n"
                "ATTACK.D = 1\n"
                "ATTACK.P = 0\n"
                "ATTACK.V = STAND\n"
                "ATTACK.E = callback 0.3 7 1.5 ; sound 0.2 se001 0.5 ; smoke 0.2 1 2 small\n"
                "RUN = from 0.25 play RUN times 3\n"
                "[m ENEMY\\BOAR]\n"
                "IDLE = play IDLE\n"
                "[x ODD]\n"
                "WAIT = still for 2\n"),
            0)
      << errors_;
  const std::string bytes = read("out.dat");
  const auto table = puppet::read_puppet_table(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->kinds.size(), 3u);
  // The reader files kinds s and m under capital letters, while x keeps its small one; a lookup
  // with the source's letter would miss the first two.
  ASSERT_TRUE(table->kinds.count('S') && table->kinds.count('M') && table->kinds.count('x'));
  EXPECT_TRUE(table->kinds.at('S').count(puppet::name_t("")));

  const puppet::table_entry_t& figure = table->kinds.at('S').at(puppet::name_t("UNIT\\CH001"));
  // This setting comes from the kind, not from a field in the source: s figures get digit mode 1,
  // m figures get the model flag, and x gets no digit mode.
  EXPECT_EQ(figure.digit_mode, 1);
  EXPECT_EQ(figure.model_flag, 0);
  ASSERT_EQ(figure.locater_names.size(), 2u);
  EXPECT_EQ(figure.locater_names[0], "HEAD");
  EXPECT_EQ(figure.locater_names[1], "HAND_R");
  EXPECT_EQ(figure.shadow_points, (std::vector<int32_t>{1, 0}));

  const puppet::anime_inf_t& attack = *figure.motions.at(puppet::name_t("ATTACK"));
  ASSERT_NE(attack.source, nullptr);
  ASSERT_NE(attack.source->segments, nullptr);
  const std::vector<puppet::anime_part_t>& parts = *attack.source->segments;
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].code, puppet::kSegmentDuration | puppet::kSegmentName);
  EXPECT_DOUBLE_EQ(parts[0].amount, 0.3);
  EXPECT_EQ(parts[0].name, "A");
  EXPECT_EQ(parts[1].code, puppet::kSegmentCount | puppet::kSegmentName);
  EXPECT_EQ(parts[1].count, 2);
  EXPECT_EQ(parts[1].name, "B");
  // A bare still sets no flags, so its code is 0 and it carries neither name nor time.
  EXPECT_EQ(parts[2].code, 0);
  // H and D count from L in the table; the reader moves them onto the timeline.
  EXPECT_DOUBLE_EQ(attack.source->time_l, 0.1);
  // 0.1 + 0.2 = 0.3, and below it 0.1 + 1 = 1.1; both are measured from .L, not from each other.
  EXPECT_DOUBLE_EQ(attack.source->time_h, 0.3);
  EXPECT_DOUBLE_EQ(attack.source->time_d, 1.1);
  EXPECT_TRUE(attack.source->marked);
  EXPECT_EQ(attack.bias, 0.0f);
  EXPECT_EQ(attack.follow_up, "STAND");
  // Events in time order, equal times in table order.
  ASSERT_EQ(attack.events.size(), 3u);
  // The source order is callback at 0.3, sound at 0.2, smoke at 0.2. By time the sound and smoke
  // come first, and between those two the source order decides.
  auto event = attack.events.begin();
  EXPECT_DOUBLE_EQ(event->first, 0.2);
  // The events are held through a base pointer; the cast gives null for another kind, so the
  // assertion after it also checks the order.
  const auto* sound = dynamic_cast<const puppet::sound_t*>(event->second.get());
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->name, "se001");
  EXPECT_FLOAT_EQ(sound->volume, 0.5f);
  ++event;
  const auto* smoke = dynamic_cast<const puppet::smoke_t*>(event->second.get());
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->point, 1);
  EXPECT_FLOAT_EQ(smoke->size, 2.0f);
  EXPECT_TRUE(smoke->small);
  ++event;
  EXPECT_DOUBLE_EQ(event->first, 0.3);
  const auto* callback = dynamic_cast<const puppet::callback_t*>(event->second.get());
  ASSERT_NE(callback, nullptr);
  EXPECT_EQ(callback->key, 7);
  EXPECT_DOUBLE_EQ(callback->value, 1.5);

  const puppet::anime_part_t& run_part = figure.motions.at(puppet::name_t("RUN"))->source->segments->at(0);
  EXPECT_EQ(run_part.code, puppet::kSegmentCount | puppet::kSegmentStart | puppet::kSegmentName);
  EXPECT_EQ(run_part.count, 3);
  EXPECT_DOUBLE_EQ(run_part.start, 0.25);
  EXPECT_EQ(run_part.name, "RUN");

  const puppet::table_entry_t& boar = table->kinds.at('M').at(puppet::name_t("ENEMY\\BOAR"));
  EXPECT_EQ(boar.model_flag, 1);
  EXPECT_EQ(boar.digit_mode, 0);
  const puppet::table_entry_t& odd = table->kinds.at('x').at(puppet::name_t("ODD"));
  EXPECT_EQ(odd.digit_mode, 0);
  const puppet::anime_part_t& wait = odd.motions.at(puppet::name_t("WAIT"))->source->segments->at(0);
  // The whole number 2 was stored as an integer but still has to arrive as a duration and not as a
  // count.
  EXPECT_EQ(wait.code, puppet::kSegmentDuration);
  EXPECT_DOUBLE_EQ(wait.amount, 2.0);
}

TEST_F(PuppetDocumentTool, AFaultySourceNamesItsLineAndWritesNothing) {
  const struct {
    const char* text;
    const char* report;
  } cases[] = {
      {"STAND = play STAND\n", "in.txt:1: a field before the first"},
      {"[ss A]\n", "in.txt:1: a section is [KIND NAME...]"},
      {"[s A B A]\n", "in.txt:1: 'A' is named twice"},
      {"[s A]\nSTAND.H = 0.1\n[s B A]\nSTAND.H = 0.2\n", "in.txt:4: STAND.H is given twice"},
      {"[s a]\n", "in.txt:1: a figure name 'a' is not in upper case"},
      {"[s A]\nSTAND = play stand\n", "in.txt:2: an animation name 'stand' is not in upper case"},
      {"[s A]\nstand = play STAND\n", "in.txt:2: a motion name 'stand' is not in upper case"},
      {"[s A]\nSTAND = jump STAND\n", "in.txt:2: 'jump' is no segment word"},
      {"[s A]\nSTAND = play\n", "in.txt:2: 'play' needs a value"},
      {"[s A]\nSTAND = play A play B\n", "in.txt:2: 'play' is given twice"},
      {"[s A]\nSTAND = still play A\n", "in.txt:2: 'play' is given twice"},
      {"[s A]\nSTAND = play A ;\n", "in.txt:2: an empty segment"},
      {"[s A]\nSTAND = play A times -1\n", "in.txt:2: times: '-1' is no count"},
      {"[s A]\nSTAND = play A for soon\n", "in.txt:2: for: 'soon' is no time"},
      {"[s A]\nSTAND.E = boom 0.1\n", "in.txt:2: 'boom' is no event"},
      {"[s A]\nSTAND.E = sound 0.1\n", "in.txt:2: sound SECONDS NAME [VOLUME]"},
      {"[s A]\nSTAND.E = smoke 0.1 0 1 big\n", "in.txt:2: 'big' is not \"small\""},
      {"[s A]\nSTAND.E = callback\n", "in.txt:2: an event is KIND SECONDS"},
      {"[s A]\nSTAND.Q = 1\n", "in.txt:2: 'Q' is no motion field"},
      {"[s A]\nSTAND.H = 0.1\nSTAND.H = 0.2\n", "in.txt:3: STAND.H is given twice"},
      {"[s A]\nSTAND.L = soon\n", "in.txt:2: 'soon' is no number"},
      {"[s A]\nlocaters = HEAD\nshadow = 1\n", "in.txt:1: shadow point 1 names no attachment point"},
      {"[s A]\nshadow = -1\n", "in.txt:2: shadow: '-1' is no index"},
  };
  for (const auto& c : cases) {
    // Cleared before each run, so a file left from an earlier case cannot be mistaken for output
    // of this one.
    std::filesystem::remove(temp_ / "out.dat");
    EXPECT_EQ(run(c.text), 1) << c.text;
    // Searches for a part of the output, so the rest of the message may change without breaking
    // the test.
    EXPECT_NE(errors_.find(c.report), std::string::npos) << c.text << " reported: " << errors_;
    EXPECT_FALSE(std::filesystem::exists(temp_ / "out.dat")) << c.text;
  }
}

}  // namespace puppet_document_tool_test

#endif  // MAKE_CONTENT_TOOL
