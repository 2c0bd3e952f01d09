/*
 * Loads the voice table on first use into one function-local static, then finds, ranks and starts
 * lines from it. Records stay sorted by key because find_voice_record searches them by halves, and
 * situation_priority reads a second table derived from the header records. play_voice_set and
 * make_set share ranked_records for the order of candidates and can_play for the gate; the first
 * starts a sound, the second only copies the chosen record for play_line. cache_lock() guards
 * loading, building and resetting. Record pointers lead into the table, so they last only until
 * reset_voice_table.
 */
#include "framework/sound/voice_table.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "framework/sound/riff_wave.h"
#include "framework/sound/volume.h"
#include "plib/chance_engine.h"
#include "plib/fld_table.h"

namespace plovik::sound {

namespace {

// The flags are kept apart from the vectors because an empty vector is also a valid result of
// loading or building.
struct voice_tables_t {
  bool loaded = false;
  std::vector<voice_record_t> records;
  bool priorities_built = false;
  std::vector<int32_t> priorities;
};

voice_tables_t& tables() {
  static voice_tables_t t;
  return t;
}

// Takes no lock itself, and neither does build_priorities: voice_records and situation_priority
// hold cache_lock() around them.
void load() {
  voice_tables_t& t = tables();
  if (t.loaded) return;
  // Set before the read, so a table that yields no records is not read again on each lookup, only
  // after a reset.
  t.loaded = true;
  fld_table_t table = LoadFLDTable("btVoice", true, voice_record_t::kSize);
  t.records = read_voice_records(table.begin, table.count(voice_record_t::kSize));
  // Keys compare as signed numbers, so situations from 128 up sort first; the search in
  // find_voice_record must compare the same way. Being stable, the sort keeps records of equal key
  // in file order, and the search finds the first of them.
  std::stable_sort(t.records.begin(), t.records.end(),
                   [](const voice_record_t& a, const voice_record_t& b) { return a.key < b.key; });
}

// Builds a vector indexed by situation: a largest situation of 5 gives 6 entries, with 0 where no
// header record exists. The group is not part of the index, so when several groups have a header
// for one situation, the last in key order, the highest group, sets the priority.
void build_priorities() {
  voice_tables_t& t = tables();
  if (t.priorities_built) return;
  load();
  t.priorities_built = true;
  t.priorities.clear();
  uint32_t largest = 0;
  for (const voice_record_t& r : t.records) largest = std::max(largest, voice_t::from_key(r.key).situation);
  if (t.records.empty()) return;
  t.priorities.assign(largest + 1, 0);
  for (const voice_record_t& r : t.records) {
    voice_t v = voice_t::from_key(r.key);
    if (v.id == 0) t.priorities[v.situation] = r.priority;
  }
}

// Only name 0 is tested: when it is empty the record stays silent even if names 1 or 2 are filled.
// The negated comparison also turns away a NaN volume.
bool can_play(const voice_record_t& r, float volume) {
  const char* first = r.names[0];
  if (!(volume > 0.0f) || VoiceLevel <= 0 || !*first) return false;
  return *first == '*' || voice_volume(first, r.flags & 1) > 0;
}

buffer_ptr play_name(const char* name, const voice_record_t& r, float volume, float pan) {
  if (*name == '*') return play_voice(kKindSoundEffect, name + 1, r.flags & 1, volume, pan);
  return play_voice(kKindVoice, name, r.flags & 1, volume, pan);
}

// Plays a record's line: names 2 and 1 each get a draw among the names
// present; name 0 is the fallback, started or not.
buffer_ptr play_record(const voice_record_t& r, float volume, float pan) {
  if (!can_play(r, volume)) return nullptr;
  // n reaches to the last filled name and counts a gap before it: names 0 and 2 alone give n = 3,
  // so the draw bounds are 0 and 2.
  int n = 1;
  for (int i = 0; i < 3; ++i)
    if (r.names[i][0]) n = i + 1;
  for (int i : {2, 1}) {
    if (!r.names[i][0]) continue;
    // A draw of 0 passes this name over. A name that was drawn but did not start falls through to
    // the next one as well.
    if (plovik::Xorshift::random_between(0, n - 1) != 0) {
      if (buffer_ptr b = play_name(r.names[i], r, volume, pan)) return b;
    }
  }
  return play_name(r.names[0], r, volume, pan);
}

// The records of the candidates in the order they are tried: lines without
// an id or a situation and keys without a record drop out; several are
// shuffled, then ordered by the priority of their situations, lowest first.
std::vector<const voice_record_t*> ranked_records(const std::vector<voice_t>& candidates) {
  std::vector<const voice_record_t*> records;
  for (const voice_t& v : candidates) {
    // Tests just the bits that key() keeps. An id of 0x10000 would become 0 in the key and find a
    // header record instead of a spoken line.
    if ((v.id & 0xFFFFu) == 0 || (v.situation & 0xFFu) == 0) continue;
    if (const voice_record_t* r = find_voice_record(v.key())) records.push_back(r);
  }
  if (records.size() > 1) {
    // The shuffle must come before the stable sort, which keeps the shuffled order among equal
    // priorities; ties are thus broken at random.
    plovik::Xorshift::shuffle(records);
    std::stable_sort(records.begin(), records.end(), [](const voice_record_t* a, const voice_record_t* b) {
      return situation_priority(voice_t::from_key(a->key).situation) <
             situation_priority(voice_t::from_key(b->key).situation);
    });
  }
  return records;
}

}  // namespace

std::vector<voice_record_t> read_voice_records(const uint8_t* begin, size_t count) {
  using L = voice_layout;
  std::vector<voice_record_t> records;
  if (!begin) return records;
  records.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* r = begin + i * L::size;
    // A new record for each round: its names start zero-filled and have one byte more than the
    // field, so even a name that fills its field ends in a zero.
    voice_record_t v;
    v.key = layout::read(r, L::key);
    v.priority = layout::read(r, L::priority);
    v.flags = layout::read(r, L::flags);
    // Each name is read within its 12 bytes, terminated or not.
    const layout::text_field_t* names[3] = {&L::name0, &L::name1, &L::name2};
    for (int n = 0; n < 3; ++n) {
      const std::string_view name = layout::read(r, *names[n]);
      std::memcpy(v.names[n], name.data(), name.size());
    }
    records.push_back(v);
  }
  return records;
}

