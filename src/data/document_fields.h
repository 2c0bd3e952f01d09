// Small readers over decoded documents for the battle system's own save,
// restore and decision logs: members by key, elements by index, the seed
// block, and reads that change a field only when the element converts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "plib/pdl.h"

namespace plovik::data {

// The member under a key, or null (also when `object` is no object).
const pdlValue* find_member(const pdlValue& object, const char* key);
// An integer member; false when it is missing or does not convert.
bool read_member_int(const pdlValue& object, const char* key, int32_t& out);
// An integer element; false past the end.
bool read_element_int(const pdlValue& array, size_t index, int32_t& out);
// The member "seeds": a binary block of exactly 16 bytes, two little-endian words.
bool read_seeds(const pdlValue& object, uint64_t& first, uint64_t& second);

// The field keeps its value unless the element converts.
bool read_into(const pdlValue* element, int32_t& field);
bool read_into(const pdlValue* element, uint32_t& field);
bool read_into(const pdlValue* element, int64_t& field);

// The next element of an array into an optional value: a null element empties
// the target (and is consumed); a convertible one fills it. False past the end
// or for an element that does not convert (then nothing is consumed).
template <class T>
bool read_next(const pdlValue& array, size_t& index, std::optional<T>& target) {
  const pdlValue* element = array.at(index);
  if (!element) return false;
  if (element->scalar_kind() == pdl_null) {
    target.reset();
    ++index;
    return true;
  }
  T value{};
  if (!read_into(element, value)) return false;
  target = value;
  ++index;
  return true;
}
template <class T>
bool read_next(const pdlValue& array, size_t& index, std::shared_ptr<T>& target) {
  std::optional<T> value;
  if (target) value = *target;
  if (!read_next(array, index, value)) return false;
  target = value ? std::make_shared<T>(*value) : nullptr;
  return true;
}

}  // namespace plovik::data
