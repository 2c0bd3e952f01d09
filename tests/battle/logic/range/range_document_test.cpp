// Reading "btRange": the shapes of a pattern array, decimal member names,
// references resolved in passes (chains, cycles, options), damaged documents.
#include <gtest/gtest.h>

#include <cmath>

#include "range_document_fixture.h"

namespace range_test {

using namespace plovik::battle::logic;

// Each member shows one shape of a pattern array, and the number of lists after the flags word
// decides how it is read. No list gives no cells, one list gives a pattern that holds for every
// facing, and a second list turns the entry into a direction table of north and north-east. All
// six must come out of a single load, hence the exact table size.
TEST_F(RangeTableTest, PatternShapesAndMemberNames) {
  serve(range_document_t()
            .raw("1", [](pdlWriter& w) { auto a = w.open_keyed_array("1"); })
            .pattern(2, 1, 0x300)
            .pattern(3, 1, 0x100, {{0, -1, 0, -2}})
            .pattern(4, 1, 0x20000, {{0, -1}, {1, -1}, {9, 9}})
            .pattern(5, 2, 0, {{1, 2, 3}})
            .raw(" +6x", [](pdlWriter& w) {
              auto a = w.open_keyed_array(" 2 ");
              a.put_uint(7);
            }));
  const range_table_t& table = load_range_table();
  ASSERT_EQ(table.size(), 6u);

  // An array without even a flags word still makes an entry; its flags read as 0 and it has no
  // cells.
  const rangeinf_t* empty = find(1, 1);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->flags, 0u);
  EXPECT_TRUE(range_union(*empty, 0).empty());

  const rangeinf_t* flags_only = find(2, 1);
  ASSERT_TRUE(flags_only);
  EXPECT_EQ(flags_only->flags, 0x300u);
  EXPECT_TRUE(range_cells(*flags_only, 0, 0).empty());

  // One list leaves dirs null and fills both base lists with the same points, in written order.
  // Sorting belongs to range_cells, not to the reading.
  const rangeinf_t* single = find(3, 1);
  ASSERT_TRUE(single && !single->offsets->dirs);
  EXPECT_EQ(single->offsets->base[0], points({0, -1, 0, -2})) << "kept as written";
  EXPECT_EQ(single->offsets->base[1], single->offsets->base[0]);

  // In a direction table the points go to dirs[0] and dirs[1]. The base lists start empty because
  // range_union later caches its result in them.
  const rangeinf_t* facing = find(4, 1);
  ASSERT_TRUE(facing && facing->offsets->dirs);
  EXPECT_EQ((*facing->offsets->dirs)[0], points({0, -1}));
  EXPECT_EQ((*facing->offsets->dirs)[1], points({1, -1})) << "a fourth element is ignored";
  EXPECT_TRUE((*facing->offsets->dirs)[2].empty()) << "derived on first use only";
  EXPECT_TRUE(facing->offsets->base[0].empty() && facing->offsets->base[1].empty());

  const rangeinf_t* odd = find(5, 2);
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->offsets->base[0], points({1, 2})) << "an odd last element is dropped";

  // The table is asked for the exact key here, since find() may fall back to a smaller size and
  // would then hide a size member read as 1 instead of 2.
  const auto read_6 = table.find({6, 2});
  ASSERT_NE(read_6, table.end()) << "\" +6x\" / \" 2 \" read as 6 / 2";
  EXPECT_EQ(read_6->second.flags, 7u);
  EXPECT_EQ(count_lines("btRange"), 0u) << "a sound document logs nothing";
}

