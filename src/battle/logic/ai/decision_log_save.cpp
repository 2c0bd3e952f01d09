// Writing and reading the "pc" and "ai" arrays of a saved unit.
#include "battle/logic/ai/decision_log_save.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plib/clock.h"
#include "plib/log.h"
#include "plib/pdl.h"

namespace plovik::battle::logic {

namespace decision_log_save_local {

// The one version both arrays are written in.
constexpr int32_t kLogVersion = 1;

// What a reader takes from an element: null and containers are no value.
bool scalar_value(const pdlValue& element) {
  return element.is_scalar() && element.scalar_kind() != pdl_null;
}

template <class T, class Get>
T next_scalar(const pdlValue*& cursor, const pdlValue* end, T fallback, Get get) {
  // A missing element leaves the cursor at the end, so later reads fall back too.
  if (cursor == end) return fallback;
  // The cursor moves before the element is judged, so an unusable value costs only its own field
  // and the following fields stay in step.
  const pdlValue& element = *cursor++;
  if (!scalar_value(element)) return fallback;
  const auto result = get(element);
  return result.ok ? result.value : fallback;
}

// A cursor over one saved array that notes whether anything was missing,
// unreadable or cut, so that a damaged array is reported once.
class saved_log_reader_t {
 public:
  // end_ is computed from cursor_, which relies on cursor_ being declared first. The reader only
  // points into the array, so the array must outlive it.
  explicit saved_log_reader_t(const pdlValue& array)
      : cursor_(array.elements().data()), end_(cursor_ + array.elements().size()) {}

  bool damaged() const { return damaged_; }
  void mark_damaged() { damaged_ = true; }

