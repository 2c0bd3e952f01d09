// The floor map generator: the layout rules over many seeds of several
// parameter records, door points against the block spans, reviewed maps of
// fixed seeds, and the records it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plib/uniform_word.h"
#include "rogue_checks.h"
#include "rogue_presets.h"
#include "stratum/rogue/rogue_draws.h"
#include "stratum/rogue/rogue_map.h"

namespace stratum_test {
namespace {

using namespace ROGUE;

// First cell and size of each block along one axis, drawn as the map drew
// them from the engine state `e` (a copy): sizes lo..hi, one separating cell.
struct spans_t {
  std::vector<int> start, size;
};
spans_t replay_spans(plovik::Xorshift::xorshift_t<128>& e, int count, int lo, int hi) {
  spans_t s;
  int running = 0;
  for (int k = 0; k < count; ++k) {
    const int size = lo == hi ? lo : lo + static_cast<int>(plovik::Xorshift::word_below(e, hi - lo + 1));
    s.start.push_back(running);
    s.size.push_back(size);
    running += size + 1;
  }
  return s;
}

// Runs the three steps one by one (as CreateRogueMap does) and checks the door
// points against the block spans the third step drew.
void expect_doors_inside(CRogueMap& map, const RogueParam& p, const uint32_t (&seed)[4]) {
  set_engine(seed);
  ASSERT_TRUE(map.SplitRect(p.min_rooms, p.max_rooms, p.cols, p.rows, p.min_room_w, p.min_room_h,
                            p.max_room_w, p.max_room_h));
  ASSERT_TRUE(map.SetPass());
  auto engine = plovik::Xorshift::global();
  ASSERT_TRUE(map.SetTip(p.min_block_w, p.min_block_h, p.max_block_w, p.max_block_h, p.min_room_cells_w,
                         p.min_room_cells_h));
  const int a = std::max(p.min_block_w, 7), b = std::max(p.min_block_h, 7);
  const spans_t xs = replay_spans(engine, map.cols, a, std::max(p.max_block_w, a));
  const spans_t ys = replay_spans(engine, map.rows, b, std::max(p.max_block_h, b));
  ASSERT_EQ(map.width, xs.start.back() + xs.size.back() + 1);
  ASSERT_EQ(map.height, ys.start.back() + ys.size.back() + 1);
  // Whether v lies in block k's span, `low` cells in from its first and
  // `high` from its last.
  const auto inside = [&](int v, const spans_t& s, int k, int low, int high) {
    return v >= s.start[static_cast<size_t>(k)] + low &&
           v <= s.start[static_cast<size_t>(k)] + s.size[static_cast<size_t>(k)] - 1 - high;
  };
  for (int y = 0; y < map.rows; ++y)
    for (int x = 0; x < map.cols; ++x) {
      const Block& blk = map.blocks[static_cast<size_t>(x + y * map.cols)];
      if (blk.kind == kPassage) {
        for (const Point& d : blk.door) {
          EXPECT_EQ(d, blk.door[0]);
          EXPECT_TRUE(inside(d.x, xs, x, 2, 2) && inside(d.y, ys, y, 2, 2)) << x << "," << y;
        }
      }
      if (blk.kind != kRoomBlock) continue;
      const Rect& r = map.room_cells[static_cast<size_t>(blk.room - 1)];
      const Rect& rb = map.rooms[static_cast<size_t>(blk.room - 1)];
      // Room cells lie inside the room's blocks; its doors one cell outside it,
      // anywhere in their own block but its first cell.
      EXPECT_TRUE(inside(r.x, xs, rb.x, 2, 2) && inside(r.x + r.w - 1, xs, rb.x + rb.w - 1, 2, 2));
      EXPECT_TRUE(inside(r.y, ys, rb.y, 2, 2) && inside(r.y + r.h - 1, ys, rb.y + rb.h - 1, 2, 2));
      const auto outside_edge = [&](const Point& d, int side) {
        switch (side) {
          case kWest:
            return d.x == r.x - 1 && d.y > r.y - 1 && d.y < r.y + r.h && inside(d.y, ys, y, 1, 0);
          case kEast:
            return d.x == r.x + r.w && d.y > r.y - 1 && d.y < r.y + r.h && inside(d.y, ys, y, 1, 0);
          case kNorth:
            return d.y == r.y - 1 && d.x > r.x - 1 && d.x < r.x + r.w && inside(d.x, xs, x, 1, 0);
          default:
            return d.y == r.y + r.h && d.x > r.x - 1 && d.x < r.x + r.w && inside(d.x, xs, x, 1, 0);
        }
      };
      const bool on_edge[4] = {x == rb.x, y == rb.y, x == rb.x + rb.w - 1, y == rb.y + rb.h - 1};
      for (int side = 0; side < 4; ++side) {
        if (on_edge[side]) {
          EXPECT_TRUE(outside_edge(blk.door[side], side)) << "room " << blk.room << " side " << side;
        } else {
          EXPECT_EQ(blk.door[side], Point{}) << "inner side of room " << blk.room;
        }
        // A door in use opens onto a passage cell.
        const bool joined = blk.side[side] == 2 || blk.side[side] == 3 || blk.side[side] == 10;
        if (on_edge[side] && joined) {
          const Point& d = blk.door[side];
          EXPECT_EQ(map.cells[static_cast<size_t>(d.x + d.y * map.width)].kind, 2);
        }
      }
    }
}

TEST(RogueGenerate, EveryMapOfEveryPresetKeepsTheLayoutRules) {
  for (const preset_t& preset : kPresets)
    for (uint32_t s = 0; s < 40; ++s) {
      const uint32_t seed[4] = {preset.seed[0] + s, preset.seed[1], preset.seed[2] ^ s, preset.seed[3] | 1};
      const std::string what = std::string(preset.name) + " seed " + std::to_string(s);
      CRogueMap map;
      ASSERT_TRUE(map.CreateRogueMap(preset.param, seed)) << what;
      expect_sane_map(map, what);
      // Rooms keep to their size ranges.
      for (const Rect& r : map.rooms) {
        EXPECT_GE(r.w, preset.param.min_room_w) << what;
        EXPECT_LE(r.w, std::max(preset.param.min_room_w, preset.param.max_room_w)) << what;
        EXPECT_GE(r.h, preset.param.min_room_h) << what;
        EXPECT_LE(r.h, std::max(preset.param.min_room_h, preset.param.max_room_h)) << what;
      }
      EXPECT_GE(static_cast<int>(map.rooms.size()), preset.param.min_rooms) << what;
      EXPECT_LE(static_cast<int>(map.rooms.size()), preset.param.max_rooms) << what;
      // The same steps run one by one give the same map.
      CRogueMap steps;
      expect_doors_inside(steps, preset.param, seed);
      EXPECT_EQ(steps.blocks, map.blocks) << what;
      EXPECT_EQ(steps.cells, map.cells) << what;
      EXPECT_EQ(steps.room_cells, map.room_cells) << what;
    }
}

TEST(RogueGenerate, ANullSeedContinuesTheEngine) {
  const preset_t& preset = kPresets[0];
  CRogueMap seeded, continued;
  ASSERT_TRUE(seeded.CreateRogueMap(preset.param, preset.seed));
  const std::vector<uint32_t> after = engine_words();
  set_engine(preset.seed);
  ASSERT_TRUE(continued.CreateRogueMap(preset.param, nullptr));
  EXPECT_EQ(continued.blocks, seeded.blocks);
  EXPECT_EQ(continued.cells, seeded.cells);
  EXPECT_EQ(engine_words(), after);
  // The engine ran on, so the next map from it is another one.
  CRogueMap next;
  ASSERT_TRUE(next.CreateRogueMap(preset.param, nullptr));
  EXPECT_NE(next.cells, seeded.cells);
}

TEST(RogueGenerate, ARangeOfOneValueTakesNoDraw) {
  const uint32_t seed[4] = {1, 2, 3, 4};
  set_engine(seed);
  EXPECT_EQ(draw::range(6, 6), 6);
  EXPECT_EQ(draw::below(1), 0);
  EXPECT_EQ(engine_words(), (std::vector<uint32_t>{1, 2, 3, 4}));
  const int32_t drawn = draw::range(9, 2);  // ends are ordered first
  EXPECT_TRUE(drawn >= 2 && drawn <= 9);
  EXPECT_NE(engine_words(), (std::vector<uint32_t>{1, 2, 3, 4}));
  // Block sizes of one value take no draw either: expect_doors_inside replays
  // the sizes of the presets with 7..7 and 10..10 blocks.
}

// A dead end is joined to its neighbour from its own side: its side takes the
// neighbour's kind and the neighbour's side becomes 10, with no draw.
TEST(RogueGenerate, DeadEndsAreJoinedFromTheirOwnSide) {
  CRogueMap map;
  map.cols = 3;
  map.rows = 1;
  map.blocks.assign(3, Block{});
  for (Block& b : map.blocks) b.Init(kPassage, -1);
  const uint32_t seed[4] = {4, 3, 2, 1};
  set_engine(seed);
  ASSERT_TRUE(map.SetPass());
  EXPECT_EQ(engine_words(), (std::vector<uint32_t>{4, 3, 2, 1}));
  const int32_t expected[3][4] = {{9, 9, 2, 9}, {10, 9, 2, 9}, {10, 9, 9, 9}};
  for (size_t i = 0; i < 3; ++i)
    for (int s = 0; s < 4; ++s) EXPECT_EQ(map.blocks[i].side[s], expected[i][s]) << i << " " << s;
}

// Fixed seeds give the reviewed maps of tests/stratum/rogue_maps/.
TEST(RogueGenerate, FixedSeedsGiveTheReviewedMaps) {
  for (const preset_t& preset : kPresets) {
    log_text_t log;
    CRogueMap map;
    ASSERT_TRUE(map.CreateRogueMap(preset.param, preset.seed)) << preset.name;
    log.take();
    map.DumpLog();
    const std::string text = log.take();
    const std::string path = std::string(STRATUM_TEST_DIR "/rogue_maps/") + preset.name + ".txt";
    EXPECT_EQ(text, read_text(path)) << path << "\nnow:\n" << text;
  }
}

TEST(RogueGenerate, DamagedRecordsAreRefusedWithAReason) {
  struct case_t {
    const char* what;
    RogueParam param;
    std::vector<std::string> lines;
  };
  const case_t cases[] = {
      {"a huge block grid",
       {10000, 10000, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6},
       {"SplitRect: a block grid of 10000 x 10000 is outside 1 to 64 blocks a side.",
        "CreateRogueMap: SplitRect error."}},
      {"no block grid",
       {0, 5, 1, 1, 2, 2, 1, 1, 10, 10, 13, 13, 6, 6},
       {"SplitRect: a block grid of 0 x 5 is outside 1 to 64 blocks a side."}},
      {"rooms of no size",
       {5, 5, 0, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6},
       {"SplitRect: room sizes 0 x 1 to 2 x 2 blocks are not positive.", "CreateRogueMap: SplitRect error."}},
      {"more rooms than the grid holds",
       {3, 3, 2, 2, 2, 2, 2, 2, 10, 10, 13, 13, 6, 6},
       {"CreateRogueMap: SplitRect error."}},
      {"a minimum above the maximum room count",
       {3, 3, 1, 1, 1, 1, 4, 3, 10, 10, 13, 13, 6, 6},
       {"SplitRect: fewer than 4 rooms after 1000 layouts.", "CreateRogueMap: SplitRect error."}},
      {"huge blocks",
       {5, 5, 1, 1, 2, 2, 2, 2, 100000, 10, 100000, 13, 6, 6},
       {"SetTip: blocks of up to 100000 x 13 cells on 5 x 5 blocks exceed 1048576 cells.",
        "CreateRogueMap: SetTip error."}},
      {"too many cells",
       {64, 64, 1, 1, 2, 2, 1, 9, 200, 200, 200, 200, 6, 6},
       {"SetTip: blocks of up to 200 x 200 cells on 64 x 64 blocks exceed 1048576 cells.",
        "CreateRogueMap: SetTip error."}},
  };
  for (const case_t& c : cases) {
    log_text_t log;
    CRogueMap map;
    const uint32_t seed[4] = {1, 2, 3, 4};
    EXPECT_FALSE(map.CreateRogueMap(c.param, seed)) << c.what;
    const std::string text = log.take();
    for (const std::string& line : c.lines)
      EXPECT_NE(text.find(line + "\n"), std::string::npos) << c.what << ": " << text;
    EXPECT_LE(map.blocks.size(), 64u * 64u) << c.what;
    EXPECT_TRUE(map.cells.empty()) << c.what;
  }
}

}  // namespace
}  // namespace stratum_test
