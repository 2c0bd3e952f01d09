/*
 * Holds the numbers and texts that scripts read and write by index, in three separately stored
 * sections that live as function-local statics. Getters accept whatever index they are given,
 * while setters first test it against the limit. A write is then compared with what a read would
 * return, and write access to the section is requested only on a difference. Clearing a text takes
 * its own path, and a change to certain integers also drops the cached passive set.
 */
#include "data/script_variables.h"

#include "data/game_state.h"
#include "data/log_line.h"
#include "data/passive_set.h"

namespace plovik::data {

lazy_t<std::vector<int32_t>>& ivalue_section() {
  static lazy_t<std::vector<int32_t>> section("ivalue");
  return section;
}
lazy_t<std::vector<double>>& fvalue_section() {
  static lazy_t<std::vector<double>> section("fvalue");
  return section;
}
lazy_t<std::vector<string_t>>& svalue_section() {
  static lazy_t<std::vector<string_t>> section("svalue");
  return section;
}

const std::vector<int32_t>& ivalues() { return ivalue_section().get(); }
const std::vector<double>& fvalues() { return fvalue_section().get(); }
const std::vector<string_t>& svalues() { return svalue_section().get(); }

namespace {

template <class T>
T read_at(const std::vector<T>& values, size_t index) {
  return index < values.size() ? values[index] : T{};
}

// The limit itself passes: 65535 is accepted, 65536 is logged and refused.
bool index_allowed(size_t index, const char* what) {
  if (index <= kMaxScriptIndex) return true;
  log_line_t("data\\script_variables", __LINE__, false)
      << what << " index out of range. " << index << " > " << kMaxScriptIndex;
  return false;
}

// Stores `value` at `index`, growing the vector with empty values; false when
// the value was already there.
template <class T>
bool store(lazy_t<std::vector<T>>& section, size_t index, const T& value) {
  const std::vector<T>& current = section.get();
  // Comparing through read_at makes a missing entry equal to an empty one. With 3 entries, writing
  // 0 at index 10 changes nothing, while writing 5 there grows the vector to 11.
  if (read_at(current, index) == value) return false;
  std::vector<T>& values = section.for_write();
  if (values.size() <= index) values.resize(index + 1);
  values[index] = value;
  return true;
}

}  // namespace

int32_t get_ivalue(size_t index) { return read_at(ivalues(), index); }
double get_fvalue(size_t index) { return read_at(fvalues(), index); }
string_t get_string(size_t index) { return read_at(svalues(), index); }

bool set_ivalue(size_t index, int32_t value) {
  if (!index_allowed(index, "ivalue")) return false;
  // The store must come first in this condition: it has to run for every index, and its result
  // limits the invalidation to real changes.
  if (store(ivalue_section(), index, value) &&
      (index == kActivePlayer || index == kPassiveOverrideUnit || index == kPassiveOverrideWhen))
    invalidate_passives();
  return true;
}

bool set_fvalue(size_t index, double value) {
  if (!index_allowed(index, "fvalue")) return false;
  store(fvalue_section(), index, value);
  return true;
}

bool set_string(size_t index, const string_t& text) {
  if (!index_allowed(index, "svalue")) return false;
  const std::vector<string_t>& current = svalue_section().get();
  if (text.empty()) {
    // Clearing a variable never grows the vector.
    if (index < current.size() && !current[index].empty()) svalue_section().for_write()[index] = string_t();
    return true;
  }
  store(svalue_section(), index, text);
  return true;
}

}  // namespace plovik::data
