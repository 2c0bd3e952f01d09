// The spotlight: darkens the whole screen except a soft-edged hole (the
// picture "battle\hole") at one of five sizes, for as long as one of its
// targets lives. The hole sits at a fixed point of the screen; while the
// camera is held it follows the scope figure's offset from the camera goal.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/nodes.h"
#include "core/suicider.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/pre_shared.h"

namespace plovik::core {
class core_t;
}

namespace plovik::graphic {
class file_texture_t;
}

namespace plovik::Interface {

class implement_t;

class scope_t : public suicider::node_t,
                public draw::node_t,
                public advancer::node_t,
                public pre_shared::enable_pre_shared_from_this<scope_t> {
 public:
  static constexpr draw::priority_id kPriority = 0x7FFF8003;
  static constexpr const char* kPicture = "battle\\hole";
  // Fade gained or lost per second of game time.
  static constexpr double kFadeRate = 3.0;
  // Vertex alpha at full strength.
  static constexpr int32_t kDarkness = 96;
  static constexpr int32_t kLargestKey = 4;

  // A pre-transformed vertex: position, diffuse colour, one texture
  // coordinate pair (28 bytes).
  struct vertex_t {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
  };
  // Four columns (outer left, hole left, hole right, outer right) by four
  // rows (outer top, hole top, hole bottom, outer bottom), row by row.
  using grid_t = std::array<vertex_t, 16>;

  // Registered with the core's draw, advance and self-ending containers.
  // `key` picks the hole's size (limited to 0..4); `immediate` starts at
  // full strength instead of fading in.
  scope_t(const std::shared_ptr<scope_t>& self, core::core_t* core, implement_t* screen, int32_t key,
          bool immediate);
  ~scope_t() override;
  static std::shared_ptr<scope_t> make(core::core_t* core, implement_t* screen, int32_t key, bool immediate);

  void advance(const inputter::state_t& state) override;
  void draw(const draw::state_t& state) override;

  // The grid around the hole moved by `offset` back-buffer pixels.
  void place(grid_t& grid, const D3DXVECTOR2& offset) const;

  implement_t* screen;
  std::shared_ptr<graphic::file_texture_t> picture;
  grid_t vertices{};
  // The grid placed by the scope figure, while the hole follows it.
  std::unique_ptr<grid_t> offset_copy;
  float half_width = 0;
  float half_height = 0;
  float horizontal_factor = 0.5f;
  float vertical_factor = 0;
  double fade = 0;
  // The cockpit appends to these; the spotlight shows while one lives.
  std::vector<std::weak_ptr<void>> targets;
  int32_t key = 0;

 private:
  void draw_grid(grid_t& grid, uint32_t colour);
};

}  // namespace plovik::Interface
