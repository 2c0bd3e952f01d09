// Data documents from outside: decode with and without lower-cased keys, read
// every scalar with every reader, dump, and write back what was decoded; the
// written document must decode to the same tree.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <streambuf>

#include "plib/pdl.h"

namespace {

// Formats everything and keeps nothing.
class null_buffer_t : public std::streambuf {
 protected:
  // No put area is ever set, so single characters arrive here; returning c, which is not
  // end-of-file for a real character, reports success.
  int overflow(int c) override { return c; }
  // Claiming all n characters were taken keeps the stream good. A shorter count would set badbit,
  // and later formatted output would be skipped instead of exercised.
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void check(bool condition) {
  if (!condition) std::abort();
}

// Runs each reader on the element whatever its tag says, so mismatched kinds are tried too.
// Results are dropped except for the binary range, which must lie within [element, end].
void read_all(const uint8_t* element, const uint8_t* end, const pdl_pool_t* pool) {
  (void)pdl_to_string(element, end, pool);
  (void)pdl_get_bool(element, end, pool);
  (void)pdl_get_int(element, end, pool);
  (void)pdl_get_uint(element, end, pool);
  (void)pdl_get_int64(element, end, pool);
  (void)pdl_get_uint64(element, end, pool);
  (void)pdl_get_float(element, end, pool);
  (void)pdl_get_double(element, end, pool);
  auto bin = pdl_get_binary(element, end);
  if (bin.ok) check(bin.begin >= element && bin.begin <= bin.end && bin.end <= end);
}

// Both child lists are walked before the kind is tested, so elements() and members() are asked of
// scalars as well.
void read_tree(const pdlValue& value) {
  for (const pdlValue& element : value.elements()) read_tree(element);
  for (const auto& [key, member] : value.members()) {
    (void)key.hash();
    read_tree(member);
  }
  if (value.is_scalar()) {
    read_all(value.tag(), value.end(), value.pool());
    (void)value.as_int_or(0);
    (void)value.as_double_or(0);
    (void)value.as_bool_or(false);
    (void)value.as_string();
  }
}

// Children go into the scope opened for their container, not into w. A scalar its reader refuses
// breaks out of the switch to the final put_null, so each value still writes exactly one element
// and object keys stay paired with values. check_same relies on these same choices; change the two
// together.
void write_tree(pdlWriter& w, const pdlValue& value) {
  if (value.is_array()) {
    auto scope = w.open_array();
    for (const pdlValue& element : value.elements()) write_tree(scope, element);
    return;
  }
  if (value.is_object()) {
    auto scope = w.open_object();
    for (const auto& [key, member] : value.members()) {
      scope.put_string(key);
      write_tree(scope, member);
    }
    return;
  }
  switch (value.scalar_kind()) {
    case pdl_false:
      w.put_false();
      return;
    case pdl_true:
      w.put_true();
      return;
    case pdl_int:
      if (auto r = pdl_get_int64(value); r.ok) return w.put_int64(r.value);
      break;
    case pdl_uint:
      if (auto r = pdl_get_uint64(value); r.ok) return w.put_uint64(r.value);
      break;
    case pdl_real:
      if (auto r = pdl_get_double(value); r.ok) return w.put_double(r.value);
      break;
    case pdl_text:
    // Pooled text is written out as its characters, so it comes back as pdl_text.
    case pdl_pooled_text:
      if (auto r = pdl_to_string(value); r.ok) return w.put_string(r.value);
      break;
    case pdl_binary:
      if (auto r = pdl_get_binary(value); r.ok) return w.put_binary(r.begin, r.end);
      break;
    default:
      break;
  }
  w.put_null();  // null, and whatever no reader accepts
}

// b is a written and decoded again; both hold the same values.
void check_same(const pdlValue& a, const pdlValue& b) {
  if (a.is_array()) {
    check(b.is_array() && a.size() == b.size());
    for (size_t i = 0; i < a.size(); ++i) check_same(a.elements()[i], b.elements()[i]);
    return;
  }
  if (a.is_object()) {
    check(b.is_object() && a.size() == b.size());
    for (const auto& [key, member] : a.members()) {
      // Members are matched by key, so their order is not compared; the equal sizes checked above
      // rule out extra members in b.
      const pdlValue* other = b.find(key);
      check(other != nullptr);
      check_same(member, *other);
    }
    return;
  }
  check(b.is_scalar());
  const int kind = a.scalar_kind();
  switch (kind) {
    case pdl_false:
    case pdl_true:
      check(b.scalar_kind() == kind);
      return;
    case pdl_int:
      if (auto r = pdl_get_int64(a); r.ok) {
        // The kind is compared first: a signed integer that came back unsigned fails even if the
        // value is equal.
        check(b.scalar_kind() == kind && pdl_get_int64(b).value == r.value);
        return;
      }
      break;
    case pdl_uint:
      if (auto r = pdl_get_uint64(a); r.ok) {
        check(b.scalar_kind() == kind && pdl_get_uint64(b).value == r.value);
        return;
      }
      break;
    case pdl_real:
      if (auto r = pdl_get_double(a); r.ok) {
        auto other = pdl_get_double(b);
        check(other.ok);
        // NaN is unequal even to itself, so it needs its own test; 0.0 and -0.0 pass as equal.
        check(std::isnan(r.value) ? std::isnan(other.value) : other.value == r.value);
        return;
      }
      break;
    case pdl_text:
    case pdl_pooled_text:
      if (auto r = pdl_to_string(a); r.ok) {
        auto other = pdl_to_string(b);
        check(b.scalar_kind() == pdl_text && other.ok && other.value == r.value);
        return;
      }
      break;
    case pdl_binary:
      if (auto r = pdl_get_binary(a); r.ok) {
        auto other = pdl_get_binary(b);
        // Sizes are compared before memcmp, which would otherwise read past the shorter block.
        check(other.ok && other.size() == r.size() && std::memcmp(other.begin, r.begin, r.size()) == 0);
        return;
      }
      break;
    default:
      break;
  }
  // Reached by null and by scalars whose reader refused them, both written as null.
  check(b.scalar_kind() == pdl_null);
}

// A copy holds the same tree over the same bytes.
void check_identical(const pdlValue& a, const pdlValue& b) {
  check(a.end_or_kind() == b.end_or_kind() && a.size() == b.size());
  // Compares addresses, not contents: a copy that duplicated the bytes would fail.
  if (a.is_scalar()) check(a.tag() == b.tag());
  for (size_t i = 0; i < a.elements().size(); ++i) check_identical(a.elements()[i], b.elements()[i]);
  for (const auto& [key, member] : a.members()) {
    const pdlValue* other = b.find(key);
    check(other != nullptr);
    check_identical(member, *other);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* end = data + size;
  null_buffer_t sink;
  std::ostream null_stream(&sink);

  // Every offset as a lone element: the readers never look past the end.
  const size_t offsets = size < 4096 ? size : 4096;
  // At most 4096 starting points are tried, but each read may run to the real end: a 10000-byte
  // input is read from offsets 0 to 4095 with all 10000 bytes in reach.
  for (size_t i = 0; i < offsets; ++i) read_all(data + i, end, nullptr);

  for (bool lowercase : {false, true}) {
    const uint8_t* cursor = data;
    pdl_status_t status;
    // Decoding moves the cursor, so each pass starts again from data. A failed decode is not an
    // abort; whatever root it gives is still read and dumped.
    pdlValue root = pdl_decode(cursor, end, lowercase, &status);
    check(cursor >= data && cursor <= end);
    (void)pdl_status_text(status);
    read_tree(root);
    pdl_dump(null_stream, root);

    // Skips the copy check as well as the round trip; the other lowercase pass still runs.
    if (root.empty()) continue;
    pdlWriter w;
    write_tree(w, root);
    const std::vector<uint8_t> bytes = w.finish();
    pdl_status_t again_status;
    const uint8_t* again_cursor = bytes.data();
    // Keys lower-cased by the first decode were written that way, so this decode leaves case alone
    // and must return them exactly as written.
    pdlValue again = pdl_decode(again_cursor, bytes.data() + bytes.size(), false, &again_status);
    check(again_status == pdl_status_t::ok);
    // Unlike the input, which may leave trailing bytes, the written document must be consumed to
    // its last byte.
    check(again_cursor == bytes.data() + bytes.size());
    check_same(root, again);

    pdlValue copy = root;
    check_identical(root, copy);
  }
  return 0;
}
