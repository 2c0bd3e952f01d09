// The "btMotion" reader: member names are decimal motion ids, their members
// decimal race ids, each value a row: the motion's name, then one array per
// element, [code, arguments ...].
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "battle/act/motion/motion_table.h"
#include "battle/act/support/motion_values.h"
#include "plib/pdl.h"
#include "plib/pdl_members.h"

namespace plovik::battle::act {

namespace {

constexpr int32_t kSelectorBits = 0x1f00;
constexpr int32_t kOwnTimeCode = 0x80;
constexpr int32_t kKindBits = 0xff;
constexpr int32_t kFlagBits = 0xff0000;

// The list flag bits in the order they are tested; none: the always list.
constexpr std::pair<int32_t, motion_t::list_t> kListBits[] = {
    {0x10000, motion_t::kManyTargets},
    {0x20000, motion_t::kOneTarget},
    {0x80000, motion_t::kUserEngaged},
    {0x100000, motion_t::kUserIdle},
};

// The first match wins, so a code with 0x30000 goes to the many-targets list alone. Flag bits
// outside the table choose no list: 0x240000 lands in the always list, yet both its bits still
// reach the part's maker.
motion_t::list_t list_of(int32_t flags) {
  for (const auto& [bit, list] : kListBits)
    if (flags & bit) return list;
  return motion_t::kAlways;
}

class reader_t {
 public:
  explicit reader_t(motion_read_t& out) : out_(out) {}

  void read(const pdlValue& root) {
    if (root.empty()) return;
    if (!root.is_object()) return fault("the root is not an object", "");
    for (const auto& [id_name, races] : pdl_sorted_members(root)) {
      where_ = id_name->c_str();
      if (!races->is_object()) {
        fault("a motion is not an object", "");
        continue;
      }
      const int32_t id = pdl_decimal_key(*id_name);
      for (const auto& [race_name, row] : pdl_sorted_members(*races)) {
        if (!row->is_array() || row->size() == 0) {
          fault("a row is not a non-empty array", race_name->c_str());
          continue;
        }
        const motion_key_t key{id, pdl_decimal_key(*race_name)};
        // Names that read as the same numbers give one key. The first row in member order stays; a
        // later one is dropped unread, so faults inside it are not counted.
        if (out_.table.count(key)) continue;
        out_.table.emplace(key, read_row(row->elements(), race_name->c_str()));
      }
    }
  }

 private:
  void fault(const char* what, const char* race_name) {
    // Only the first fault builds its text; the rest just raise the count. where_ is still null
    // when the root itself is refused, so that text names no place.
    if (out_.faults++ == 0) {
      out_.first_fault = what;
      if (where_ && *where_) out_.first_fault += std::string(" at \"") + where_ + "\"";
      if (*race_name) out_.first_fault += std::string("/\"") + race_name + "\"";
    }
  }

  // Equal names of one load share one text.
  string_t intern(const string_t& text) { return text.empty() ? text : *names_.insert(text).first; }

  // The caller has refused empty rows, so front() exists. Selector and time carry over from
  // element to element: [256, 0.5], [3, ...], [9, ...] puts both parts under selector 256 at 0.5.
  motion_t read_row(const pdl_array_t& elements, const char* at) {
    motion_t row;
    if (elements.front().scalar_kind() != pdl_null) {
      string_t name = elements.front().to_string().value;
      name.make_upper();
      row.name = intern(name);
    }
    int32_t selector = kFromBase;
    double time = 0.0;
    for (size_t i = 1; i < elements.size(); ++i) {
      const pdlValue& element = elements[i];
      if (!element.is_array() || element.size() == 0) {
        fault("an element is not a [code, ...] array", at);
        continue;
      }
      const std::span<const pdlValue> items(element.elements());
      const int32_t code = items[0].as_int_or(0);
      // This test comes first, so kind bits beside a selector are ignored: 0x103 sets selector
      // 0x100 and makes no part.
      if (code & kSelectorBits) {
        selector = code & kSelectorBits;
        time = items.size() >= 2 ? items[1].as_double_or(0.0) : 0.0;
        // A time that is no finite number puts what follows on the
        // timeline's base, as the time it computes would.
        if (!std::isfinite(time)) {
          selector = kFromBase;
          time = 0.0;
        }
      } else if ((code & kKindBits) == kOwnTimeCode) {
        // Keeps the place reached so far as the row's own time, which can later move the action's
        // finish; a second such element overwrites the first.
        row.own_selector = selector;
        row.own_time = time;
      } else {
        const int32_t flags = code & kFlagBits;
        motion_values_t args(items.subspan(1));
        // The code 0x20004 splits into flag 0x20000, the one-target list, and kind 4, a hit mark.
        // A code without a kind adds nothing and counts as no fault.
        build_act_parts(row, row.lists[list_of(flags)], code & kKindBits, selector, args, flags, time);
      }
    }
    return row;
  }

  motion_read_t& out_;
  const char* where_ = nullptr;
  std::unordered_set<string_t, string_hash_t> names_;
};

}  // namespace

motion_read_t read_motion_document(const pdlValue& root) {
  motion_read_t out;
  reader_t(out).read(root);
  return out;
}

}  // namespace plovik::battle::act