  void read(int32_t& field) {
    // note only looks at the next element, so it must run before pdl_next_int moves past it.
    note([](const pdlValue& element) { return pdl_get_int(element).ok; });
    // The field is its own fallback: an unusable element leaves the value it already had.
    field = pdl_next_int(cursor_, end_, field);
  }
  void read(uint32_t& field) {
    note([](const pdlValue& element) { return pdl_get_integer(element).ok; });
    field = pdl_next_integer(cursor_, end_, field);
  }
  // A signed field written unsigned: read back modulo 2^32.
  void read_unsigned(int32_t& field) {
    // The current value takes the same round trip as the saved one. A saved 4294967295 comes back
    // as -1.
    uint32_t value = static_cast<uint32_t>(field);
    read(value);
    field = static_cast<int32_t>(value);
  }
  void read(uint8_t& field) {
    note([](const pdlValue& element) { return pdl_get_bool(element).ok; });
    field = pdl_next_bool(cursor_, end_, field != 0) ? 1 : 0;
  }
  // A 64-bit state; false (nothing changed) when missing or unreadable.
  bool read_state(Xorshift::xorshift_t<64>& engine) {
    const pdlValue* element = take();
    if (!element) return false;
    const pdl_result_t<uint64_t> state = pdl_get_uint64(*element);
    // Both tests come before set_state, so a bad element leaves the engine as it was while the
    // cursor has already moved on.
    if (!scalar_value(*element) || !state.ok) {
      damaged_ = true;
      return false;
    }
    engine.set_state(state.value);
    return true;
  }
  void read_stream(Xorshift::xorshift_t<64>& engine) {
    // A stream without a usable state is seeded instead, so the log does not go on with a
    // half-restored engine.
    if (!read_state(engine)) engine.seed();
  }
  // Null empties the engine, as does anything unreadable; a state fills it.
  template <class Ptr>
  void read_optional_stream(Ptr& engine) {
    // Only peeks, because null is a valid saved value here and must not count as damage. A missing
    // element goes on to read_state, which marks it.
    const pdlValue* element = peek();
    if (element && element->scalar_kind() == pdl_null) {
      ++cursor_;
      engine.reset();
      return;
    }
    // Read into a local engine first, so the caller's pointer is emptied or filled only once the
    // outcome is known.
    Xorshift::xorshift_t<64> state;
    if (!read_state(state)) {
      engine.reset();
      return;
    }
    // reset with new serves both the shared and the unique pointer this template is used with. An
    // engine already present is reused, so other holders of a shared one see the restored state.
    if (!engine) engine.reset(new Xorshift::xorshift_t<64>());
    *engine = state;
  }
  // A queue of unsigned cells, front first: unreadable cells are -1 (or
  // dropped), a non-array element leaves the queue empty, and a list longer
  // than `limit` is cut there. Null counts as an empty list when allowed.
  void read_cells(cell_queue_t& queue, size_t limit, bool drop_unreadable, bool null_allowed) {
    queue.clear();
    const pdlValue* element = take_array(null_allowed);
    if (!element) return;
    const pdl_array_t& cells = element->elements();
    // The first cells are still kept: with a limit of 5, a list of 7 gives the first five and a
    // damaged mark.
    if (cells.size() > limit) damaged_ = true;
    for (size_t i = 0; i < cells.size() && i < limit; ++i) {
      const pdl_result_t<uint32_t> cell = pdl_get_integer(cells[i]);
      // Writing -1 for an unreadable cell keeps the others at their places in the order; dropping
      // it closes the gap.
      if (scalar_value(cells[i]) && cell.ok)
        queue.push_back(static_cast<int32_t>(cell.value));
      else if (!drop_unreadable)
        queue.push_back(-1);
    }
  }
  void read_tracked(std::set<int32_t>& tracked) {
    const pdlValue* element = take_array(true);
    if (!element) return;
    for (const pdlValue& id : element->elements()) {
      const pdl_result_t<int32_t> value = pdl_get_int(id);
      // An id of 0 is skipped, and the set removes duplicates.
      if (scalar_value(id) && value.ok && value.value != 0) tracked.insert(value.value);
    }
  }
  void read_pair_stream(std::unique_ptr<pair_stream_t>& pair) {
    const pdlValue* element = take_array(true);
    if (!element) return;
    pair = std::make_unique<pair_stream_t>();
    // The pair is an array inside the array, so it gets a reader of its own; the outer cursor has
    // already passed it.
    saved_log_reader_t inner(*element);
    inner.read_stream(pair->engine);
    // read_stream has moved the inner cursor to the second element, and a missing value reads as
    // 0.
    pair->value = pdl_next_int(inner.cursor_, inner.end_, 0);
    // Passed outward, because only the outer reader is handed to report.
    if (inner.damaged_) damaged_ = true;
  }

 private:
  const pdlValue* peek() const { return cursor_ == end_ ? nullptr : cursor_; }
  // The next element; a missing one marks the array damaged.
  const pdlValue* take() {
    if (cursor_ == end_) {
      damaged_ = true;
      return nullptr;
    }
    return cursor_++;
  }
  // The next element when it is an array; anything else but an allowed null
  // marks the array damaged.
  const pdlValue* take_array(bool null_allowed) {
    // The element is consumed whatever its kind, so a wrong kind does not shift the fields after
    // it. A missing one was already marked by take.
    const pdlValue* element = take();
    if (!element || element->is_array()) return element;
    if (!(null_allowed && element->scalar_kind() == pdl_null)) damaged_ = true;
    return nullptr;
  }
  // Marks the array damaged when the next element is missing or unreadable.
  template <class Readable>
  void note(Readable readable) {
    if (cursor_ == end_ || !scalar_value(*cursor_) || !readable(*cursor_)) damaged_ = true;
  }

