// Attachment points of a figure and the alternate placement a figure's body
// may hand its drawable for the glow layer.
#pragma once

#include "platform/d3dx9/d3dx9math.h"

namespace plovik::puppet {

// The world transform of one named attachment point. The vector results are
// the locater's own copies, valid until its next call.
class locater_t {
 public:
  virtual ~locater_t() = default;
  virtual D3DXMATRIX matrix() = 0;
  virtual const D3DXVECTOR3* position() = 0;
  virtual const D3DXVECTOR3* normal() = 0;
  virtual const D3DXVECTOR3* scale() = 0;
  virtual const D3DXQUATERNION* rotation() = 0;
  virtual const D3DXVECTOR3* translation() = 0;
  virtual bool decompose(D3DXVECTOR3& scale, D3DXQUATERNION& rotation, D3DXVECTOR3& translation) = 0;
};

// Where the glow layer draws a figure instead of its own placement.
class render_param_t {
 public:
  virtual ~render_param_t() = default;
  // False when there is no override; else its position and size.
  virtual bool override_placement(D3DXVECTOR3& position, float& width, float& height) const = 0;
};

}  // namespace plovik::puppet
