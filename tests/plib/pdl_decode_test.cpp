/*
 * Decodes small hand-made documents with pdl_decode and checks three results together: the tree,
 * the status and the place where the cursor stopped. The case tables cover well-formed and damaged
 * input through one parameterised test, and dump turns a tree into text for comparison. The later
 * tests look at the values themselves: lookups, pointers into the source bytes, depth, copies and
 * moves. A scalar refers to the document's bytes, so each test keeps its byte buffer alive for as
 * long as the values are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plib/pdl.h"
#include "test_pdl_util.h"

namespace pdl_decode_test {

using namespace pdl_test;

struct decode_case_t {
  const char* name;
  bytes_t bytes;
  // Whether keys are lowered while the tree is built; texts that are values have no part in it in
  // these cases.
  bool lowercase;
  pdl_status_t status;
  std::string dump;  // what was built
  // Counted from the first byte. It can lie before the end, as in bytes_after_root_ignored, where
  // decoding stops at 2 of 4 bytes.
  size_t stop;       // where the cursor was left
};

// The test framework finds this overload through the argument's namespace and prints the case name
// in place of a raw dump of the struct.
void PrintTo(const decode_case_t& c, std::ostream* os) { *os << c.name; }

class PdlDecodeCases : public ::testing::TestWithParam<decode_case_t> {};

TEST_P(PdlDecodeCases, BuildsTreeStatusAndCursor) {
  const decode_case_t& c = GetParam();
  const uint8_t* cursor = c.bytes.data();
  pdl_status_t status = pdl_status_t::ok;
  // The cursor is passed by reference and moved by the decoder; the end and the start of the bytes
  // stay fixed, so the offset can be worked out afterwards.
  pdlValue root = pdl_decode(cursor, c.bytes.data() + c.bytes.size(), c.lowercase, &status);
  EXPECT_EQ(status, c.status) << pdl_status_text(status);
  // Compared for damaged input too, because the decoder returns what it had built before the
  // fault: missing_close still gives [1].
  EXPECT_EQ(dump(root), c.dump);
  // Where it stops depends on the fault. In payload_past_end it stays at 3, on the tag whose
  // payload is missing, while in scalar_after_root it stands at 5, behind the extra scalar.
  EXPECT_EQ(static_cast<size_t>(cursor - c.bytes.data()), c.stop);
}

// A tag with its top bit set first closes the open container: in nested_array, 0x94 ends [2], and
// 3 goes to the outer array. A repeated key keeps its first value. A second scalar is read and
// dropped, so a stays 1, but the elements of a second array are added to the first one, giving
// [1,2]. Lowering also applies to a key taken from the pool, as pooled_key shows.
const decode_case_t kWellFormed[] = {
    {"object_one_key", B({0x09, 0x17, 0x01, 0x61, 0x14, 0x05, 0x80}), false, pdl_status_t::ok, "{\"a\":5}",
     7},
    {"capital_key_kept", B({0x09, 0x17, 0x01, 0x41, 0x14, 0x05, 0x80}), false, pdl_status_t::ok, "{\"A\":5}",
     7},
    {"capital_key_lowered", B({0x09, 0x17, 0x01, 0x41, 0x14, 0x05, 0x80}), true, pdl_status_t::ok,
     "{\"a\":5}", 7},
    {"nested_array", B({0x08, 0x14, 0x01, 0x08, 0x14, 0x02, 0x94, 0x03, 0x80}), false, pdl_status_t::ok,
     "[1,[2],3]", 9},
    {"pooled_text", B({0x00, 0x02, 0x41, 0x42, 0x00, 0x08, 0x0B, 0x80}), false, pdl_status_t::ok, "[\"AB\"]",
     8},
    {"pooled_key", B({0x00, 0x01, 0x4B, 0x00, 0x09, 0x0B, 0x14, 0x07, 0x80}), true, pdl_status_t::ok,
     "{\"k\":7}", 9},
    {"number_key_as_text", B({0x09, 0x14, 0x05, 0x03, 0x80}), false, pdl_status_t::ok, "{\"5\":true}", 5},
    {"empty_inner_containers", B({0x08, 0x08, 0x80, 0x09, 0x80, 0x80}), false, pdl_status_t::ok, "[[],{}]",
     6},
    {"bytes_after_root_ignored", B({0x08, 0x80, 0xFF, 0x50}), false, pdl_status_t::ok, "[]", 2},
    {"repeated_key_keeps_first_scalar",
     B({0x09, 0x17, 0x01, 0x61, 0x14, 0x01, 0x17, 0x01, 0x61, 0x14, 0x02, 0x80}), false, pdl_status_t::ok,
     "{\"a\":1}", 12},
    {"repeated_key_merges_into_first_array",
     B({0x09, 0x17, 0x01, 0x61, 0x08, 0x14, 0x01, 0x97, 0x01, 0x61, 0x08, 0x14, 0x02, 0x80, 0x80}), false,
     pdl_status_t::ok, "{\"a\":[1,2]}", 15},
    {"empty_pool", B({0x00, 0x00, 0x08, 0x80}), false, pdl_status_t::ok, "[]", 4},
};

// Damaged documents: the status says what is wrong, the tree holds what came before.
const decode_case_t kDamaged[] = {
    {"no_bytes", B({}), false, pdl_status_t::truncated, "(empty)", 0},
    {"only_a_pool", B({0x00, 0x01, 0x41, 0x00}), false, pdl_status_t::truncated, "(empty)", 4},
    {"scalar_root", B({0x03}), false, pdl_status_t::stray_scalar, "(empty)", 0},
    {"close_first", B({0x80, 0x08, 0x80}), false, pdl_status_t::stray_close, "(empty)", 0},
    {"missing_close", B({0x08, 0x14, 0x01}), false, pdl_status_t::truncated, "[1]", 3},
    {"payload_past_end", B({0x08, 0x14, 0x01, 0x24, 0x05}), false, pdl_status_t::truncated, "[1]", 3},
    {"text_past_end", B({0x08, 0x17, 0x05, 0x41, 0x42}), false, pdl_status_t::truncated, "[]", 1},
    {"binary_length_huge", with({0x08, 0x4A}, uint64_t{0xFFFFFFFFFFFFFFF0}), false, pdl_status_t::truncated,
     "[]", 1},
    {"size_class_5", B({0x08, 0x14, 0x01, 0x54, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}), false,
     pdl_status_t::bad_size_class, "[1]", 3},
    {"key_with_size_class_7", B({0x09, 0x77, 0x01, 0x80}), false, pdl_status_t::bad_size_class, "{}", 1},
    {"second_root_merged", B({0x08, 0x14, 0x01, 0x88, 0x80}), false, pdl_status_t::second_root, "[1]", 4},
    {"scalar_after_root", B({0x08, 0x14, 0x01, 0x94, 0x02}), false, pdl_status_t::stray_scalar, "[1]", 5},
    {"pool_entry_past_end", B({0x00, 0x05, 0x41, 0x42}), false, pdl_status_t::pool_overrun, "(empty)", 4},
    {"pool_without_end", B({0x00, 0x01, 0x41}), false, pdl_status_t::pool_overrun, "(empty)", 3},
    {"key_then_end", B({0x09, 0x17, 0x01, 0x61}), false, pdl_status_t::truncated, "{}", 4},
    // A close where a value belongs is taken as the value (a kind-0 scalar),
    // so the object never closes.
    {"close_in_value_place", B({0x09, 0x17, 0x01, 0x61, 0x80}), false, pdl_status_t::truncated,
     "{\"a\":(unknown)}", 5},
    // The kept first value of a repeated key is a scalar: the children of the
    // second value have no container.
    {"repeated_key_over_scalar",
     B({0x09, 0x17, 0x01, 0x61, 0x14, 0x01, 0x17, 0x01, 0x61, 0x08, 0x14, 0x02, 0x80, 0x80}), false,
     pdl_status_t::stray_scalar, "{\"a\":1}", 10},
    {"repeated_key_over_scalar_container",
     B({0x09, 0x17, 0x01, 0x61, 0x14, 0x01, 0x17, 0x01, 0x61, 0x08, 0x08, 0x80, 0x80, 0x80}), false,
     pdl_status_t::second_root, "{\"a\":1}", 10},
};

// The case name becomes part of the test name, so it must be unique within its table and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(WellFormed, PdlDecodeCases, ::testing::ValuesIn(kWellFormed),
                         [](const auto& info) { return std::string(info.param.name); });
// Runs the same test body, so damaged input is held to the same three checks as good input.
INSTANTIATE_TEST_SUITE_P(Damaged, PdlDecodeCases, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PdlDecode, ObjectReadsItsValues) {
  // The tag 0x97 closes the array under "a" before it gives the key "b", so "b" belongs to the
  // object and not to the array.
  const bytes_t doc = B({0x09, 0x17, 0x01, 0x61, 0x08, 0x14, 0x01, 0x97, 0x01, 0x62, 0x02, 0x80});
  pdl_status_t status;
  pdlValue root = pdl_decode_range(doc, false, &status);
  ASSERT_EQ(status, pdl_status_t::ok);
  ASSERT_TRUE(root.is_object());
  EXPECT_EQ(root.size(), 2u);
  const pdlValue* a = root.find("a");
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->is_array());
  EXPECT_EQ(pdl_get_int(a->elements().at(0)).value, 1);
  // The lookup takes a string object as well as a literal.
  const pdlValue* b = root.find(plovik::string_t("b"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pdl_get_bool(*b).value, false);
  // A failed read could also give false, so the value alone proves nothing; ok tells the two
  // apart.
  EXPECT_TRUE(pdl_get_bool(*b).ok);
  EXPECT_EQ(root.find("c"), nullptr);
  EXPECT_EQ(a->find("a"), nullptr);  // not an object
}

TEST(PdlDecode, LowercaseKeysAreFoundLowercased) {
  const bytes_t doc = B({0x09, 0x17, 0x02, 0x4B, 0x79, 0x14, 0x05, 0x80});  // "Ky": 5
  // Lowering changes the stored keys, not the name being looked up. A caller who asks for "Ky" in
  // a lowered tree finds nothing and must use "ky".
  pdlValue lowered = pdl_decode_range(doc, true);
  EXPECT_NE(lowered.find("ky"), nullptr);
  EXPECT_EQ(lowered.find("Ky"), nullptr);
  pdlValue kept = pdl_decode_range(doc, false);
  EXPECT_NE(kept.find("Ky"), nullptr);
  EXPECT_EQ(kept.find("ky"), nullptr);
}

TEST(PdlDecode, CursorStopsAfterEachDocument) {
  const bytes_t two = B({0x08, 0x14, 0x01, 0x80, 0x09, 0x80});
  const uint8_t* cursor = two.data();
  const uint8_t* end = two.data() + two.size();
  pdlValue first = pdl_decode(cursor, end, false);
  EXPECT_EQ(dump(first), "[1]");
  EXPECT_EQ(cursor, two.data() + 4);
  // The cursor still stands at offset 4, where the first document ended, so documents laid end to
  // end can be read in turn with no separate lengths.
  pdlValue second = pdl_decode(cursor, end, false);
  EXPECT_EQ(dump(second), "{}");
  EXPECT_EQ(cursor, end);
}

TEST(PdlDecode, ScalarsPointIntoTheBytes) {
  const bytes_t doc = B({0x08, 0x14, 0x01, 0x17, 0x01, 0x7A, 0x80});
  pdlValue root = pdl_decode_range(doc, false);
  ASSERT_EQ(root.size(), 2u);
  // The scalar holds the address of its tag instead of a copy, so doc must live at least as long
  // as values like these are read.
  EXPECT_EQ(root.elements()[0].tag(), doc.data() + 1);
  EXPECT_EQ(root.elements()[1].tag(), doc.data() + 3);
  // The end is that of the whole buffer, not of this text; it is the limit for reading the
  // payload.
  EXPECT_EQ(root.elements()[1].end(), doc.data() + doc.size());
  EXPECT_EQ(root.elements()[1].scalar_kind(), pdl_text);
  EXPECT_TRUE(root.elements()[1].is_text());
  // A container has no scalar kind and answers -1.
  EXPECT_EQ(root.scalar_kind(), -1);
}

TEST(PdlDecode, NestingDeeperThanTheLimitStops) {
  // Ten more openings than allowed and no closing byte. The status must be too_deep and not
  // truncated, so the limit has to strike before the bytes run out.
  bytes_t deep(kPdlMaxDepth + 10, 0x08);
  pdl_status_t status;
  pdlValue root = pdl_decode_range(deep, false, &status);
  EXPECT_EQ(status, pdl_status_t::too_deep);
  size_t depth = 0;
  // Follows the first child down. The innermost array is empty, so at(0) gives null there and ends
  // the walk.
  for (const pdlValue* v = &root; v && v->is_array(); v = v->at(0)) ++depth;
  EXPECT_EQ(depth, kPdlMaxDepth);

  bytes_t limit(kPdlMaxDepth, 0x08);
  // One closing byte for each opening, so a document of exactly the permitted depth is complete
  // and must pass.
  limit.insert(limit.end(), kPdlMaxDepth, 0x80);
  pdl_decode_range(limit, false, &status);
  EXPECT_EQ(status, pdl_status_t::ok);
}

TEST(PdlValue, CopiesAreDeepAndOutliveTheOriginal) {
  const bytes_t doc =
      B({0x00, 0x02, 0x41, 0x42, 0x00, 0x09, 0x17, 0x01, 0x6C, 0x08, 0x0B, 0x14, 0x02, 0x80, 0x80});
  pdlValue copy;
  pdlValue element;
  {
    // The root lives in this inner block alone; copy and element are read after it is gone.
    pdlValue root = pdl_decode_range(doc, false);
    ASSERT_TRUE(root.is_object());
    copy = root;
    // Copies a single element out of the nested array, which is then tested without its parents.
    element = root.find("l")->elements()[0];
    // Changing the original leaves the copy alone.
    root.object()->clear();
    EXPECT_EQ(root.size(), 0u);
  }
  EXPECT_EQ(dump(copy), "{\"l\":[\"AB\",2]}");
  // A pooled text keeps the pool alive on its own.
  auto text = pdl_to_string(element);
  EXPECT_TRUE(text.ok);
  EXPECT_EQ(text.value, "AB");
  // as_string must reach the pooled text as well, not just the checked conversion above.
  EXPECT_EQ(element.as_string(), "AB");
}

TEST(PdlValue, MovesAndSelfAssignmentKeepTheTree) {
  const bytes_t doc = B({0x08, 0x08, 0x14, 0x01, 0x80, 0x80});
  pdlValue root = pdl_decode_range(doc, false);
  // Assigning through a second name for the same object: an assignment that cleared its target
  // before copying would lose the tree.
  pdlValue& self = root;
  root = self;
  EXPECT_EQ(dump(root), "[[1]]");
  // Assigning a child over its own parent takes the child first.
  root = std::move(root.array()->at(0));
  // The tree was [[1]], and its inner array has taken the place of the whole.
  EXPECT_EQ(dump(root), "[1]");
  pdlValue moved(std::move(root));
  EXPECT_TRUE(root.empty());  // NOLINT: the moved-from value is empty by design
  EXPECT_EQ(dump(moved), "[1]");
}

TEST(PdlValue, EmptyAndScalarValuesHaveNoChildren) {
  // A default value answers each query with an empty range or null, so callers can look things up
  // without testing the type first.
  pdlValue empty;
  EXPECT_TRUE(empty.elements().empty());
  EXPECT_TRUE(empty.members().empty());
  EXPECT_EQ(empty.at(0), nullptr);
  EXPECT_EQ(empty.find("a"), nullptr);
  EXPECT_EQ(empty.array(), nullptr);
  const bytes_t one = B({0x14, 0x01});
  // A value can be made straight from a tag address and the end of the bytes, without the decoder.
  pdlValue scalar(one.data(), one.data() + one.size());
  EXPECT_TRUE(scalar.is_scalar());
  EXPECT_EQ(scalar.size(), 0u);
  EXPECT_EQ(scalar.object(), nullptr);
  // A tag at the end of the bytes makes no scalar.
  EXPECT_TRUE(pdlValue(one.data() + one.size(), one.data() + one.size()).empty());
  // A null tag is treated like a missing one, even when the end is a real address.
  EXPECT_TRUE(pdlValue(nullptr, one.data()).empty());
}

}  // namespace
