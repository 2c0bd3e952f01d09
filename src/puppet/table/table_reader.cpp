// The "btPuppet" reader: kind letters, figures, attachment lists and motions,
// each read member by member; what is ill-formed is skipped and counted, and
// the first such part is named in one log line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plib/log.h"
#include "plib/pdl.h"
#include "puppet/events/event.h"
#include "puppet/table/puppet_table.h"

namespace plovik::puppet {

namespace {

using member_list_t = std::vector<std::pair<const plovik::string_t*, const pdlValue*>>;

// Members in key order, so that two kind keys meeting in one letter ('a'
// and 'A') merge the same way on every run.
member_list_t members_by_key(const pdlValue& object) {
  member_list_t members;
  members.reserve(object.size());
  for (const auto& [key, value] : object.members()) members.emplace_back(&key, &value);
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  return members;
}

// A value of the given reader's kinds, or the fallback (also for none).
double real_or(const pdlValue* value, double fallback) {
  const pdl_result_t<double> read = value ? pdl_get_double(*value) : pdl_result_t<double>{};
  return read.ok ? read.value : fallback;
}
int32_t integer_or(const pdlValue* value, int32_t fallback) {
  const pdl_result_t<int32_t> read = value ? pdl_get_int(*value) : pdl_result_t<int32_t>{};
  return read.ok ? read.value : fallback;
}

// Only a, m and s are folded to capitals; another key keeps its byte, so 'b' and 'B' stay separate
// kinds. The unsigned cast keeps a byte above 127 positive.
int32_t kind_of_key(char key) {
  switch (key) {
    case 'a':
      return 'A';
    case 'm':
      return 'M';
    case 's':
      return 'S';
    default:
      return static_cast<unsigned char>(key);
  }
}

// Walks the decoded document once, from kind to figure to motion, and writes straight into the
// table it was given. A bad part is passed to fault() and the walk goes on with the next, so what
// was stored before it stays. figure_ and motion_ name the place being read and serve only the
// text of the first fault.
class table_reader_t {
 public:
  explicit table_reader_t(puppet_table_t& table) : table_(table) {}

  void read(const pdlValue& root) {
    if (!root.is_object()) {
      if (!root.empty()) fault("the root is not an object");
      return;
    }
    for (const auto& [key, value] : members_by_key(root)) {
      if (key->size() != 1) continue;
      // The raw key is noted first so that a fault on the kind itself has a place to name;
      // read_figure() replaces it.
      figure_ = key->c_str();
      if (!value->is_object()) {
        fault("a kind is not an object");
        continue;
      }
      const int32_t kind = kind_of_key((*key)[0]);
      for (const auto& [name, figure] : value->members()) read_figure(kind, name, figure);
    }
  }

  int32_t faults = 0;
  std::string first_fault;

 private:
  // Counts each call but words only the first, for example: a segment list is not an array at
  // "A/Hero/run".
  void fault(const char* what) {
    if (faults++ != 0) return;
    first_fault = what;
    if (!figure_.empty()) first_fault += " at \"" + figure_ + (motion_.empty() ? "" : "/" + motion_) + "\"";
  }

  void read_figure(int32_t kind, const plovik::string_t& name, const pdlValue& figure) {
    figure_.assign(1, static_cast<char>(kind)).append("/").append(name.c_str(), name.size());
    motion_.clear();
    if (!figure.is_object()) return fault("a figure is not an object");
    // Names that differ only in case, or kinds folded to one letter, meet in one entry: attachment
    // lists grow, while a later non-empty segment or event list replaces the earlier.
    table_entry_t& entry = table_.entry(kind, pooled_upper(name));
    if (kind == 'S' || kind == 'A') entry.digit_mode = 1;
    if (kind == 'M') entry.model_flag = 1;
    for (const auto& [key, value] : figure.members()) {
      // A two-character key starting with a dot is reserved for attachment lists; with another
      // letter after the dot it is skipped, not read as a motion.
      if (key.size() == 2 && key[0] == '.') {
        if (key[1] == 'l')
          read_locater_names(value, entry.locater_names);
        else if (key[1] == 's')
          read_shadow_points(value, entry.shadow_points);
        continue;
      }
      motion_.assign(key.c_str(), key.size());
      read_motion(entry, pooled_upper(key), value);
      // Cleared so that a fault in a later attachment list is not blamed on this motion.
      motion_.clear();
    }
  }

