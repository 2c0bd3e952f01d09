// A rectangle drawn with the toolkit's standard window frame look.
#pragma once

#include <memory>

#include "core/nodes.h"
#include "menu2/frame_appearance.h"
#include "widget/draw_helpers.h"
#include "widget/properties.h"

namespace plovik::widget {

// Holds the toolkit look together with the screen placement it is drawn at, which predraw
// refreshes when the transform or the rectangle changes.
class frame_box_t final : public draw::node_t,
                          public writable_rect_t<frame_box_t>,
                          public writable_alpha_t<frame_box_t> {
 public:
  frame_box_t(double alpha, const rect_t& rect);

  void predraw(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;

  std::shared_ptr<menu2::CStandardFrameAppearance> look;
  screen_box_t screen;

 private:
  // The geometry revision last placed; it starts one behind so the first predraw does the work.
  uint32_t built_geometry_;
};

}  // namespace plovik::widget
