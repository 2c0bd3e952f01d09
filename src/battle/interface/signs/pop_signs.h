// The short-lived signs that pop up over a cell of the floor: the kotodama
// sign, which rises, grows and fades over 2.5 s, and the exclamation mark,
// which stretches up, bounces and fades within a second. Each ends itself.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/battle_screen.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::core {
class core_t;
}

namespace plovik::widget {
class image_box_t;
}

namespace plovik::Interface {

// The kotodama sign's look at `t` seconds of its `duration`: its offset
// above the projected point, its scale on both axes and its alpha.
struct kotodama_look_t {
  double rise = 0;
  double scale = 0;
  double alpha = 0;
};
kotodama_look_t kotodama_look(double t, double duration);

// The exclamation mark's alpha and its vertical stretch (1 full height).
double exclamation_alpha(double t);
float exclamation_stretch(double t);

class pop_kotodama_t : public advancer::node_t, public suicider::node_t {
 public:
  static constexpr draw::priority_id kPriority = 0x7fff8005;
  static constexpr double kDuration = 2.5;
  // The sign with an id shows 1015 plus bits 20 to 23 of it; without one,
  // 1014.
  static constexpr int32_t kPlainImage = 1014;
  static constexpr int32_t kFirstImage = 1015;
  static constexpr int32_t image_of(uint32_t id) {
    return kFirstImage + static_cast<int32_t>((id >> 20) & 15);
  }

  pop_kotodama_t(core::core_t* core, int32_t image, const D3DXVECTOR3& point);
  // Made on the core, which owns it, and placed for its first frame.
  static std::shared_ptr<pop_kotodama_t> spawn(core::core_t* core, int32_t image, const D3DXVECTOR3& point);

  void advance(const inputter::state_t& state) override;
  void update();

  D3DXVECTOR3 point;
  double elapsed = 0;
  double duration = kDuration;
  std::shared_ptr<widget::image_box_t> image;
};

class pop_exclamation_t : public suicider::node_t, public advancer::node_t {
 public:
  static constexpr draw::priority_id kPriority = 0x7fff8004;
  static constexpr int32_t kImage = 1011;
  static constexpr const char* kSound = "sc701";
  static constexpr double kDuration = 1.0;
  static constexpr float kBaseScale = 0.25f;
  static constexpr float kLift = 100.0f;  // logical pixels above the cell

  pop_exclamation_t(core::core_t* core, cell_t cell);
  static std::shared_ptr<pop_exclamation_t> spawn(core::core_t* core, cell_t cell);

  void advance(const inputter::state_t& state) override;
  // Follows the cell on screen as the camera moves.
  void update();

  std::shared_ptr<widget::image_box_t> image;
  float base_scale = kBaseScale;
  cell_t cell;
  double elapsed = 0;
};

}  // namespace plovik::Interface