  void read_locater_names(const pdlValue& value, std::vector<name_t>& names) {
    // Shared by both forms, since a single text may stand in place of a list; an empty text is
    // dropped without a fault.
    const auto one = [&](const pdlValue& item) {
      if (!item.is_text()) return fault("an attachment point name is not a text");
      if (name_t name = item.as_string(); !name.empty()) names.push_back(std::move(name));
    };
    if (!value.is_array()) return one(value);
    for (const pdlValue& item : value.elements()) one(item);
  }

  // An index that names no attachment point (-1 or below) is dropped here.
  void read_shadow_points(const pdlValue& value, std::vector<int32_t>& points) {
    const auto one = [&](const pdlValue& item) {
      const pdl_result_t<int32_t> index = pdl_get_int(item);
      if (!index.ok) return fault("a shadow point is not an integer");
      if (index.value >= 0) points.push_back(index.value);
    };
    if (!value.is_array()) return one(value);
    for (const pdlValue& item : value.elements()) one(item);
  }

  // Gives back the motion with its source set, which read_segments() relies on. The segment list
  // starts empty, and find_timeline() takes an empty one as undefined: a motion with only marks or
  // events gets its segments from the kind's default entry when that has some.
  static anime_inf_t& motion_of(table_entry_t& entry, const name_t& name) {
    std::shared_ptr<anime_inf_t>& motion = entry.motions[name];
    if (!motion) motion = std::make_shared<anime_inf_t>();
    if (!motion->source) {
      motion->source = std::make_unique<anime_source_t>();
      motion->source->segments = std::make_shared<std::vector<anime_part_t>>();
    }
    return *motion;
  }

  void read_motion(table_entry_t& entry, const name_t& name, const pdlValue& value) {
    // A bare array is the short form: segments alone, without marks, events or follow-up.
    if (value.is_array()) {
      read_segments(motion_of(entry, name), value);
      return;
    }
    if (!value.is_object()) return fault("a motion is neither a segment list nor an object");
    anime_inf_t& motion = motion_of(entry, name);
    anime_source_t& source = *motion.source;
    for (const auto& [key, member] : value.members()) {
      // The second character alone selects the member; other key lengths and letters are ignored
      // without a fault.
      if (key.size() != 2) continue;
      switch (key[1]) {
        case 'A':
          read_segments(motion, member);
          break;
        case 'D':
          if (read_time(member, source.time_d)) source.marked = true;
          break;
        case 'E':
          read_events(motion, member);
          break;
        case 'H':
          if (read_time(member, source.time_h)) source.marked = true;
          break;
        case 'L':
          read_time(member, source.time_l);
          break;
        case 'P': {
          double bias = 0;
          if (read_time(member, bias)) motion.bias = static_cast<float>(bias);
          break;
        }
        case 'V':
          if (member.is_text())
            motion.follow_up = pooled_upper(member.as_string());
          else
            fault("a follow-up motion is not a text");
          break;
        default:
          break;
      }
    }
    // The marks are stored relative to the motion's start, L ahead of H and D.
    if (source.time_l > 0) {
      // Done after the loop because L may come after H or D: with L 0.5, an H of 1 becomes 1.5 and
      // a D of 2 becomes 2.5.
      source.time_h += source.time_l;
      source.time_d += source.time_l;
    } else if (source.time_l < 0) {
      // A negative L keeps only its size and leaves H and D where they are: -0.5 becomes 0.5.
      source.time_l = -source.time_l;
    }
  }

  // Writes `into` only on success, so a bad mark leaves the earlier value.
  bool read_time(const pdlValue& value, double& into) {
    const pdl_result_t<double> read = pdl_get_double(value);
    if (!read.ok) {
      fault("a timing mark is not a number");
      return false;
    }
    into = read.value;
    return true;
  }

