// The revealed units as the battle save keeps them under "marker": a
// document whose root is the array of ids, and what a damaged one gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "battle/interface/markers/markers_fixture.h"
#include "plib/pdl.h"
#include "support/log_lines.h"

namespace markers_test {
namespace {

using bytes_t = std::vector<uint8_t>;

// Saves the revealed units to bytes and loads them back, checking both directions and what a load
// makes of bytes it cannot fully use. A test reveals units on the body, takes the bytes from the
// screen and hands them to take_marker_bytes, which returns the ids as a set instead of putting
// them in the screen. A load also empties the screen's own revealed set, so a save has to be taken
// before it.
class RevealedSave : public MarkersFixture {};

TEST_F(RevealedSave, TheArrayRoundTripsAscendingAndTheScreenKeepsNoSet) {
  // 0x80000005 is above the signed range: saved as a negative integer.
  for (const unit_id_t unit : {unit_id_t{70000}, unit_id_t{3}, unit_id_t{0x80000005u}, unit_id_t{12}})
    body().reveal(unit);
  body().conceal(12);
  const std::vector<pdlValue>& array = body().revealed_array();
  ASSERT_EQ(array.size(), 3u);
  // The order is that of the unsigned ids: 0x80000005 comes last although it is stored as
  // -2147483643.
  EXPECT_EQ(array[0].as_int_or(0), 3);
  EXPECT_EQ(array[1].as_int_or(0), 70000);
  EXPECT_EQ(array[2].as_int_or(0), static_cast<int32_t>(0x80000005u));

  const bytes_t saved = screen().marker_bytes();
  pdl_status_t status = pdl_status_t::bad_size_class;
  const pdlValue root = pdl_decode_range(std::span<const uint8_t>(saved), false, &status);
  EXPECT_EQ(status, pdl_status_t::ok);
  EXPECT_TRUE(root.is_array());

  test_support::log_lines_t log;
  EXPECT_EQ(screen().take_marker_bytes(saved), (unit_set_t{3, 70000, 0x80000005u}));
  EXPECT_EQ(log.count("battle screen"), 0u);
  EXPECT_TRUE(body().revealed.empty());
  EXPECT_TRUE(body().revealed_array().empty());
  // With no unit revealed the save is still a document with an array root, not an empty run of
  // bytes.
  EXPECT_TRUE(pdl_decode_range(std::span<const uint8_t>(screen().marker_bytes()), false, nullptr).is_array());
}

TEST_F(RevealedSave, ANewRevealAfterSavingReachesTheNextSave) {
  body().reveal(4);
  const bytes_t first = screen().marker_bytes();
  body().reveal(5);
  EXPECT_EQ(screen().take_marker_bytes(screen().marker_bytes()), (unit_set_t{4, 5}));
  EXPECT_EQ(screen().take_marker_bytes(first), unit_set_t{4});
}

TEST_F(RevealedSave, ARestoreTakesTheArrayUnderMarkerOfADocument) {
  pdlWriter writer(pdlWriter::object_root);
  {
    auto array = writer.open_keyed_array("marker");
    array.put_int(8);
    array.put_int(2);
  }
  const bytes_t bytes = writer.finish();
  const pdlValue root = pdl_decode_range(std::span<const uint8_t>(bytes), false, nullptr);
  // Unit 77 is revealed before the restore and must be neither in the result nor left on the
  // screen.
  body().reveal(77);
  EXPECT_EQ(body().restore_revealed(root), (unit_set_t{2, 8}));
  EXPECT_TRUE(revealed().empty());

  pdlWriter other(pdlWriter::object_root);
  other.put_string("units");
  other.put_int(1);
  const bytes_t without = other.finish();
  EXPECT_TRUE(
      body().restore_revealed(pdl_decode_range(std::span<const uint8_t>(without), false, nullptr)).empty());
}

// A saved "marker" as a document whose root the test writes.
template <class Fill>
bytes_t document(Fill fill) {
  pdlWriter writer(pdlWriter::array_root);
  fill(writer);
  return writer.finish();
}

struct damaged_case_t {
  std::string name;
  bytes_t bytes;
  unit_set_t ids;
  // Lines expected for the whole load, not one for each bad entry: the two texts below still give
  // a single line.
  size_t log_lines;
};

TEST_F(RevealedSave, ADamagedSaveGivesOnlyTheIdsItClearlyHolds) {
  pdlWriter object(pdlWriter::object_root);
  object.put_string("a");
  object.put_int(5);
  const bytes_t whole = document([](pdlWriter& w) {
    w.put_int(1);
    w.put_int(2);
    w.put_int(3);
  });
  // Without its last two bytes the document gives nothing at all, not the leading 1 and 2.
  const bytes_t cut(whole.begin(), whole.end() - 2);

  const std::vector<damaged_case_t> cases = {
      {"nothing saved", {}, {}, 0},
      {"an object root", object.finish(), {}, 1},
      {"garbage", bytes_t{0xFF, 0x13, 0x00, 0x7F, 0x42}, {}, 1},
      {"cut short", cut, {}, 1},
      {"texts are passed over",
       document([](pdlWriter& w) {
         w.put_string("12");
         w.put_int(4);
         w.put_string("x");
       }),
       {4},
       1},
      {"numbers beyond 32 bits and zero",
       document([](pdlWriter& w) {
         // The low 32 bits of this value are 5, so cutting it down would give a false id 5. The
         // next one, 0xFFFFFFFF, is the largest that fits and is kept.
         w.put_uint64(0x10000000005ull);
         w.put_uint64(0xFFFFFFFFull);
         w.put_int(0);
         w.put_double(-1e12);
         w.put_int(6);
       }),
       {0xFFFFFFFFu, 6},
       1},
      {"fractions and non-numbers",
       document([](pdlWriter& w) {
         // A double counts as an id when it is whole: 7.0 gives 7, while 7.5 is passed over, not
         // rounded.
         w.put_double(7.0);
         w.put_double(7.5);
         w.put_double(std::numeric_limits<double>::quiet_NaN());
         w.put_true();
         w.put_null();
       }),
       {7},
       1},
      {"nested containers",
       document([](pdlWriter& w) {
         {
           // Ids inside containers are not collected, and reading goes on behind them to the 11.
           auto inner = w.open_array();
           inner.put_int(9);
         }
         {
           auto inner = w.open_object();
           inner.put_string("id");
           inner.put_int(10);
         }
         w.put_int(11);
       }),
       {11},
       1},
  };
  for (const damaged_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // A unit revealed beforehand shows that a load which yields nothing still empties the screen's
    // set.
    body().reveal(99);
    test_support::log_lines_t log;
    EXPECT_EQ(screen().take_marker_bytes(c.bytes), c.ids);
    EXPECT_EQ(log.count("battle screen"), c.log_lines);
    EXPECT_TRUE(revealed().empty());
  }
}

}  // namespace
}  // namespace markers_test