void reset_voice_table() {
  critical_section_t::scoped_t guard(cache_lock());
  voice_tables_t& t = tables();
  t.priorities.clear();
  t.priorities_built = false;
  t.records.clear();
  t.loaded = false;
}

const std::vector<voice_record_t>& voice_records() {
  critical_section_t::scoped_t guard(cache_lock());
  load();
  return tables().records;
}

const voice_record_t* find_voice_record(int32_t key) {
  const std::vector<voice_record_t>& records = voice_records();
  auto it = std::lower_bound(records.begin(), records.end(), key,
                             [](const voice_record_t& r, int32_t k) { return r.key < k; });
  // lower_bound stops at the first key not below the one sought, which may be a different key or
  // the end.
  return it != records.end() && it->key == key ? &*it : nullptr;
}

int32_t situation_priority(uint32_t situation) {
  critical_section_t::scoped_t guard(cache_lock());
  build_priorities();
  const std::vector<int32_t>& p = tables().priorities;
  return situation < p.size() ? p[situation] : 0;
}

buffer_ptr play_voice_key(const voice_t& voice, float volume, float pan) {
  if ((voice.id & 0xFFFFu) == 0 || (voice.situation & 0xFFu) == 0 || !(volume > 0.0f) || VoiceLevel <= 0)
    return nullptr;
  const voice_record_t* r = find_voice_record(voice.key());
  return r ? play_record(*r, volume, pan) : nullptr;
}

voice_result_t play_voice_set(std::vector<voice_t>& candidates, float volume, float pan) {
  voice_result_t result;
  std::vector<voice_t> list;
  // Takes the list over at once, so the caller's vector is empty on every return path.
  list.swap(candidates);
  if (list.empty()) return result;
  // A lone candidate is reported in result.voice as given, even when no buffer started. With
  // several, the voice is set only once a record has started.
  if (list.size() == 1) {
    result.buffer = play_voice_key(list[0], volume, pan);
    result.voice = list[0];
    return result;
  }
  if (!(volume > 0.0f) || VoiceLevel <= 0) return result;
  const std::vector<const voice_record_t*> records = ranked_records(list);
  for (const voice_record_t* r : records) {
    if (buffer_ptr b = play_record(*r, volume, pan)) {
      result.buffer = std::move(b);
      result.voice = voice_t::from_key(r->key);
      return result;
    }
  }
  return result;
}

// The volume serves here only as a gate and is not stored; play_line takes its own.
voice_set_t make_set(const std::vector<voice_t>& lines, float volume) {
  if (!(volume > 0.0f) || VoiceLevel <= 0) return {};
  for (const voice_record_t* r : ranked_records(lines)) {
    if (!can_play(*r, volume)) continue;
    voice_set_t set;
    set.voice = std::make_shared<const voice_line_t>(voice_line_t{*r});
    // The candidate as given: its key only keeps the low bits of each part.
    for (const voice_t& v : lines)
      if (v.key() == r->key) {
        set.line = v;
        break;
      }
    return set;
  }
  return {};
}

buffer_ptr play_line(const voice_ptr& voice, float volume) {
  return voice ? play_record(voice->record, volume, 0.0f) : nullptr;
}

}  // namespace plovik::sound