// Option 0 shares the target's pattern set by pointer, option 1 derives a set without the cells of
// the target's own square, and option 2 makes an untrimmed set and sets bit 1 of the flags. The
// entry keeps the id and size it was written under, whatever its target has.
TEST_F(RangeTableTest, ReferencesCopyFlagsAndShareOrTrimPatterns) {
  serve(range_document_t()
            .pattern(10, 1, 0x200FF | 0xF00, {{0, 0, 0, -1, 1, 0}})
            .pattern(11, 3, 0x100, {{0, 0, 2, 2, 3, 0, 1, -1}, {2, 1, 3, 3}})
            .reference(20, 1, 10)        // absent volume and option: 1 and 0
            .reference(21, 2, 10, 1, 1)  // option 1 to a size-1 entry
            .reference(22, 1, 11, 3, 1)  // option 1 to a size-3 entry
            .reference(23, 1, 11, 3, 2)  // option 2: a copy, any side
            .reference(24, 1, 11, 3, 1)  // the same derived set as 22
            .reference(25, 1, 10, 1, 0));
  const rangeinf_t* target = find(10, 1);
  const rangeinf_t* shared = find(20, 1);
  ASSERT_TRUE(target && shared);
  EXPECT_EQ(shared->id, 20);
  EXPECT_EQ(shared->size, 1);
  EXPECT_EQ(shared->offsets, target->offsets) << "option 0 shares the target's patterns";
  // The target holds 0x200FF | 0xF00 = 0x20FFF; clearing 0xFD from it leaves 0x20F02.
  EXPECT_EQ(shared->flags, 0x20F02u) << "bits 0 and 2 to 7 cleared, bit 1 kept, 8 to 17 kept";
  EXPECT_EQ(find(25, 1)->offsets, target->offsets);

  // The square that is trimmed has the side of the target, not of the reference. Entry 21 has size
  // 2 but refers to size 1, so only (0, 0) goes and (1, 0) stays.
  const rangeinf_t* trimmed_1 = find(21, 2);
  ASSERT_TRUE(trimmed_1);
  EXPECT_NE(trimmed_1->offsets, target->offsets);
  EXPECT_EQ(trimmed_1->offsets->base[0], points({0, -1, 1, 0})) << "(0, 0) dropped";
  EXPECT_EQ(trimmed_1->offsets->base[1], points({0, -1, 1, 0}));
  EXPECT_EQ(target->offsets->base[0].size(), 3u) << "the target keeps its own";

  // Entry 22 is the opposite case: size 1, target size 3. Both lists lose the points with x and y
  // in 0..2, so (0, 0) and (2, 2) go from the north list and (2, 1) from the north-east one.
  const rangeinf_t* trimmed_3 = find(22, 1);
  ASSERT_TRUE(trimmed_3 && trimmed_3->offsets->dirs);
  EXPECT_EQ((*trimmed_3->offsets->dirs)[0], points({3, 0, 1, -1})) << "the nine cells 0..2 dropped";
  EXPECT_EQ((*trimmed_3->offsets->dirs)[1], points({3, 3}));
  EXPECT_EQ(trimmed_3->flags, 0x100u);
  EXPECT_EQ(find(24, 1)->offsets, trimmed_3->offsets) << "one derived set per (id, volume, option)";

  // Option 2 adds bit 1, so the target's 0x100 becomes 0x102, and the set is separate although its
  // points are the same.
  const rangeinf_t* any_side = find(23, 1);
  ASSERT_TRUE(any_side);
  EXPECT_EQ(any_side->flags, 0x102u);
  EXPECT_EQ((*any_side->offsets->dirs)[0].size(), 4u) << "option 2 trims nothing";
  EXPECT_NE(any_side->offsets, find(11, 3)->offsets);
}

// A reference resolves only once its target is in the table, so the passes must go on while they
// still add entries and stop when one adds nothing; otherwise the cycle 40 and 41 would never end.
TEST_F(RangeTableTest, ReferenceChainsResolveAndCyclesStayAbsent) {
  serve(range_document_t()
            .pattern(50, 1, 0x100, {{0, -1}})
            .reference(30, 1, 31)  // 30 -> 31 -> 32 -> 50: each pass resolves one more
            .reference(31, 1, 32)
            .reference(32, 1, 50)
            .reference(40, 1, 41)  // a cycle
            .reference(41, 1, 40)
            .reference(42, 1, 99)  // no target
            .reference(43, 1, 50, 2));
  // Sharing carries through the chain: all three entries end at the pattern set of 50 itself,
  // while each keeps its own id.
  for (int32_t id : {30, 31, 32}) {
    const rangeinf_t* entry = find(id, 1);
    ASSERT_TRUE(entry) << id;
    EXPECT_EQ(entry->id, id);
    EXPECT_EQ(entry->offsets, find(50, 1)->offsets) << id;
  }
  // Entry 43 asks for size 2 of id 50, which exists only at size 1. A lookup would fall back to
  // the smaller size, but a reference needs the exact one and stays absent.
  for (int32_t id : {40, 41, 42, 43}) EXPECT_FALSE(find(id, 1)) << id;
  EXPECT_EQ(count_lines("btRange"), 0u) << "unresolved references are dropped silently";
}

