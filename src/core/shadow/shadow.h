// Blob shadows: each kind of blob collects the textured triangles of every
// figure during a frame and draws them in one indexed call inside the 3-D
// layer's shadow pass, subtracting them from what is already drawn.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/graphic/file_texture.h"
#include "core/view/render_pass.h"
#include "platform/d3d9/d3d9.h"

namespace plovik::graphic {

struct l_vertex_t {
  float x, y, z;
  D3DCOLOR diffuse;
};

template <class Vertex>
struct textured_vertex_t : Vertex {
  float u, v;
};

static_assert(sizeof(textured_vertex_t<l_vertex_t>) == 24);

constexpr DWORD kShadowVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

}  // namespace plovik::graphic

namespace plovik::core {

namespace SHADOW {

template <class Vertices, class Indices>
struct indexed_vertices_t {
  Vertices vertices;
  Indices indices;
};

class shadow_t {
 public:
  // Draws and empties what was collected.
  virtual void flush(const render::pass_t& pass) = 0;
  virtual ~shadow_t() = default;
};

// The shadow pass: reverse-subtract blending without depth writes, each live
// shadow flushed in order, expired entries removed on the way; every state
// put back afterwards.
void draw_shadows(std::list<std::weak_ptr<shadow_t>>& shadows, const render::pass_t& pass);

}  // namespace SHADOW

namespace ROUND_SHADOW {

using vertex_t = graphic::textured_vertex_t<graphic::l_vertex_t>;

class shadow_t : public SHADOW::shadow_t,
                 public SHADOW::indexed_vertices_t<std::vector<vertex_t>, std::vector<uint16_t>> {
 public:
  explicit shadow_t(const plovik::basic_string_t<char>& texture_name);

  // Draws the batch once per drawing pass (the pass record's frame count
  // tells passes apart): a second flush in the same pass only discards.
  void flush(const render::pass_t& pass) override;

  int32_t flushes = -1;
  std::shared_ptr<graphic::file_texture_t> texture;
  int32_t last_pass = -1;
};

}  // namespace ROUND_SHADOW

}  // namespace plovik::core
