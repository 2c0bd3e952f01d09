// The blob shadow under one figure: a textured quad on the ground that follows
// the figure or its attachment points, appended once a frame to the batch of
// the drawer every figure's shadow shares.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/shadow/shadow.h"
#include "platform/d3dx9/d3dx9math.h"
#include "puppet/holder/locater.h"

namespace plovik::core {
class core_t;
}

namespace plovik::puppet {

class figure_shadow_t {
 public:
  using locaters_t = std::vector<std::unique_ptr<locater_t>>;
  // A 3-D layer's list of blob-shadow drawers.
  using drawer_list_t = std::list<std::weak_ptr<core::SHADOW::shadow_t>>;

  // `locaters` may be empty: the shadow then follows the figure's position.
  figure_shadow_t(core::core_t& core, locaters_t locaters, float size_factor, const D3DXVECTOR3& offset,
                  float darkness);
  // The same for a layer's drawer list given directly (null: none).
  figure_shadow_t(drawer_list_t* drawers, locaters_t locaters, float size_factor, const D3DXVECTOR3& offset,
                  float darkness);
  ~figure_shadow_t();

  // The figure's alpha of this frame.
  void set_alpha(int32_t alpha);
  // Rebuilds the quad when the figure moved or changed width and appends it
  // to the drawer's batch once per drawer frame.
  void update(const D3DXVECTOR3& position, float width);

  std::shared_ptr<core::ROUND_SHADOW::shadow_t> drawer;
  std::unique_ptr<locaters_t> locaters;
  float darkness = 0;
  int32_t alpha = 0;
  float alpha_factor = 1.0f;
  uint32_t colour = 0;
  int32_t passes = 1;
  D3DXVECTOR3 last_position = {0, 0, 0};
  D3DXVECTOR3 offset = {0, 0, 0};
  bool has_offset = false;
  float last_width = 0;
  float size_factor = 0;
  D3DXMATRIX transform;
  int32_t frame_stamp = 1;
  core::ROUND_SHADOW::vertex_t vertices[4];
  D3DXVECTOR3 position = {0, 0, 0};
  float width = 0;

 private:
  // Where the quad stands before the offset: the figure or its points.
  D3DXVECTOR3 ground();
  void rebuild();
  void append();

  std::vector<D3DXVECTOR3> points_;  // the locaters' positions, reused every frame
};

}  // namespace plovik::puppet
