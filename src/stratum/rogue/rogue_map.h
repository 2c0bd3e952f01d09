// The layout of one floor: a coarse grid of blocks, the rooms placed on it and
// the fine grid of floor cells, plus the radar textures drawn from the cells.
// Generation draws every random choice from the program-wide 128-bit engine,
// so a seed and a parameter record always give the same map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "plib/noncopyable.h"
#include "stratum/grid/grid_types.h"
#include "stratum/rogue/rogue_types.h"

class D3DTexture;

namespace ROGUE {

// An object told about device loss and reset and destroyed with the map.
class device_object_t {
 public:
  virtual ~device_object_t() = default;
  virtual void OnLost() = 0;
  virtual void OnReset() = 0;
};

class CRogueMap : private plovik::noncopyable {
 public:
  using cell_t = plovik::stratum::cell_t;

  CRogueMap();
  ~CRogueMap();

  // --- generation ---
  // Fills the map from `param`; a non-null `seed` (16 bytes, four words)
  // first becomes the program-wide engine's state. False, with a log line
  // naming the failed step, leaves partial content for the caller to discard.
  bool CreateRogueMap(const RogueParam& param, const void* seed);
  bool SplitRect(int min_rooms, int max_rooms, int cols, int rows, int min_w, int min_h, int max_w, int max_h);
  bool SetPass();

  // Block queries of the steps.
  bool IsDeadEnd(const Block& block) const;
  bool IsRoomTip(int room) const;
  bool IsTip(size_t index) const;
  bool IsTipAt(int x, int y) const;
  int CountAreas();
  int CountOpenSides() const;
  int CountRoomSides(int room, int32_t value) const;
  int FirstOpenBlock(int room) const;
  void SetSides();
  int Distance(size_t from, size_t to);

  // --- cells, rooms and the saved form ---
  bool SetTip(int min_block_w, int min_block_h, int max_block_w, int max_block_h, int min_room_w, int min_room_h);
  // Writes `value` into every cell of the closed rectangle spanned by the two
  // corners (either order), clipped to the grid.
  void FillCells(int x0, int y0, int x1, int y1, const cell_t& value);
  // A one-room map over the given cells; false (map unchanged) when
  // width * height is not the number of cells.
  bool CreateFromCells(int width, int height, std::vector<cell_t> cells);
  // Bounding box of the cells whose `room` equals `value`; INT_MAX, INT_MAX,
  // -1, -1 and false when none.
  bool GetRoomBounds(int value, int* min_x, int* min_y, int* max_x, int* max_y) const;
  // Appends the door points of room number `room`; false when there are none
  // or the room number is not one of the map's.
  bool GetRoomDoors(int room, std::vector<plovik::horizontal_t<int>>& out) const;
  bool Serialize(std::vector<uint8_t>& out) const;
  // Reads the form Serialize writes from [begin, end). Returns the end of the
  // read bytes, or null (with a log line, the map unchanged) when the bytes
  // are not a whole, consistent map.
  const uint8_t* Deserialize(const uint8_t* begin, const uint8_t* end);
  void DumpLog() const;

  // --- radar ---
  bool CreateRadar(int cell_pixels, bool with_open_map);
  void DrawRadar(float size_per_cell, bool centred);
  // The top-left corner of the radar as last drawn: centred in the scene, or
  // in its bottom-right corner.
  void RadarCorner(float* x, float* y) const;
  void RedrawOpenMap();
  void MarkSeen(int x0, int y0, int x1, int y1);
  void RevealAll();
  void HideAll();
  void ForgetAll();
  void OnDeviceEvent(bool restored);

  // Radar state.
  D3DTexture* radar_texture = nullptr;  // "RadarMap"
  D3DTexture* open_texture = nullptr;   // "OpenMap"
  int32_t cell_size = 0;
  bool with_open_map = false;
  bool centred = false;
  float scale = 0, drawn_width = 0, drawn_height = 0;

  // Block layout.
  int32_t cols = 0, rows = 0;
  std::vector<Block> blocks;  // cols * rows, row by row
  std::vector<Rect> rooms;    // in blocks; room number i + 1

  // Cells.
  int32_t width = 0, height = 0;
  std::vector<cell_t> cells;    // width * height, row by row
  std::vector<Rect> room_cells;  // in cells, one per room

  std::unique_ptr<device_object_t> device_object;

 private:
  void ReleaseRadar();
  std::vector<uint16_t> paint_;  // the radar's pixels while a texture is painted
};

}  // namespace ROGUE
