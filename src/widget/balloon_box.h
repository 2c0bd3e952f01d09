// A rectangle drawn as a speech-balloon frame without a tail, optionally
// blurring what lies behind it.
#pragma once

#include <memory>

#include "app/frame/process.h"
#include "core/balloon/balloon.h"
#include "core/nodes.h"
#include "platform/base/win_rect.h"
#include "widget/draw_helpers.h"
#include "widget/properties.h"

namespace plovik::widget {

class balloon_box_t final : public draw::node_t,
                            public writable_rect_t<balloon_box_t>,
                            public writable_alpha_t<balloon_box_t> {
 public:
  // Centred on its anchor with no tail row, not kept inside the screen,
  // hidden from CBalloon::DrawAll.
  static constexpr uint32_t kBalloonFlags = 0x4010004;
  static constexpr uint32_t kHiddenFlag = 4;

  explicit balloon_box_t(const rect_t& rect);

  void predraw(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;

  balloon_box_t& set_blur(bool on);

  std::unique_ptr<CBalloon> balloon;
  bool blur = false;
  RECT blur_rect{};
  std::shared_ptr<CVirtual> blur_holder;
  screen_box_t screen;

 private:
  uint32_t built_geometry_;
};

}  // namespace plovik::widget
