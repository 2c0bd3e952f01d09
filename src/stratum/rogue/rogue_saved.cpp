// The map's saved form (the battle save's "radar" bytes): version 1, every
// integer int32 little-endian, each cell its 25 packed bytes with the two
// reserved words written as 0. Reading checks every count against the bytes
// left and the sizes against each other before anything is taken over.
#include <cstring>
#include <utility>

#include "plib/log.h"
#include "stratum/rogue/rogue_draws.h"
#include "stratum/rogue/rogue_map.h"

namespace ROGUE {

namespace {

constexpr int32_t kVersion = 1;
constexpr size_t kRectBytes = 16;
// Fifteen words of 4 bytes, 60 in all.
constexpr size_t kBlockBytes = kBlockWords * 4;
using plovik::stratum::kCellBytes;
constexpr size_t kCellTakenBytes = 17;  // block, kind, room, open, seen

void put(std::vector<uint8_t>& out, int32_t v) {
  // Shifting the unsigned form gives the two's complement bytes: 258 is written as 2, 1, 0, 0 and
  // -1 as four bytes of 255.
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void put(std::vector<uint8_t>& out, const Rect& r) {
  put(out, r.x);
  put(out, r.y);
  put(out, r.w);
  put(out, r.h);
}

// A cursor over the bytes from p to end. The fixed-size records are read without further checks,
// so read_count must first have shown that all of them are present.
struct reader_t {
  const uint8_t* p;
  const uint8_t* end;

  size_t left() const { return static_cast<size_t>(end - p); }
  bool word(int32_t& v) {
    // A short read moves nothing and leaves v unchanged.
    if (left() < 4) return false;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
    p += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
  int32_t take() {  // only after the length was checked
    int32_t v = 0;
    word(v);
    return v;
  }
  Rect rect() {
    Rect r;
    r.x = take();
    r.y = take();
    r.w = take();
    r.h = take();
    return r;
  }
};

// Deserialize discards this false through the comma operator and returns nullptr, which keeps each
// refusal to one statement.
bool refuse(const char* reason) {
  LogPrintf("CRogueMap::Deserialize: %s; the map is left as it was.", reason);
  return false;
}

bool rect_inside(const Rect& r, int32_t w, int32_t h) {
  // The sums are 64-bit because x + w from the bytes could overflow an int32. An empty rectangle
  // touching the far edge passes.
  return r.x >= 0 && r.y >= 0 && r.w >= 0 && r.h >= 0 && int64_t{r.x} + r.w <= w && int64_t{r.y} + r.h <= h;
}

// A count word followed by `count` records of `bytes` each, all present.
bool read_count(reader_t& in, size_t bytes, int32_t& count) {
  // The sign is tested before the cast, as a negative count would turn into a huge unsigned one.
  // Passing also bounds the vector the caller then allocates: 100 blocks need 6000 bytes left.
  return in.word(count) && count >= 0 && static_cast<uint64_t>(count) * bytes <= in.left();
}

}  // namespace

// Appends to out without clearing it. The order of the fields is the format, so any change here
// needs the same change in Deserialize and a new version number.
bool CRogueMap::Serialize(std::vector<uint8_t>& out) const {
  put(out, kVersion);
  put(out, cols);
  put(out, rows);
  put(out, static_cast<int32_t>(blocks.size()));
  for (const Block& b : blocks) {
    put(out, b.kind);
    put(out, b.room);
    put(out, b.mark);
    for (const int32_t s : b.side) put(out, s);
    for (const Point& d : b.door) {
      put(out, d.x);
      put(out, d.y);
    }
  }
  put(out, static_cast<int32_t>(rooms.size()));
  for (const Rect& r : rooms) put(out, r);
  put(out, width);
  put(out, height);
  put(out, static_cast<int32_t>(cells.size()));
  for (const cell_t& c : cells) {
    put(out, c.block);
    put(out, c.kind);
    put(out, c.room);
    // The one field written as a single byte, which makes a cell 25 bytes rather than a multiple
    // of 4.
    out.push_back(c.open);
    put(out, c.seen);
    put(out, 0);
    put(out, 0);
  }
  put(out, static_cast<int32_t>(room_cells.size()));
  for (const Rect& r : room_cells) put(out, r);
  return true;
}

// Returns the position just after the map's last byte, so the caller can read on from there; bytes
// that follow are not an error. Everything is parsed into locals, and the members change only once
// the last check has passed.
const uint8_t* CRogueMap::Deserialize(const uint8_t* begin, const uint8_t* end) {
  if (!begin || !end || end < begin) return refuse("no bytes"), nullptr;
  reader_t in{begin, end};
  int32_t version = 0, w = 0, h = 0, count = 0;
  if (!in.word(version)) return refuse("no version word"), nullptr;
  if (version != kVersion) return refuse("the version is not 1"), nullptr;
  if (!in.word(w) || !in.word(h)) return refuse("the block grid's size is cut off"), nullptr;
  if (w < 0 || h < 0 || w > kMaxBlocksPerSide || h > kMaxBlocksPerSide)
    return refuse("the block grid's size is out of range"), nullptr;
  // After this check the loop below can take its words without testing each one.
  if (!read_count(in, kBlockBytes, count)) return refuse("the blocks are cut off"), nullptr;
  if (count != w * h) return refuse("the block count is not columns x rows"), nullptr;
  std::vector<Block> new_blocks(static_cast<size_t>(count));
  for (Block& b : new_blocks) {
    b.kind = in.take();
    b.room = in.take();
    b.mark = in.take();
    for (int32_t& s : b.side) s = in.take();
    for (Point& d : b.door) {
      d.x = in.take();
      d.y = in.take();
    }
  }
  if (!read_count(in, kRectBytes, count)) return refuse("the rooms are cut off"), nullptr;
  std::vector<Rect> new_rooms(static_cast<size_t>(count));
  for (Rect& r : new_rooms) {
    r = in.rect();
    // These rectangles are in blocks, so they are held against the block grid; the later ones are
    // in cells and are held against the cell grid.
    if (!rect_inside(r, w, h)) return refuse("a room lies outside the block grid"), nullptr;
  }
  int32_t cw = 0, ch = 0;
  if (!in.word(cw) || !in.word(ch)) return refuse("the cell grid's size is cut off"), nullptr;
  // Each side on its own too: an empty grid of endless rows would have every
  // row-by-row walk of the map spin through them.
  if (cw < 0 || ch < 0 || cw > kMaxCells || ch > kMaxCells || int64_t{cw} * ch > kMaxCells)
    return refuse("the cell grid's size is out of range"), nullptr;
  if (!read_count(in, kCellBytes, count)) return refuse("the cells are cut off"), nullptr;
  if (count != cw * ch) return refuse("the cell count is not width x height"), nullptr;
  std::vector<cell_t> new_cells(static_cast<size_t>(count));
  for (cell_t& c : new_cells) {
    c.block = in.take();
    c.kind = in.take();
    c.room = in.take();
    // Read directly, since read_count has already covered the whole cell.
    c.open = *in.p++;
    c.seen = in.take();
    // Skips 25 - 17 = 8 bytes, the two reserved words, so the next cell starts in the right place.
    in.p += kCellBytes - kCellTakenBytes;  // the reserved words read as 0
  }
  if (!read_count(in, kRectBytes, count)) return refuse("the room rectangles are cut off"), nullptr;
  // Both lists are indexed by room number minus one, so they must have the same length.
  if (static_cast<size_t>(count) != new_rooms.size())
    return refuse("the room rectangles do not match the rooms"), nullptr;
  std::vector<Rect> new_room_cells(static_cast<size_t>(count));
  for (Rect& r : new_room_cells) {
    r = in.rect();
    if (!rect_inside(r, cw, ch)) return refuse("a room rectangle lies outside the cell grid"), nullptr;
  }
  // No refusal can follow from here on. The swaps hand the old contents to the locals, which free
  // them on return.
  cols = w;
  rows = h;
  blocks.swap(new_blocks);
  rooms.swap(new_rooms);
  width = cw;
  height = ch;
  cells.swap(new_cells);
  room_cells.swap(new_room_cells);
  return in.p;
}

}  // namespace ROGUE
