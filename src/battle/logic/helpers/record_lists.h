// Small list operations of the decisions and the turn: records kept by their
// value or list, the record with the greatest key, the smallest distance or
// the longest list, and lookups in queues and lists.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <vector>

namespace plovik::battle::logic {

// Records {id, value, list}: those with a value above 0, those with a
// non-empty list, those whose list holds at least n entries.
template <class Record>
std::vector<Record> keep_positive(const std::vector<Record>& records) {
  std::vector<Record> kept;
  std::copy_if(records.begin(), records.end(), std::back_inserter(kept),
               [](const Record& r) { return r.value > 0; });
  return kept;
}
template <class Record>
std::vector<Record> keep_listed(const std::vector<Record>& records, size_t n = 1) {
  std::vector<Record> kept;
  std::copy_if(records.begin(), records.end(), std::back_inserter(kept),
               [n](const Record& r) { return r.list.size() >= n; });
  return kept;
}
// Records whose value is below the limit.
template <class Record, class Value>
std::vector<Record> keep_below(const std::vector<Record>& records, Value limit) {
  std::vector<Record> kept;
  std::copy_if(records.begin(), records.end(), std::back_inserter(kept),
               [&](const Record& r) { return r.value < limit; });
  return kept;
}

// The first record whose key no later record beats (`better` (a, b): a
// beats b); the end of an empty list.
template <class Range, class Key, class Better>
auto best_by(const Range& records, Key key, Better better) {
  auto best = std::begin(records);
  for (auto it = std::begin(records); it != std::end(records); ++it)
    if (better(key(*it), key(*best))) best = it;
  return best;
}
// The first record with the greatest key (a tuple compares its members in
// order, so (third, second, first) keys give the three-key maximum).
template <class Range, class Key>
auto greatest_by(const Range& records, Key key) {
  return best_by(records, key, [](const auto& a, const auto& b) { return b < a; });
}
// The first record with the smallest computed value.
template <class Range, class Key>
auto smallest_by(const Range& records, Key key) {
  return best_by(records, key, [](const auto& a, const auto& b) { return a < b; });
}
// The first entry with the longest list.
template <class Range>
auto longest_list(const Range& records) {
  return greatest_by(records, [](const auto& r) { return r.list.size(); });
}

// Whether the queue holds the value.
template <class T>
bool queue_holds(const std::deque<T>& queue, const T& value) {
  return std::find(queue.begin(), queue.end(), value) != queue.end();
}
// The last entry of the list for the unit id (entries with a `unit` id
// member); null when none.
template <class Entry, class Id>
const Entry* last_entry_of(const std::vector<Entry>& list, Id unit) {
  const auto it = std::find_if(list.rbegin(), list.rend(), [&](const Entry& e) { return e.unit == unit; });
  return it == list.rend() ? nullptr : &*it;
}

}  // namespace plovik::battle::logic
