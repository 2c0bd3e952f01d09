// The "pc" and "ai" arrays of a saved unit: round trips, other versions,
// truncated and hostile arrays, stream seeding and the restore's clock.
#include "battle/logic/ai/decision_log_save.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plib/pdl.h"
#include "support/log_lines.h"

namespace decision_log_save_test {

namespace logic = plovik::battle::logic;
using engine_t = plovik::Xorshift::xorshift_t<64>;

// With zero elapsed time the restored streams are not advanced, so their states can be compared
// directly with the saved ones.
double at_zero() { return 0.0; }
double at_one_and_a_quarter() { return 1.25; }  // 12 tenths
double at_two() { return 2.0; }                 // 20 tenths

// Decoded values point into their document's bytes, which live here.
struct document_t {
  // The bytes are moved into the member first and decoded from there, because the decoded values
  // point into that buffer. Decoding from the parameter's own storage or changing bytes afterwards
  // would break root. Copies of root still need this document alive.
  explicit document_t(std::vector<uint8_t> data) : bytes(std::move(data)) {
    root = pdl_decode_range(bytes.data(), bytes.data() + bytes.size(), false);
  }
  std::vector<uint8_t> bytes;
  pdlValue root;
};

std::vector<uint8_t> save(const logic::pc_t* pc, const logic::ai_t* ai) {
  pdlWriter out(pdlWriter::object_root);
  logic::save_decision_logs(out, pc, ai);
  return out.finish();
}
std::vector<uint8_t> save(const logic::decision_logs_t& logs) { return save(logs.pc.get(), logs.ai.get()); }

// The document is gone when this returns, so the restored logs must own all they hold. The default
// clock keeps streams at their saved states; passing null instead selects the installed clock.
logic::decision_logs_t load(const std::vector<uint8_t>& bytes, logic::restore_clock_t clock = &at_zero) {
  const document_t doc(bytes);
  return logic::load_decision_logs(doc.root, clock);
}

// A player's log with every saved field away from its initial value, and
// the signed fields that are written unsigned at their negative extremes.
std::shared_ptr<logic::pc_t> busy_player() {
  auto log = std::make_shared<logic::pc_t>();
  log->moved = 1;
  log->ai_flag = -7;
  log->extra_action = 1;
  log->trail = {12, -1, 40};
  log->settled = 1;
  log->last_exit = -1;
  log->random = std::make_shared<engine_t>();
  // The top bit is set, so the state fits in 64 unsigned bits but not in a signed 64-bit integer.
  log->random->set_state(0xFEDCBA9876543210ull);
  log->trail_reset_turn = 33;
  log->trail_turn = -32768;
  log->tension = -2;
  return log;
}

std::shared_ptr<logic::ai_t> busy_npc() {
  auto log = std::make_shared<logic::ai_t>();
  log->moved = log->used_skill = log->moved_flag = log->moved_flag2 = log->skip_turn = 1;
  log->woken = log->stolen = log->cond_flag = log->call_flag = log->follow_found = log->settled = 1;
  log->ai_flag = 4;
  log->goal = -1;
  // The four states are 0x1111..., 0x2222..., 0x3333... and 0x4444..., so two streams swapped in
  // the array would show up in a comparison.
  for (size_t k = 0; k < 4; ++k) log->stream(k).set_state(0x1111111111111111ull * (k + 1));
  log->extra_stream = std::make_unique<engine_t>();
  log->extra_stream->set_state(0xABCDEF0123456789ull);
  // Five exits and the eight trail cells below are as many as a restore keeps, so a full list must
  // come back uncut.
  log->exits = {7, 8, 9, 10, 11};
  log->trail = {1, 2, 3, 4, 5, 6, 7, 8};
  log->last_skill = 0x02000010;
  log->step_count = 99;
  log->sight_memory = 2;
  log->chase = 5;
  log->wander = -3;
  log->hit_mark = 6;
  log->flee = 2;
  log->tension = 2;
  log->pair_stream = std::make_unique<logic::pair_stream_t>();
  log->pair_stream->engine.set_state(77);
  log->pair_stream->value = -4;
  log->cond_value = 13;
  log->value164 = -164;
  // As a signed 32-bit value this would be -152; the high bit checks that the field stays unsigned
  // through the round trip.
  log->value168 = 0xFFFFFF68u;
  log->random = std::make_shared<engine_t>();
  log->random->set_state(5);
  log->run_mark_a = -1;
  log->run_mark_b = 41;
  log->follow_turn = 0xFFFFFFFFu;
  log->meddle_cells = {3, -1, 4};
  log->trail_reset_turn = -1;
  log->trail_turn = -32768;
  log->leader_cell = 0x80000000u;
  log->trap_value = 21;
  log->summon_value = 22;
  // The flag goes with a filled set here; EmptyOptionalsSaveAsNull covers the flag being set while
  // the set is empty.
  log->tracking = 1;
  log->tracked = {-9, 8};
  log->decision_value = 23;
  return log;
}

// The saved array under a key of a copied document, to patch.
pdl_array_t& array_of(pdlValue& root, const char* key) {
  // Both dereferences need root to be an object and the key to hold an array, so the log in
  // question must have been saved. The reference points into root, and assigning through it
  // changes what a later restore reads.
  return *(*root.object())[plovik::string_t(key)].array();
}

// Element n (from 1) of the saved "ai" array of a document.
const pdlValue& ai_element(const document_t& doc, size_t n) {
  return doc.root.find("ai")->elements().at(n - 1);
}

// Saving, restoring and saving again must give the same bytes. This works because the zero clock
// leaves the streams where they were; a later clock would advance them and change the second save.
TEST(SavedDecisionLogs, RoundTripsByteForByte) {
  const auto pc = busy_player();
  const auto ai = busy_npc();
  const std::vector<uint8_t> bytes = save(pc.get(), ai.get());
  const logic::decision_logs_t restored = load(bytes);
  ASSERT_TRUE(restored.pc && restored.ai);
  EXPECT_FALSE(restored.plain);
  // Equal bytes cover all saved fields at once, but would also hold if writer and reader shared
  // the same wrong order. The checks below therefore pin single fields and element positions.
  EXPECT_EQ(save(restored), bytes);

  const document_t doc(bytes);
  EXPECT_EQ(doc.root.find("pc")->size(), 11u);
  EXPECT_EQ(doc.root.find("ai")->size(), 46u);
  EXPECT_EQ(restored.pc->last_exit, -1);
  EXPECT_EQ(restored.pc->trail_turn, -32768);
  EXPECT_EQ(restored.pc->trail, (std::deque<int32_t>{12, -1, 40}));
  EXPECT_EQ(restored.pc->random->state(), 0xFEDCBA9876543210ull);
  EXPECT_EQ(restored.ai->goal, -1);
  EXPECT_EQ(restored.ai->leader_cell, 0x80000000u);
  EXPECT_EQ(restored.ai->meddle_cells, (std::deque<int32_t>{3, -1, 4}));
  EXPECT_EQ(restored.ai->pair_stream->value, -4);
  EXPECT_EQ(restored.ai->tracked, (std::set<int32_t>{-9, 8}));
  // Element kinds where the order is easiest to get wrong.
  EXPECT_EQ(pdl_get_uint64(ai_element(doc, 7)).value, 0x1111111111111111ull);
  // Stream 2 is element 11, not 9, because the exits and the trail sit between streams 1 and 2.
  // Stream 3 comes much later, as element 33.
  EXPECT_EQ(pdl_get_uint64(ai_element(doc, 11)).value, 0x3333333333333333ull);
  EXPECT_EQ(pdl_get_uint64(ai_element(doc, 33)).value, 0x4444444444444444ull);
  // The two run marks are not neighbours: -1 is element 34 and 41 is element 38. They are saved
  // signed, unlike the goal checked next.
  EXPECT_EQ(pdl_get_int(ai_element(doc, 34)).value, -1);
  EXPECT_EQ(pdl_get_int(ai_element(doc, 38)).value, 41);
  // The goal of -1 is written as an unsigned number, 0xFFFFFFFF, and the reader turns it back into
  // -1.
  EXPECT_EQ(ai_element(doc, 6).scalar_kind(), pdl_uint);
  EXPECT_EQ(pdl_get_uint(ai_element(doc, 6)).value, 0xFFFFFFFFu);
  EXPECT_EQ(pdl_get_uint(ai_element(doc, 46)).value, 23u);
}

TEST(SavedDecisionLogs, EmptyOptionalsSaveAsNull) {
  logic::pc_t pc;
  logic::ai_t ai;
  ai.tracking = 1;  // set, but nothing tracked
  const document_t doc(save(&pc, &ai));
  // An absent optional still takes its place as a null, so the elements after it keep their
  // numbers. Elements 12 and 32, for example, are the extra stream and the private engine.
  for (size_t n : {12, 27, 32, 37, 45})
    EXPECT_EQ(ai_element(doc, n).scalar_kind(), pdl_null) << "element " << n;
  EXPECT_EQ(doc.root.find("pc")->elements().at(7).scalar_kind(), pdl_null);
  EXPECT_FALSE(doc.root.find("general")) << "a plain log is never saved";
}

TEST(SavedDecisionLogs, AnotherVersionRestoresANewLog) {
  test_support::log_lines_t lines;
  const document_t doc(save(busy_player().get(), busy_npc().get()));
  pdlValue saved = doc.root;  // a deep copy whose version elements are replaced
  pdlWriter version(pdlWriter::array_root);
  // Element 1 is the version. The hostile arrays below start with 1 and have their later elements
  // read; with 2 here the rest of the array is ignored, even though it is well formed.
  version.put_int(2);
  const document_t versions(version.finish());
  array_of(saved, "pc").at(0) = versions.root.elements().at(0);
  array_of(saved, "ai").at(0) = versions.root.elements().at(0);

  const logic::decision_logs_t restored = logic::load_decision_logs(saved, &at_zero);
  ASSERT_TRUE(restored.pc && restored.ai);
  const logic::pc_t fresh;
  EXPECT_EQ(restored.pc->last_exit, -1);
  EXPECT_TRUE(restored.pc->trail.empty());
  EXPECT_FALSE(restored.pc->random);
  // Both flags were saved as 1, so a sum of 0 shows that neither was read.
  EXPECT_EQ(restored.pc->moved + restored.pc->extra_action, 0);
  EXPECT_EQ(restored.pc->trail_turn, fresh.trail_turn);
  EXPECT_EQ(restored.pc->tension, 0);
  EXPECT_EQ(restored.ai->goal, -1);
  EXPECT_TRUE(restored.ai->exits.empty() && restored.ai->trail.empty() && !restored.ai->pair_stream);
  EXPECT_EQ(restored.ai->chase, 0);
  EXPECT_NE(restored.ai->stream0.state(), 0x1111111111111111ull) << "nothing read, freshly seeded";
  // Each rejected array is reported once under its own key, and a new log is still returned for it
  // instead of a null pointer.
  EXPECT_EQ(lines.count("\"pc\" decision log is damaged"), 1u);
  EXPECT_EQ(lines.count("\"ai\" decision log is damaged"), 1u);
}

// A saved array holding only its first `count` elements.
document_t truncated(const std::vector<uint8_t>& bytes, const char* key, size_t count) {
  pdlWriter out(pdlWriter::object_root);
  const document_t doc(bytes);
  // The new document holds just this key, so a restore from it finds no other log.
  auto array = out.open_keyed_array(key);
  const pdl_array_t& elements = doc.root.find(key)->elements();
  for (size_t i = 0; i < count; ++i) {
    // Every element the tests cut is a scalar or a list of unsigned cells.
    const pdlValue& element = elements.at(i);
    if (element.is_array()) {
      auto inner = array.open_array();
      // A cell of -1 is copied as 0xFFFFFFFF and reads back as -1, which is why the trail 12, -1,
      // 40 survives the cut.
      for (const pdlValue& cell : element.elements()) inner.put_uint(pdl_get_uint(cell).value);
    } else if (element.scalar_kind() == pdl_null) {
      array.put_null();
    } else if (element.scalar_kind() == pdl_true || element.scalar_kind() == pdl_false) {
      array.put_bool(pdl_get_bool(element).value);
    } else if (element.scalar_kind() == pdl_int) {
      array.put_int(pdl_get_int(element).value);
    } else {
      // Remaining numbers go through the 64-bit writer, since stream states need all their bits
      // and smaller unsigned values fit as well.
      array.put_uint64(pdl_get_uint64(element).value);
    }
  }
  return document_t(out.finish());
}

TEST(SavedDecisionLogs, TruncatedArraysKeepTheRestInitial) {
  const auto ai = busy_npc();
  const std::vector<uint8_t> bytes = save(busy_player().get(), ai.get());
  {
    // Five elements: the trail is there, the rest is not.
    const document_t cut = truncated(bytes, "pc", 5);
    // The five elements are the version, moved, ai_flag, extra_action and the trail. Settled was
    // saved as 1 and trail_reset_turn as 33, so 0 and -1 below are initial values, not saved ones.
    const logic::decision_logs_t restored = logic::load_decision_logs(cut.root, &at_zero);
    ASSERT_TRUE(restored.pc);
    EXPECT_EQ(restored.pc->ai_flag, -7);
    EXPECT_EQ(restored.pc->trail, (std::deque<int32_t>{12, -1, 40}));
    EXPECT_EQ(restored.pc->settled, 0);
    EXPECT_EQ(restored.pc->trail_turn, -32768);
    EXPECT_EQ(restored.pc->trail_reset_turn, -1);
    EXPECT_FALSE(restored.pc->random);
  }
  {
    // Through stream 1: the trail, stream 2 and 3 and every later field are missing.
    const document_t cut = truncated(bytes, "ai", 8);
    // The same document is restored twice: a stream read from it would be equal in both results,
    // so differing states show that each restore seeds the missing streams anew.
    const logic::decision_logs_t first = logic::load_decision_logs(cut.root, &at_zero);
    const logic::decision_logs_t second = logic::load_decision_logs(cut.root, &at_zero);
    ASSERT_TRUE(first.ai && second.ai);
    EXPECT_EQ(first.ai->stream0.state(), ai->stream0.state());
    EXPECT_EQ(first.ai->stream1.state(), ai->stream1.state());
    EXPECT_NE(first.ai->stream2.state(), second.ai->stream2.state()) << "missing streams get fresh seeds";
    EXPECT_NE(first.ai->stream3.state(), second.ai->stream3.state());
    EXPECT_EQ(first.ai->goal, -1);
    EXPECT_EQ(first.ai->used_skill, 1);
    EXPECT_TRUE(first.ai->exits.empty());
    EXPECT_EQ(first.ai->chase, 0);
    EXPECT_EQ(first.ai->run_mark_a, 0);
    EXPECT_EQ(first.ai->run_mark_b, 0);
    EXPECT_EQ(first.ai->trail_turn, -32768);
  }
}

// Scalars to patch in: null, a text, 7, -5, true, a huge unsigned.
std::vector<uint8_t> scalar_bytes() {
  // The order here must match scalar_t below, whose enumerators are used as indexes into this
  // array.
  pdlWriter out(pdlWriter::array_root);
  out.put_null();
  out.put_string("x");
  out.put_int(7);
  out.put_int(-5);
  out.put_bool(true);
  out.put_uint64(0xFFFFFFFFFFFFull);
  return out.finish();
}
enum scalar_t : size_t { kNull, kText, kSeven, kMinusFive, kTrue, kHuge };

TEST(SavedDecisionLogs, NullStreamsAreSeededAndNullEnginesEmptied) {
  const auto ai = busy_npc();
  const document_t doc(save(nullptr, ai.get()));
  const document_t scalars(scalar_bytes());
  pdlValue saved = doc.root;
  pdl_array_t& array = array_of(saved, "ai");
  // The numbers count from 1. Elements 7, 8, 11 and 33 are the four streams, which always exist
  // and so get a seed; 12 and 32 are the extra stream and the private engine, which may be absent
  // and so stay null.
  for (size_t n : {7, 8, 11, 12, 32, 33}) array.at(n - 1) = scalars.root.elements()[kNull];

  const logic::decision_logs_t first = logic::load_decision_logs(saved, &at_zero);
  const logic::decision_logs_t second = logic::load_decision_logs(saved, &at_zero);
  ASSERT_TRUE(first.ai && second.ai);
  for (size_t k = 0; k < 4; ++k) {
    // A null stream must neither keep the old state nor get a fixed one, hence the comparison with
    // the saved log and with a second restore.
    EXPECT_NE(first.ai->stream(k).state(), ai->stream(k).state()) << "stream " << k;
    EXPECT_NE(first.ai->stream(k).state(), second.ai->stream(k).state()) << "stream " << k;
  }
  EXPECT_FALSE(first.ai->extra_stream);
  EXPECT_FALSE(first.ai->random);
  EXPECT_EQ(first.ai->pair_stream->engine.state(), 77u) << "the elements after the nulls still read";
}

// Tension stays within -2 to 2: a saved 7 is read as 2 and a saved -5 as -2, in both kinds of log.
TEST(SavedDecisionLogs, TensionIsClampedOnRead) {
  const document_t scalars(scalar_bytes());
  const struct {
    scalar_t saved;
    int32_t read;
  } cases[] = {{kSeven, 2}, {kMinusFive, -2}};
  for (const auto& c : cases) {
    const document_t doc(save(busy_player().get(), busy_npc().get()));
    pdlValue saved = doc.root;
    // Index 10 is the last of the player's 11 elements; index 25 is element 26 of the other array.
    array_of(saved, "pc").at(10) = scalars.root.elements()[c.saved];
    array_of(saved, "ai").at(25) = scalars.root.elements()[c.saved];
    const logic::decision_logs_t restored = logic::load_decision_logs(saved, &at_zero);
    EXPECT_EQ(restored.pc->tension, c.read);
    EXPECT_EQ(restored.ai->tension, c.read);
  }
}

TEST(SavedDecisionLogs, RestoredStreamsAdvanceByTheClock) {
  const auto ai = busy_npc();
  const std::vector<uint8_t> bytes = save(nullptr, ai.get());
  const logic::decision_logs_t early = load(bytes, &at_one_and_a_quarter);
  // The second time gives a different number of draws for most streams, so a count applied to the
  // wrong stream would show, which the first time cannot reveal for streams 0 to 3.
  const logic::decision_logs_t late = load(bytes, &at_two);
  // 12 tenths: 12 draws each, 1 for the extra stream; 20 tenths: 7, 1, 20, 20 and 9.
  const struct {
    const logic::decision_logs_t& logs;
    uint64_t draws[5];
  } cases[] = {{early, {12, 12, 12, 12, 1}}, {late, {7, 1, 20, 20, 9}}};
  for (const auto& c : cases) {
    for (size_t k = 0; k < 4; ++k) {
      // The draws are made on a copy, so the source log keeps its saved states for the next case.
      engine_t expected = ai->stream(k);
      expected.discard(c.draws[k]);
      EXPECT_EQ(c.logs.ai->stream(k).state(), expected.state()) << "stream " << k;
    }
    engine_t extra = *ai->extra_stream;
    extra.discard(c.draws[4]);
    EXPECT_EQ(c.logs.ai->extra_stream->state(), extra.state());
    EXPECT_EQ(c.logs.ai->random->state(), ai->random->state()) << "the private engine is not advanced";
  }

  // Without a clock of its own a restore reads the installed one.
  logic::set_decision_log_clock(&at_two);
  const logic::decision_logs_t installed = load(bytes, nullptr);
  // The installed clock is shared state; clearing it keeps the two-second clock from reaching
  // later tests that restore without their own.
  logic::set_decision_log_clock(nullptr);
  EXPECT_EQ(save(installed), save(late));

  // Stream 0 is 12 draws on in one log and 7 in the other. Drawing changes the streams, so this
  // comes after the comparisons of states and bytes.
  EXPECT_NE(early.ai->stream0.next(), late.ai->stream0.next());
}

TEST(SavedDecisionLogs, HostileArraysRestoreDefaultsAndBoundedLists) {
  test_support::log_lines_t lines;
  // Over-long lists, then kinds that do not belong anywhere.
  pdlWriter out(pdlWriter::object_root);
  {
    auto ai = out.open_keyed_array("ai");
    ai.put_int(1);
    ai.put_string("moved");  // 2
    ai.put_int(3);           // 3
    {
      // A nested object counts as one element, whatever it contains, so the reader steps over it
      // and the true that follows still lands in moved_flag.
      auto nested = ai.open_object();
      nested.put_string("k");
      nested.put_int(1);
    }                                   // 4 used_skill
    ai.put_bool(true);                  // 5
    { auto nested = ai.open_array(); }  // 6 goal
    ai.put_string("seed");              // 7 stream 0
    ai.put_uint64(99);                  // 8 stream 1
    {
      auto exits = ai.open_array();
      // Of the 500 exits the first five are kept, 0 to 4.
      for (uint32_t i = 0; i < 500; ++i) exits.put_uint(i);
    }  // 9
    {
      auto trail = ai.open_array();
      // A cell that cannot be read becomes -1 and still uses up a place: the eight cells kept are
      // -1 and then 0 to 6.
      trail.put_string("?");
      for (uint32_t i = 0; i < 300; ++i) trail.put_uint(i);
    }
    // A small signed integer is accepted as a stream state, whereas the text in the next element
    // leaves the extra stream absent. The array ends there, so later fields stay initial.
    ai.put_int(5);           // 11 stream 2
    ai.put_string("extra");  // 12
  }
  {
    auto pc = out.open_keyed_array("pc");
    pc.put_int(1);
    pc.put_true();
    pc.put_int(9);
    pc.put_true();
    {
      auto trail = pc.open_object();
      trail.put_string("a");
      trail.put_int(1);
    }  // 5 not an array
  }
  out.put_string("general");
  out.put_int(0);
  const document_t doc(out.finish());
  const logic::decision_logs_t restored = logic::load_decision_logs(doc.root, &at_zero);
  ASSERT_TRUE(restored.ai && restored.pc);
  const logic::ai_t& ai = *restored.ai;
  EXPECT_EQ(ai.moved, 0);
  EXPECT_EQ(ai.ai_flag, 3);
  EXPECT_EQ(ai.used_skill, 0);
  EXPECT_EQ(ai.moved_flag, 1);
  EXPECT_EQ(ai.goal, -1);
  EXPECT_EQ(ai.stream1.state(), 99u);
  EXPECT_EQ(ai.stream2.state(), 5u);
  EXPECT_EQ(ai.exits, (std::deque<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(ai.trail, (std::deque<int32_t>{-1, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(ai.extra_stream);
  EXPECT_EQ(ai.run_mark_a, 0);
  EXPECT_TRUE(restored.pc->trail.empty());
  EXPECT_EQ(restored.pc->ai_flag, 9);
  EXPECT_EQ(restored.pc->last_exit, -1);
  EXPECT_EQ(lines.count("\"ai\" decision log is damaged"), 1u) << "one line, however much is wrong";
  EXPECT_EQ(lines.count("\"pc\" decision log is damaged"), 1u);

  // A key whose value is no array leaves that log empty.
  pdlWriter other(pdlWriter::object_root);
  other.put_string("pc");
  other.put_int(1);
  other.put_string("ai");
  { auto object = other.open_object(); }
  const document_t not_arrays(other.finish());
  const logic::decision_logs_t none = logic::load_decision_logs(not_arrays.root, &at_zero);
  EXPECT_FALSE(none.pc || none.ai || none.plain);
}

TEST(SavedDecisionLogs, ElementReaders) {
  const document_t scalars(scalar_bytes());
  const pdl_array_t& elements = scalars.root.elements();
  // The readers take the cursor by reference and this end pointer as their limit, which lets them
  // be chained over an array without index checks at the call.
  const pdlValue* end = elements.data() + elements.size();
  const struct {
    scalar_t element;
    // The columns are the results with defaults of -100, 100 and false. A result equal to its
    // default means the element did not convert; -5 read as unsigned wraps to 0xFFFFFFFB, and any
    // nonzero number here reads as true.
    int32_t as_int;
    uint32_t as_integer;
    bool as_bool;
  } cases[] = {
      {kNull, -100, 100u, false},  // null: every default
      {kSeven, 7, 7u, true},      {kMinusFive, -5, 0xFFFFFFFBu, true},
      {kTrue, -100, 100u, true},   // a boolean is no integer
      {kText, -100, 100u, false},  // texts do not convert
  };
  for (const auto& c : cases) {
    const pdlValue* cursor = elements.data() + c.element;
    EXPECT_EQ(logic::pdl_next_int(cursor, end, -100), c.as_int) << c.element;
    EXPECT_EQ(cursor, elements.data() + c.element + 1) << "moves on by one";
    // Each reader moves the cursor, so it is set back before the next one reads the same element.
    cursor = elements.data() + c.element;
    EXPECT_EQ(logic::pdl_next_integer(cursor, end, 100u), c.as_integer) << c.element;
    cursor = elements.data() + c.element;
    EXPECT_EQ(logic::pdl_next_bool(cursor, end, false), c.as_bool) << c.element;
  }
  const pdlValue* cursor = end;
  EXPECT_EQ(logic::pdl_next_int(cursor, end, 42), 42) << "exhausted";
  // At the end the cursor must stay put, so further reads of a short array keep giving defaults
  // and never step past it.
  EXPECT_EQ(cursor, end);

  const document_t doc(save(busy_player().get(), nullptr));
  const pdl_array_t& pc = doc.root.find("pc")->elements();
  const pdlValue* trail = pc.data() + 4;  // an array: the default, and the cursor moves on
  EXPECT_EQ(logic::pdl_next_int(trail, pc.data() + pc.size(), 5), 5);
  EXPECT_EQ(trail, pc.data() + 5);
}

}  // namespace decision_log_save_test