  const pdlValue* cursor_;
  const pdlValue* end_;
  bool damaged_ = false;
};

void put_cells(pdlWriter& out, const cell_queue_t& cells) {
  auto array = out.open_array();
  // The cast writes -1 as 4294967295, and read_cells turns it back.
  for (int32_t cell : cells) array.put_uint(static_cast<uint32_t>(cell));
}

// Null stands in for an absent engine, so the elements after it keep their positions.
void put_optional_state(pdlWriter& out, const Xorshift::xorshift_t<64>* engine) {
  if (engine)
    out.put_uint64(engine->state());
  else
    out.put_null();
}

// Elements have no names, only positions, so this order must match the reads in load_player_log
// one for one. Inserting or moving a field needs the same change there, and a new kLogVersion if
// older arrays are to be refused.
void save_player_log(pdlWriter& out, const pc_t& log) {
  auto array = out.open_keyed_array(kSavedPlayerLogKey);
  array.put_int(kLogVersion);
  array.put_bool(log.moved != 0);
  array.put_int(log.ai_flag);
  array.put_bool(log.extra_action != 0);
  put_cells(array, log.trail);
  array.put_bool(log.settled != 0);
  array.put_uint(static_cast<uint32_t>(log.last_exit));
  put_optional_state(array, log.random.get());
  array.put_int(log.trail_reset_turn);
  // Negative turns go through the unsigned form: the initial -32768 is written as 4294934528 and
  // read_unsigned restores it.
  array.put_uint(static_cast<uint32_t>(log.trail_turn));
  array.put_int(log.tension);
}

// The order must match read_npc_fields element for element, as for the player's log. Absent
// optional parts are written as null instead of being left out.
void save_npc_log(pdlWriter& out, const ai_t& log) {
  auto array = out.open_keyed_array(kSavedNpcLogKey);
  array.put_int(kLogVersion);
  array.put_bool(log.moved != 0);
  array.put_int(log.ai_flag);
  array.put_bool(log.used_skill != 0);
  array.put_bool(log.moved_flag != 0);
  array.put_uint(static_cast<uint32_t>(log.goal));
  array.put_uint64(log.stream0.state());
  array.put_uint64(log.stream1.state());
  put_cells(array, log.exits);
  put_cells(array, log.trail);
  array.put_uint64(log.stream2.state());
  put_optional_state(array, log.extra_stream.get());
  array.put_bool(log.skip_turn != 0);
  array.put_bool(log.moved_flag2 != 0);
  array.put_bool(log.settled != 0);
  array.put_int(log.last_skill);
  array.put_int(log.step_count);
  array.put_int(log.sight_memory);
  array.put_int(log.chase);
  array.put_int(log.wander);
  array.put_bool(log.woken != 0);
  array.put_int(log.hit_mark);
  array.put_int(log.flee);
  array.put_bool(log.stolen != 0);
  array.put_bool(log.cond_flag != 0);
  array.put_int(log.tension);
  // Null holds the place when there is no pair, and read_pair_stream accepts it without marking
  // damage.
  if (log.pair_stream) {
    auto pair = array.open_array();
    pair.put_uint64(log.pair_stream->engine.state());
    pair.put_int(log.pair_stream->value);
  } else {
    array.put_null();
  }
  array.put_int(log.cond_value);
  array.put_bool(log.call_flag != 0);
  array.put_int(log.value164);
  array.put_uint(log.value168);
  put_optional_state(array, log.random.get());
  array.put_uint64(log.stream3.state());
  array.put_int(log.run_mark_a);
  array.put_bool(log.follow_found != 0);
  array.put_uint(log.follow_turn);
  // An empty list goes out as null, which is why the reader allows null for this queue but not for
  // exits or trail.
  if (log.meddle_cells.empty())
    array.put_null();
  else
    put_cells(array, log.meddle_cells);
  array.put_int(log.run_mark_b);
  array.put_int(log.trail_reset_turn);
  array.put_uint(static_cast<uint32_t>(log.trail_turn));
  array.put_uint(log.leader_cell);
  array.put_uint(log.trap_value);
  array.put_uint(log.summon_value);
  array.put_bool(log.tracking != 0);
  // The ids are written only while tracking is on, so ids left over from earlier tracking are not
  // saved.
  if (log.tracking && !log.tracked.empty()) {
    auto tracked = array.open_array();
    for (int32_t id : log.tracked) tracked.put_int(id);
  } else {
    array.put_null();
  }
  array.put_uint(log.decision_value);
}

// Applied after each load, because a saved number can lie outside the range: 7 becomes 2 and -5
// becomes -2.
int32_t clamp_tension(int32_t tension) { return std::clamp(tension, -2, 2); }

// The version element; false (and damaged) for any version but the one written.
bool read_version(saved_log_reader_t& in) {
  // Starting from 0 makes a missing or unreadable version differ from kLogVersion, so the array is
  // refused.
  int32_t version = 0;
  in.read(version);
  if (version == kLogVersion) return true;
  in.mark_damaged();
  return false;
}

void report(const saved_log_reader_t& in, const char* key) {
  // Called once at the end of a load, so an array with several bad elements still gives a single
  // message.
  if (in.damaged())
    LogPrintf("saved unit: the \"%s\" decision log is damaged or of another version; defaults kept", key);
}

std::shared_ptr<pc_t> load_player_log(const pdlValue& array) {
  auto log = std::make_shared<pc_t>();
  saved_log_reader_t in(array);
  // On a refused version no field is read and the new log is returned with its defaults, never as
  // null.
  if (read_version(in)) {
    in.read(log->moved);
    in.read(log->ai_flag);
    in.read(log->extra_action);
    in.read_cells(log->trail, kTrailLimit, false, false);
    in.read(log->settled);
    in.read_unsigned(log->last_exit);
    in.read_optional_stream(log->random);
    in.read(log->trail_reset_turn);
    in.read_unsigned(log->trail_turn);
    in.read(log->tension);
    log->tension = clamp_tension(log->tension);
  }
  report(in, kSavedPlayerLogKey);
  return log;
}

// Expects the cursor just past the version. Since each read falls back to the field's present
// value, the log must be newly made for a damaged array to yield defaults.
void read_npc_fields(saved_log_reader_t& in, ai_t& log) {
  in.read(log.moved);
  in.read(log.ai_flag);
  in.read(log.used_skill);
  in.read(log.moved_flag);
  in.read_unsigned(log.goal);
  in.read_stream(log.stream0);
  in.read_stream(log.stream1);
  in.read_cells(log.exits, kExitLimit, false, false);
  in.read_cells(log.trail, kTrailLimit, false, false);
  in.read_stream(log.stream2);
  in.read_optional_stream(log.extra_stream);
  in.read(log.skip_turn);
  in.read(log.moved_flag2);
  in.read(log.settled);
  in.read(log.last_skill);
  in.read(log.step_count);
  in.read(log.sight_memory);
  in.read(log.chase);
  in.read(log.wander);
  in.read(log.woken);
  in.read(log.hit_mark);
  in.read(log.flee);
  in.read(log.stolen);
  in.read(log.cond_flag);
  in.read(log.tension);
  log.tension = clamp_tension(log.tension);
  in.read_pair_stream(log.pair_stream);
  in.read(log.cond_value);
  in.read(log.call_flag);
  in.read(log.value164);
  in.read(log.value168);
  in.read_optional_stream(log.random);
  in.read_stream(log.stream3);
  // Set to 0 first because read keeps the old value when the element is unusable.
  log.run_mark_a = 0;
  in.read(log.run_mark_a);
  in.read(log.follow_found);
  in.read(log.follow_turn);
  // No length limit applies here; unreadable cells are dropped and null means an empty list.
  in.read_cells(log.meddle_cells, SIZE_MAX, true, true);
  log.run_mark_b = 0;
  in.read(log.run_mark_b);
  in.read(log.trail_reset_turn);
  in.read_unsigned(log.trail_turn);
  in.read(log.leader_cell);
  in.read(log.trap_value);
  in.read(log.summon_value);
  in.read(log.tracking);
  in.read_tracked(log.tracked);
  in.read(log.decision_value);
}

// Spreads restored streams by the moment of the restore, so that enemies
// restored from one save do not repeat one another's draws.
restore_clock_t& installed_clock() {
  // One clock for the whole program, returned by reference so that set_decision_log_clock can
  // replace it. Null means none is installed.
  static restore_clock_t clock = nullptr;
  return clock;
}

void advance_by_clock(ai_t& log, restore_clock_t clock) {
  // The caller's clock comes first, then the installed one, then the monotonic clock.
  if (!clock) clock = installed_clock();
  const double seconds = clock ? clock() : GetMonotonicTime();
  const double tenths = std::floor(seconds * 10.0);
  // Converting a negative, infinite or oversized double to an integer is undefined, so those cases
  // become 0 or are capped at 1e18, which fits in 64 bits.
  const uint64_t t = std::isfinite(tenths) && tenths > 0 ? static_cast<uint64_t>(std::min(tenths, 1e18)) : 0;
  // Different divisors shift the streams by different amounts and keep each shift small. At 12.34
  // seconds t is 123, so the streams skip 6, 9, 8 and 7 draws and the extra stream 2.
  log.stream0.discard(t % 13);
  log.stream1.discard(t % 19);
  log.stream2.discard(t % 23);
  log.stream3.discard(t % 29);
  if (log.extra_stream) log.extra_stream->discard(t % 11);
}

std::shared_ptr<ai_t> load_npc_log(const pdlValue& array, restore_clock_t clock) {
  auto log = std::make_shared<ai_t>();
  // Done before the version check, so a refused array still leaves the four streams seeded.
  for (size_t k = 0; k < 4; ++k) log->stream(k).seed();
  saved_log_reader_t in(array);
  if (read_version(in)) read_npc_fields(in, *log);
  report(in, kSavedNpcLogKey);
  // Must follow the reading, since restoring a state would overwrite an earlier advance. It also
  // runs when the version was refused.
  advance_by_clock(*log, clock);
  return log;
}

}  // namespace decision_log_save_local
using namespace decision_log_save_local;

// Moves the cursor past one element, usable or not, and does not report damage; the reader class
// calls note for that.
int32_t pdl_next_int(const pdlValue*& cursor, const pdlValue* end, int32_t fallback) {
  return next_scalar(cursor, end, fallback, [](const pdlValue& element) { return pdl_get_int(element); });
}

uint32_t pdl_next_integer(const pdlValue*& cursor, const pdlValue* end, uint32_t fallback) {
  return next_scalar(cursor, end, fallback, [](const pdlValue& element) { return pdl_get_integer(element); });
}

bool pdl_next_bool(const pdlValue*& cursor, const pdlValue* end, bool fallback) {
  return next_scalar(cursor, end, fallback, [](const pdlValue& element) { return pdl_get_bool(element); });
}

void set_decision_log_clock(restore_clock_t clock) { installed_clock() = clock; }

// A null log writes no key at all, so loading that unit gives a null pointer for it again.
void save_decision_logs(pdlWriter& out, const pc_t* pc, const ai_t* ai) {
  if (pc) save_player_log(out, *pc);
  if (ai) save_npc_log(out, *ai);
}

// A key that is absent or not an array leaves its pointer null, while a damaged array still gives
// a log. Callers can thus tell no log from a log with defaults.
decision_logs_t load_decision_logs(const pdlValue& saved, restore_clock_t clock) {
  decision_logs_t logs;
  if (const pdlValue* pc = saved.find(kSavedPlayerLogKey); pc && pc->is_array())
    logs.pc = load_player_log(*pc);
  if (const pdlValue* ai = saved.find(kSavedNpcLogKey); ai && ai->is_array())
    logs.ai = load_npc_log(*ai, clock);
  return logs;
}

}  // namespace plovik::battle::logic
