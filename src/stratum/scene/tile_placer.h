// Places floor models through the field map: a model file at a grid point
// (or a world point), its material extension read once per file for the
// whole load, the placed model appended to the work record's list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "field/xfile_extend.h"
#include "platform/d3dx9/d3dx9math.h"
#include "stratum/scene/field_work.h"

namespace plovik::stratum {

class tile_placer_t {
 public:
  tile_placer_t(field_work_t& work, uint32_t width, uint32_t height)
      : work_(work), width_(width), height_(height) {}

  // The tile's position for grid point (x, y), which may lie outside the
  // floor: x = (x − width/2) × 5, y = −0.05, z = (height/2 − 1 − y) × 5.
  D3DXVECTOR3 tile_position(int x, int y) const;
  // Loads `file` at the grid point; false when it does not load.
  bool place(const std::string& file, int x, int y) { return place_at(file, tile_position(x, y)); }
  bool place_at(const std::string& file, const D3DXVECTOR3& at);

 private:
  // The extension beside `file`, read on its first use; null when absent.
  const CXFileExtend* extension(const std::string& file);

  field_work_t& work_;
  uint32_t width_, height_;
  std::unordered_map<std::string, std::unique_ptr<CXFileExtend>> extensions_;
};

}  // namespace plovik::stratum
