// A readable text form of a decoded value, for logs and debugging.
#include <ostream>

#include "plib/pdl.h"
#include "plib/pdl_element.h"

namespace {

void dump_scalar(std::ostream& os, const pdlValue& value) {
  pdl_element::parts_t e;
  // Fails for size classes 5 to 7 or a fixed payload running past the end, so nothing below reads
  // a broken payload.
  if (!pdl_element::split(value.tag(), value.end(), e)) {
    os << "(error)";
    return;
  }
  switch (e.kind) {
    case pdl_none:
      os << "(unknown)";
      break;
    case pdl_null:
      os << "null";
      break;
    case pdl_false:
      os << "false";
      break;
    case pdl_true:
      os << "true";
      break;
    case pdl_int:
      // Integers are read at 64 bits so that 8-byte payloads are not narrowed.
      os << pdl_get_int64(value).value;
      break;
    case pdl_uint:
      os << pdl_get_uint64(value).value;
      break;
    case pdl_real:
      os << pdl_get_double(value).value;
      break;
    case pdl_text:
    case pdl_pooled_text:
      os << '"' << pdl_to_string(value).value << '"';
      break;
    case pdl_array:
      // The decoder turns container tags into real containers, so this and the object case are
      // reached only by a value built directly on such a tag.
      os << "(array?)";
      break;
    case pdl_object:
      os << "(object?)";
      break;
    case pdl_binary:
      // Prints the length prefix, not the bytes: tag 0x1A followed by 0x05 gives (binary:5).
      os << "(binary:" << pdl_element::unsigned_payload(e) << ")";
      break;
    default:
      // Kinds 12 to 15 have no meaning in the format.
      os << "(error)";
      break;
  }
}

}  // namespace

// Recurses once per nesting level, which kPdlMaxDepth bounds for decoded trees but not for trees
// built by hand.
void pdl_dump(std::ostream& os, const pdlValue& value) {
  if (value.empty()) {
    os << "(empty)";
  } else if (value.is_array()) {
    os << '[';
    bool first = true;
    for (const pdlValue& element : value.elements()) {
      if (!first) os << ',';
      first = false;
      pdl_dump(os, element);
    }
    os << ']';
  } else if (value.is_object()) {
    os << '{';
    bool first = true;
    for (const auto& [key, member] : value.members()) {
      if (!first) os << ',';
      first = false;
      os << '"' << key << "\":";
      pdl_dump(os, member);
    }
    os << '}';
  } else {
    dump_scalar(os, value);
  }
}
