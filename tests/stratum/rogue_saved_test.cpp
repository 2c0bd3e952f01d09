// The map's saved form: a generated map read back whole, the byte layout, and
// damaged bytes refused with a reason while the map stays as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rogue_checks.h"
#include "rogue_presets.h"
#include "stratum/rogue/rogue_map.h"

namespace stratum_test {
namespace {

using plovik::stratum::cell_t;
using ROGUE::CRogueMap;

// Joins four bytes, lowest first, at any offset, aligned or not. The top byte is made unsigned
// before its shift, so a value of 0x80 or more does not shift into an int's sign bit; the outer
// cast then turns FF FF FF FF into -1.
int32_t word_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}
// The inverse of word_at: it overwrites four bytes in place, so the length and every later offset
// stay put. Going through unsigned makes -1 four FF bytes.
void set_word(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Where each part of a saved map starts.
struct offsets_t {
  size_t blocks, rooms, size, cells, room_cells, end;
};
// Each count decides where the next part starts, so this needs bytes whose counts are still
// intact: take the offsets first, then damage a copy. For one block, one room and 3 x 2 cells:
// blocks 12, rooms 12 + 4 + 60 = 76, size 96, cells 104, room_cells 104 + 4 + 150 = 258, end 278.
offsets_t offsets_of(const std::vector<uint8_t>& b) {
  offsets_t o{};
  o.blocks = 12;
  o.rooms = o.blocks + 4 + 60 * static_cast<size_t>(word_at(b, o.blocks));
  o.size = o.rooms + 4 + 16 * static_cast<size_t>(word_at(b, o.rooms));
  // Width and height are two bare words with no count in front.
  o.cells = o.size + 8;
  // A cell takes 25 bytes: six words and the single byte of its open flag.
  o.room_cells = o.cells + 4 + 25 * static_cast<size_t>(word_at(b, o.cells));
  o.end = o.room_cells + 4 + 16 * static_cast<size_t>(word_at(b, o.room_cells));
  return o;
}

// A failed ASSERT_TRUE leaves just this helper: the test is marked failed but its body runs on.
void generate(CRogueMap& map, const preset_t& preset) {
  ASSERT_TRUE(map.CreateRogueMap(preset.param, preset.seed));
}

TEST(RogueSaved, AGeneratedMapReadsBackWhole) {
  CRogueMap map;
  generate(map, kPresets[2]);
  // What a battle in play adds: seen bits, and scratch in the reserved words.
  map.cells[5].seen = 7;
  map.cells[9].reserved[0] = 0x11223344;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(map.Serialize(bytes));
  bytes.push_back(0xEE);  // whatever follows in the save is left alone
  CRogueMap back;
  const uint8_t* end = back.Deserialize(bytes.data(), bytes.data() + bytes.size());
  // The returned pointer is one past the map's last byte, so the extra 0xEE has to remain unread.
  ASSERT_EQ(end, bytes.data() + bytes.size() - 1);
  EXPECT_EQ(back.cols, map.cols);
  EXPECT_EQ(back.rows, map.rows);
  EXPECT_EQ(back.blocks, map.blocks);
  EXPECT_EQ(back.rooms, map.rooms);
  EXPECT_EQ(back.width, map.width);
  EXPECT_EQ(back.height, map.height);
  EXPECT_EQ(back.room_cells, map.room_cells);
  map.cells[9].reserved[0] = 0;  // reserved words are saved as 0
  EXPECT_EQ(back.cells, map.cells);
  // Saving the read map again must give the same bytes, once the trailing 0xEE is dropped from the
  // first copy.
  std::vector<uint8_t> again;
  back.Serialize(again);
  bytes.pop_back();
  EXPECT_EQ(again, bytes);
}

TEST(RogueSaved, TheBytesFollowTheSavedLayout) {
  CRogueMap map;
  std::vector<cell_t> cells(3 * 2);
  // Index 4 is x 1, y 1 in a grid 3 wide. The reserved 5 and 6 are there to show that they do not
  // reach the bytes.
  cells[4] = cell_t{1, 3, 1, 1, 2, {5, 6}};
  ASSERT_TRUE(map.CreateFromCells(3, 2, cells));
  std::vector<uint8_t> b;
  map.Serialize(b);
  const offsets_t o = offsets_of(b);
  // Checks the record sizes in offsets_of against the real length before any offset is relied on.
  ASSERT_EQ(o.end, b.size());
  EXPECT_EQ(word_at(b, 0), 1);  // version
  EXPECT_EQ(word_at(b, 4), 1);  // W
  EXPECT_EQ(word_at(b, 8), 1);  // H
  EXPECT_EQ(word_at(b, o.blocks), 1);
  EXPECT_EQ(word_at(b, o.blocks + 4), 3);    // kind
  EXPECT_EQ(word_at(b, o.blocks + 8), 1);    // room
  EXPECT_EQ(word_at(b, o.blocks + 32), -1);  // first door x
  EXPECT_EQ(word_at(b, o.rooms), 1);
  EXPECT_EQ(word_at(b, o.rooms + 12), 1);  // room w
  EXPECT_EQ(word_at(b, o.size), 3);
  EXPECT_EQ(word_at(b, o.size + 4), 2);
  EXPECT_EQ(word_at(b, o.cells), 6);
  // Past the count word and four whole cells: 104 + 4 + 100 = 208.
  const size_t c4 = o.cells + 4 + 4 * 25;
  EXPECT_EQ(word_at(b, c4), 1);
  EXPECT_EQ(word_at(b, c4 + 4), 3);
  EXPECT_EQ(word_at(b, c4 + 8), 1);
  EXPECT_EQ(b[c4 + 12], 1);  // open, one byte
  // The one-byte flag puts this word and the two reserved ones after it at 13, 17 and 21.
  EXPECT_EQ(word_at(b, c4 + 13), 2);
  EXPECT_EQ(word_at(b, c4 + 17), 0);
  EXPECT_EQ(word_at(b, c4 + 21), 0);
  EXPECT_EQ(word_at(b, o.room_cells), 1);
  EXPECT_EQ(word_at(b, o.room_cells + 12), 3);  // w
  EXPECT_EQ(word_at(b, o.room_cells + 16), 2);  // h
}

TEST(RogueSaved, DamagedBytesAreRefusedAndTheMapStays) {
  CRogueMap source;
  generate(source, kPresets[3]);
  std::vector<uint8_t> good;
  source.Serialize(good);
  const offsets_t o = offsets_of(good);
  ASSERT_EQ(o.end, good.size());
  struct case_t {
    std::string what;
    std::vector<uint8_t> bytes;
    std::string reason;
  };
  std::vector<case_t> cases;
  // Each case changes one word of a fresh copy, so the reason logged can come from that word
  // alone, and good stays whole for the cases after it.
  const auto altered = [&](std::string what, size_t at, int32_t v, std::string reason) {
    std::vector<uint8_t> b = good;
    set_word(b, at, v);
    cases.push_back({std::move(what), std::move(b), std::move(reason)});
  };
  altered("version 2", 0, 2, "the version is not 1");
  altered("version 0", 0, 0, "the version is not 1");
  altered("negative columns", 4, -1, "the block grid's size is out of range");
  altered("10,000 columns", 4, 10000, "the block grid's size is out of range");
  altered("a column more", 4, source.cols + 1, "the block count is not columns x rows");
  // 2^30 blocks of 60 bytes come to a multiple of 2^32, so a length worked out in 32 bits would be
  // 0 and seem to fit. The count is also wrong for the grid, yet the cut is what must be reported.
  altered("a block count past the bytes", o.blocks, 1 << 30, "the blocks are cut off");
  altered("a negative room count", o.rooms, -1, "the rooms are cut off");
  altered("a room count past the bytes", o.rooms, 0x7FFFFFFF, "the rooms are cut off");
  altered("a room past the grid", o.rooms + 4, source.cols, "a room lies outside the block grid");
  altered("a room of negative width", o.rooms + 12, -1, "a room lies outside the block grid");
  altered("a negative cell width", o.size, -4, "the cell grid's size is out of range");
  altered("a cell grid too large", o.size, 1 << 20, "the cell grid's size is out of range");
  {
    std::vector<uint8_t> b = good;
    set_word(b, o.size, 0);
    // Zero times any height is zero, so a limit on the area alone would let this through.
    set_word(b, o.size + 4, 0x7FFFFFFF);
    cases.push_back({"no columns of endless rows", b, "the cell grid's size is out of range"});
  }
  altered("a wider cell grid", o.size, source.width + 1, "the cell count is not width x height");
  altered("a cell count past the bytes", o.cells, 1 << 28, "the cells are cut off");
  altered("a room rectangle more", o.room_cells, static_cast<int32_t>(source.rooms.size()) + 1,
          "the room rectangles are cut off");
  altered("a room rectangle past the cells", o.room_cells + 4, source.width - 1,
          "a room rectangle lies outside the cell grid");
  {
    std::vector<uint8_t> b = good;
    // Sixteen zero bytes are one more rectangle, so the bytes suffice for the raised count and the
    // comparison with the rooms is reached.
    b.insert(b.end(), 16, 0);
    set_word(b, o.room_cells, static_cast<int32_t>(source.rooms.size()) + 1);
    cases.push_back({"a room rectangle more than rooms", b, "the room rectangles do not match the rooms"});
  }
  // An empty vector's data() may be null, so both ends of the range can be null here.
  cases.push_back({"no bytes", {}, "no "});
  // Every cut of the whole form.
  for (const size_t cut : {size_t{3}, size_t{10}, o.blocks + 2, o.blocks + 30, o.rooms + 1, o.rooms + 10,
                           o.size + 5, o.cells + 3, o.cells + 40, o.room_cells + 2, o.end - 1})
    cases.push_back(
        {"cut at " + std::to_string(cut), {good.begin(), good.begin() + static_cast<long>(cut)}, ""});

  CRogueMap map;
  // Another preset than the source's, so anything taken over from the damaged bytes would show in
  // the comparison.
  generate(map, kPresets[0]);
  std::vector<uint8_t> before;
  map.Serialize(before);
  for (const case_t& c : cases) {
    log_text_t log;
    EXPECT_EQ(map.Deserialize(c.bytes.data(), c.bytes.data() + c.bytes.size()), nullptr) << c.what;
    const std::string text = log.take();
    EXPECT_NE(text.find("CRogueMap::Deserialize: " + c.reason), std::string::npos) << c.what << ": " << text;
    std::vector<uint8_t> after;
    map.Serialize(after);
    EXPECT_EQ(after, before) << c.what;
  }
  // Every shorter prefix is refused too.
  for (size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_EQ(map.Deserialize(good.data(), good.data() + cut), nullptr) << cut;
  // The undamaged bytes are accepted last, by the same map that refused all the others.
  EXPECT_EQ(map.Deserialize(good.data(), good.data() + good.size()), good.data() + good.size());
}

}  // namespace
}  // namespace stratum_test