  void read_segments(anime_inf_t& motion, const pdlValue& list) {
    if (!list.is_array()) return fault("a segment list is not an array");
    // Built apart and put in whole at the end, so a list without a usable segment leaves the
    // motion's present one in place.
    auto segments = std::make_shared<std::vector<anime_part_t>>();
    for (const pdlValue& item : list.elements()) {
      const pdl_array_t& values = item.elements();
      if (values.empty()) {
        if (!item.is_array()) fault("a segment is not an array");
        continue;
      }
      const pdl_result_t<int32_t> code = pdl_get_int(values[0]);
      if (!code.ok) {
        fault("a segment code is not an integer");
        continue;
      }
      anime_part_t part;
      // Bit 31 is dropped, so a code from the document is never negative: -1 becomes 0x7FFFFFFF.
      part.code = code.value & 0x7FFFFFFF;
      size_t next = 1;
      // The values after the code carry no labels: each flag that is set takes the next one, so
      // the tests below must keep the order duration, count, start, name. With the count and name
      // flags, [code, 2, "run"] gives count 2 and name RUN. A number of the wrong kind still uses
      // up its place and reads as 0, as does a missing one.
      const auto take = [&]() -> const pdlValue* { return next < values.size() ? &values[next++] : nullptr; };
      if (part.code & kSegmentDuration) part.amount = real_or(take(), 0);
      if (part.code & kSegmentCount) part.count = integer_or(take(), 0);
      if (part.code & kSegmentStart) part.start = real_or(take(), 0);
      if (part.code & kSegmentName)
        if (const pdlValue* v = take()) part.name = pooled_upper(v->as_string());
      segments->push_back(std::move(part));
    }
    if (!segments->empty()) motion.source->segments = std::move(segments);
  }

  void read_events(anime_inf_t& motion, const pdlValue& list) {
    if (!list.is_array()) return fault("an event list is not an array");
    std::multimap<double, std::shared_ptr<event_t>> events;
    for (const pdlValue& item : list.elements()) {
      const pdl_array_t& values = item.elements();
      if (values.size() < 2) {
        fault("an event has no time");
        continue;
      }
      const pdl_result_t<int32_t> kind = pdl_get_int(values[0]);
      const pdl_result_t<double> time = pdl_get_double(values[1]);
      // NaN compares false with everything, and as a key it would break the multimap's ordering.
      if (!time.ok || std::isnan(time.value)) {
        fault("an event time is not a number");
        continue;
      }
      // A kind that is no integer becomes -1, which make_event() answers with null.
      std::shared_ptr<event_t> event = make_event(kind.ok ? kind.value : -1, values);
      if (!event) {
        fault("an event kind is unknown");
        continue;
      }
      // Equal times keep the table's order: a multimap inserts after equal keys.
      events.emplace(time.value, std::move(event));
    }
    if (!events.empty()) motion.events = std::move(events);
  }

  // Fields count from the start of the whole item, so 0 and 1 are kind and time and the event's
  // own values begin at 2. Missing or mistyped numbers fall back without a fault: [0, 0.5, "step"]
  // makes a sound_t from "step" and 1.0.
  static std::shared_ptr<event_t> make_event(int32_t kind, const pdl_array_t& values) {
    const auto field = [&](size_t i) -> const pdlValue* { return i < values.size() ? &values[i] : nullptr; };
    const auto real = [&](size_t i, double fallback) { return real_or(field(i), fallback); };
    const auto integer = [&](size_t i, int32_t fallback) { return integer_or(field(i), fallback); };
    switch (kind) {
      case 0: {
        const pdlValue* name = field(2);
        return std::make_shared<sound_t>(name ? name->as_string() : name_t(),
                                         static_cast<float>(real(3, 1.0)));
      }
      case 1:
        return std::make_shared<callback_t>(integer(2, 0), real(3, 0));
      case 2: {
        const pdlValue* small = field(4);
        const pdl_result_t<bool> flag = small ? pdl_get_bool(*small) : pdl_result_t<bool>{};
        return std::make_shared<smoke_t>(integer(2, -1), static_cast<float>(real(3, 0)),
                                         flag.ok && flag.value);
      }
      default:
        return nullptr;
    }
  }

  puppet_table_t& table_;
  std::string figure_;
  std::string motion_;
};

}  // namespace

// Returns a table in every case, empty when nothing could be read, so callers need no null check.
std::shared_ptr<puppet_table_t> read_puppet_table(std::span<const uint8_t> bytes) {
  auto table = std::make_shared<puppet_table_t>();
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(bytes, false, &status);
  // A damaged document still gives what decoded before the damage; that much
  // is read like any other.
  if (status != pdl_status_t::ok)
    LogPrintf("btPuppet: damaged document (%s); what decoded before the damage is read",
              pdl_status_text(status));
  table_reader_t reader(*table);
  reader.read(root);
  if (reader.faults > 0)
    LogPrintf("btPuppet: %d malformed part%s skipped, the first: %s", reader.faults,
              reader.faults == 1 ? "" : "s", reader.first_fault.c_str());
  return table;
}

}  // namespace plovik::puppet