// Damage costs only the member it is in, or only the point if it lies inside a coordinate list.
// However many members are damaged, the load logs a single line.
TEST_F(RangeTableTest, DamagedDocumentKeepsSoundEntriesAndLogsOneLine) {
  serve(range_document_t()
            .pattern(1, 1, 0x100, {{0, -1}})
            .scalar("2", 5)
            .raw("3",
                 [](pdlWriter& w) {
                   w.put_string("1");
                   w.put_string("not a pattern");
                 })
            .raw("4",
                 [](pdlWriter& w) {
                   auto a = w.open_keyed_array("1");
                   a.put_string("flags");
                   auto l = a.open_array();
                   l.put_int(1);
                   l.put_int(1);
                 })
            .raw("5",
                 [](pdlWriter& w) {
                   auto a = w.open_keyed_array("1");
                   a.put_uint(0);
                   // The list reads as the pairs (0, -1), ("x", 3), (4, null), (NaN, 1) and (2,
                   // 2). A value that is not a number still takes its place in the pair; if it
                   // were skipped, every later x and y would shift.
                   auto l = a.open_array();
                   for (int32_t v : {0, -1}) l.put_int(v);
                   l.put_string("x");
                   l.put_int(3);
                   l.put_int(4);
                   l.put_null();
                   l.put_double(NAN);  // converts to the unset coordinate
                   l.put_int(1);
                   l.put_int(2);
                   l.put_int(2);
                 })
            .raw("6",
                 [](pdlWriter& w) {
                   auto o = w.open_keyed_object("1");
                   o.put_string("id");
                   o.put_string("one");
                 })
            .raw("7", [](pdlWriter& w) {
              auto a = w.open_keyed_array("1");
              a.put_uint(0);
              a.put_int(4);
              a.put_int(5);
            }));
  const range_table_t& table = load_range_table();
  EXPECT_TRUE(find(1, 1));
  for (int32_t id : {2, 3, 4, 6, 7}) EXPECT_FALSE(find(id, 1)) << id;
  const rangeinf_t* cut = find(5, 1);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->offsets->base[0], points({0, -1, 2, 2})) << "points with a non-number dropped";
  // Only entries 1 and 5 remain, so the damaged members leave no empty entries behind.
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(count_lines("btRange"), 1u);
  EXPECT_EQ(count_lines("damaged range table"), 1u);

  // A second load or lookup uses the cached table; reading the file again would log the damage
  // again and raise the count to 2.
  load_range_table();
  find(5, 1);
  EXPECT_EQ(count_lines("btRange"), 1u) << "read once";
}

TEST_F(RangeTableTest, MissingOrUndecodableFileLeavesTheTableEmpty) {
  mount();
  // The cached table is dropped after mounting, so that the next load has to look into the folder
  // just mounted.
  free_range_table();
  EXPECT_TRUE(load_range_table().empty());
  EXPECT_FALSE(find(1, 1));
  EXPECT_EQ(count_lines("btRange"), 0u) << "a missing file is not an error";

  std::string bytes = range_document_t().pattern(1, 1, 0, {{0, -1}}).bytes();
  // Cutting the last three bytes breaks the encoding of the document as a whole. Unlike a damaged
  // member, this keeps nothing, not even entry 1.
  bytes.resize(bytes.size() - 3);
  serve_bytes(bytes);
  EXPECT_TRUE(load_range_table().empty());
  EXPECT_EQ(count_lines("damaged range table"), 1u);
}

TEST_F(RangeTableTest, FreeingTheTableReadsTheFileAgain) {
  serve(range_document_t().pattern(1, 1, 0, {{0, -1}}));
  ASSERT_TRUE(find(1, 1));
  // The new file holds id 2 alone, so whichever id is found tells which of the two files the table
  // came from.
  file("btRange", range_document_t().pattern(2, 1, 0, {{0, 1}}).bytes());
  mount();
  EXPECT_TRUE(find(1, 1)) << "kept until freed";
  free_range_table();
  EXPECT_FALSE(find(1, 1));
  EXPECT_TRUE(find(2, 1));
}

}  // namespace range_test
