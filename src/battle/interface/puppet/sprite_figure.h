// The stand-alone sprite figure of a unit kind, for screens outside the
// battle field (the camp's valet and party figures): drawn by its core at a
// fixed place of the screen in its standing motion, a floating kind bobbing
// up and down.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/battle_screen.h"
#include "core/nodes.h"

class ISprite;
struct D3DXVECTOR2;

namespace plovik::Interface {

class sprite_figure_t : public draw::node_t, public advancer::node_t, public puppet_t {
 public:
  // Above the screen's panels and signs.
  static constexpr draw::priority_id kPriority = 2147450895;  // 0x7FFF800F

  // `x`, `y`: the sprite's place in back-buffer pixels; `scene_scale`: the
  // logical-to-back-buffer scale the bob's height follows.
  sprite_figure_t(std::unique_ptr<ISprite> sprite, float x, float y, double scene_scale);
  ~sprite_figure_t() override;

  void set_opacity(double opacity) override;
  void draw() override;
  void draw(const draw::state_t& state) override;
  // The bob, when the figure floats.
  void advance(const inputter::state_t& state) override;

  const ISprite& sprite() const { return *sprite_; }

 private:
  std::unique_ptr<ISprite> sprite_;
  float base_x_;
  float base_y_;
  double scene_scale_;
  double phase_ = 0.0;
};

// The figure of `race` on `core` (interface_t::load_puppet): empty without a
// core, for a race without a "btActor" record, one of another kind than a
// sprite ('S'), or whose sprite file cannot be loaded.
std::shared_ptr<puppet_t> load_sprite_figure(core::core_t* core, int32_t race, const D3DXVECTOR2& position,
                                             double scale, double opacity);

}  // namespace plovik::Interface
