/*
 * Reads integers and the seed block out of decoded values, writing the caller's variable only once
 * the conversion has succeeded. The integer reads all end in take, so a missing element and an
 * unconvertible one both return false.
 */
#include "data/document_fields.h"

#include <cstring>

namespace plovik::data {

const pdlValue* find_member(const pdlValue& object, const char* key) { return object.find(key); }

bool read_member_int(const pdlValue& object, const char* key, int32_t& out) {
  return read_into(object.find(key), out);
}

bool read_element_int(const pdlValue& array, size_t index, int32_t& out) {
  return read_into(array.at(index), out);
}

bool read_seeds(const pdlValue& object, uint64_t& first, uint64_t& second) {
  const pdlValue* member = object.find("seeds");
  if (!member) return false;
  const pdl_binary_t block = pdl_get_binary(*member);
  if (!block.ok || block.size() != 16) return false;
  uint64_t words[2] = {0, 0};
  // Shifting the bytes into place gives the same words whatever the host's byte order: a block
  // starting 01 02, with zeros up to byte 7, makes the first word 0x0201.
  for (size_t w = 0; w < 2; ++w)
    for (size_t b = 0; b < 8; ++b) words[w] |= static_cast<uint64_t>(block.begin[8 * w + b]) << (8 * b);
  first = words[0];
  second = words[1];
  return true;
}

namespace {
template <class R, class T>
bool take(const pdlValue* element, T& field, R (*get)(const pdlValue&)) {
  if (!element) return false;
  const R r = get(*element);
  if (!r.ok) return false;
  field = r.value;
  return true;
}
}  // namespace

bool read_into(const pdlValue* element, int32_t& field) {
  return take<pdl_result_t<int32_t>>(element, field, pdl_get_int);
}
bool read_into(const pdlValue* element, uint32_t& field) {
  return take<pdl_result_t<uint32_t>>(element, field, pdl_get_uint);
}
bool read_into(const pdlValue* element, int64_t& field) {
  return take<pdl_result_t<int64_t>>(element, field, pdl_get_int64);
}

}  // namespace plovik::data
