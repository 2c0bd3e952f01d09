// The "btRange" reader: member names are decimal range ids, their members
// decimal unit sizes, each value a pattern array or a reference object.
#include "battle/logic/range/range_document.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "plib/pdl_members.h"

namespace plovik::battle::logic {

namespace {

// Turns a decoded document into a range table in two stages: patterns go into the table as they
// are met, while references are collected and resolved after the walk. A malformed part does not
// stop the reading; it is skipped or shortened, counted, and described if it is the first. The
// reader writes into the result object it was given, which must outlive it.
class reader_t {
 public:
  explicit reader_t(range_read_t& out) : out_(out) {}

  void read(const pdlValue& root) {
    if (root.empty()) return;
    if (!root.is_object()) return fault("the root is not an object", "");
    std::vector<range_reference_t> references;
    for (const auto& [id_name, sizes] : pdl_sorted_members(root)) {
      // Borrowed from the key, not copied. It is set before anything in this range is checked, so
      // that a fault names the right one.
      where_ = id_name->c_str();
      if (!sizes->is_object()) {
        fault("a range is not an object", "");
        continue;
      }
      const int32_t id = pdl_decimal_key(*id_name);
      for (const auto& [size_name, value] : pdl_sorted_members(*sizes)) {
        const int32_t size = pdl_decimal_key(*size_name);
        const char* at = size_name->c_str();
        if (value->is_array())
          read_pattern(id, size, *value, at);
        else if (value->is_object())
          read_reference(id, size, *value, at, references);
        else
          fault("a size is neither a pattern nor a reference", at);
      }
    }
    // Has to wait for the end of the walk, since a reference may name an entry that is read after
    // it.
    resolve_range_references(out_.table, std::move(references));
  }

 private:
  void fault(const char* what, const char* size_name) {
    // Every fault is counted but only the first is described, for example with at "12"/"1"
    // appended for range 12, size 1.
    if (out_.faults++ == 0) {
      out_.first_fault = what;
      if (where_ && *where_) out_.first_fault += std::string(" at \"") + where_ + "\"";
      if (*size_name) out_.first_fault += std::string("/\"") + size_name + "\"";
    }
  }

  // Pairs x, y; a point with an element that is not a number is dropped
  // (its coordinate would be unset); an odd last element is dropped.
  bool read_points(const pdlValue& list, point_list_t& points, const char* at) {
    if (!list.is_array()) {
      fault("a coordinate list is not an array", at);
      return false;
    }
    const pdl_array_t& e = list.elements();
    points.reserve(e.size() / 2);
    bool dropped = false;
    // Comparing i + 1 keeps an empty list from underflowing the unsigned size. Five elements give
    // the pairs at 0 and 2.
    for (size_t i = 0; i + 1 < e.size(); i += 2) {
      const pdl_result_t<int32_t> x = pdl_get_int(e[i]), y = pdl_get_int(e[i + 1]);
      if (!x.ok || !y.ok || x.value == INT32_MIN || y.value == INT32_MIN) {
        dropped = true;
        continue;
      }
      points.push_back({x.value, y.value});
    }
    // One fault per list, however many points were dropped; the remaining points are kept.
    if (dropped) fault("a coordinate is not a number", at);
    return true;
  }

  void read_pattern(int32_t id, int32_t size, const pdlValue& pattern, const char* at) {
    const pdl_array_t& e = pattern.elements();
    rangeinf_t entry;
    entry.id = id;
    entry.size = size;
    if (!e.empty()) {
      const pdl_result_t<uint32_t> flags = pdl_get_uint(e[0]);
      // Returning here leaves the entry out of the table. An empty array is different: it is
      // stored with default flags and no points.
      if (!flags.ok) return fault("the flags word is not a number", at);
      entry.flags = flags.value;
    }
    // Three or more elements are the flags, then the north and north-east lists; the other facings
    // are derived from these on use. Elements past the third are ignored.
    if (e.size() >= 3) {
      entry.offsets = std::make_shared<rangeinf_t::offsets_t>(true);
      if (!read_points(e[1], (*entry.offsets->dirs)[0], at) ||
          !read_points(e[2], (*entry.offsets->dirs)[1], at))
        return;
    } else {
      entry.offsets = std::make_shared<rangeinf_t::offsets_t>(false);
      if (e.size() == 2) {
        if (!read_points(e[1], entry.offsets->base[0], at)) return;
        // A single list serves every facing. It is stored twice because the lookup reads slot 1
        // for variant 1 and slot 0 otherwise.
        entry.offsets->base[1] = entry.offsets->base[0];
      }
    }
    // emplace keeps an entry that is already there, so if two names decode to the same id and
    // size, the first one visited stands.
    out_.table.emplace(std::make_pair(id, size), std::move(entry));
  }

  void read_reference(int32_t id, int32_t size, const pdlValue& object, const char* at,
                      std::vector<range_reference_t>& references) {
    // These values stand for absent members: target id 0, target size 1 and option 0.
    range_reference_t ref{id, size, 0, 1, 0};
    const auto member = [&](const char* name, int32_t& into) {
      const pdlValue* value = object.find(name);
      // An absent member is no fault and keeps its default; one that is present but not a number
      // drops the whole reference.
      if (!value) return true;
      const pdl_result_t<int32_t> read = pdl_get_int(*value);
      if (read.ok) into = read.value;
      return read.ok;
    };
    if (!member("id", ref.target_id) || !member("volume", ref.target_size) || !member("option", ref.option))
      return fault("a reference member is not a number", at);
    references.push_back(ref);
  }

  range_read_t& out_;
  const char* where_ = nullptr;
};

}  // namespace

range_read_t read_range_document(const pdlValue& root) {
  range_read_t out;
  reader_t(out).read(root);
  return out;
}

}  // namespace plovik::battle::logic
