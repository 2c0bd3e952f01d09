// The loss-factor hook of the HP-type panels and the static layout records
// of the player's and the valets' level and HP widgets.
#pragma once

#include <cstdint>

#include "platform/d3dx9/d3dx9math.h"
#include "widget/properties.h"

namespace plovik::Interface {

// Through it the loss sign dims the numbers of every HP-type panel.
class has_update_loss_t {
 public:
  virtual ~has_update_loss_t() = default;
  virtual void update_loss() = 0;

  double loss_factor = 1.0;
};

// A normal value and the one the own-display look would take. That look
// removes the level and HP widgets, so only the normal values are drawn.
struct look_pair_t {
  int32_t normal;
  int32_t alternate;
};

struct hp_layout_t {
  look_pair_t level_font;
  look_pair_t level_image;
  D3DXVECTOR2 level_number_at;
  D3DXVECTOR2 level_image_at;
  widget::align_t level_align;
  look_pair_t current_font;
  look_pair_t maximum_font;
  D3DXVECTOR2 hp_at;
  // The current HP ends at the position, the maximum starts there.
  widget::align_t current_align;
  widget::align_t maximum_align;
};

// The panel's base picture in the normal and the own-display look.
struct base_images_t {
  int32_t normal;
  int32_t own_display;
};

extern const hp_layout_t kPlayerLayout;
extern const base_images_t kPlayerBaseImages;
extern const hp_layout_t kValetLayout;
extern const base_images_t kValetBaseImages;

class base_hp_drawer_t : public has_update_loss_t {
 public:
  base_hp_drawer_t(const base_images_t& images, const hp_layout_t& layout)
      : images(&images), layout(&layout) {}

  const base_images_t* images;
  const hp_layout_t* layout;
};

}  // namespace plovik::Interface
