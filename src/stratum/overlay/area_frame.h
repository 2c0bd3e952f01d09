// The area frame: three quads textured with the frame picture around a grid
// rectangle: a dark shadow and a bright frame drawn into the scene by `lo_t`
// (opaque texels first with depth writes, then the soft ones without), and a
// faint frame over everything by `hi_t`.
#pragma once

#include <cstdint>
#include <memory>

#include "core/containers.h"
#include "core/graphic/file_texture.h"
#include "stratum/grid/implement.h"

namespace plovik::stratum {

class implement_t::grid_enclosed_t {
 public:
  struct vertex_t {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
  };
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  static constexpr draw::priority_id kLoPriority = INT_MIN + 13;
  static constexpr draw::priority_id kHiPriority = 14;
  static constexpr DWORD kAlphaReference = 96;

  class lo_t : public draw::node_t {
   public:
    explicit lo_t(grid_enclosed_t& owner);
    void draw(const draw::state_t& state) override;
    grid_enclosed_t* owner;
  };
  class hi_t : public draw::node_t {
   public:
    explicit hi_t(grid_enclosed_t& owner);
    void draw(const draw::state_t& state) override;
    grid_enclosed_t* owner;
  };

  grid_enclosed_t(const std::shared_ptr<grid_enclosed_t>& self, draw::container_t& draws,
                  const grid_rect_t& area);
  grid_enclosed_t(const grid_enclosed_t&) = delete;
  grid_enclosed_t& operator=(const grid_enclosed_t&) = delete;

  // The picture, loaded at the first draw; false (said once) when missing.
  bool ready_texture();

  std::shared_ptr<graphic::file_texture_t> texture;
  vertex_t vertices[12];  // quads 1, 2 and 3, four corners each
  lo_t lo;
  hi_t hi;

 private:
  bool texture_reported_ = false;
};

}  // namespace plovik::stratum
