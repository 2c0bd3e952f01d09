#include "battle/interface/caption/caption_drawer.h"

#include <string_view>
#include <utility>

#include "core/core.h"
#include "core/graphic/draw_values.h"
#include "widget/edge_pattern.h"
#include "widget/font_text.h"
#include "widget/gradation_box.h"

namespace plovik::Interface {

// Named, not anonymous: the library compiles in batches of files.
namespace caption_parts {

// Where the band's middle sits on the logical screen.
constexpr float kPanelX = 640.0f;
constexpr float kPanelY = 50.0f;

// Two halves meeting at the panel origin, each solid towards the middle and
// fading out over its outer 175 pixels.
constexpr uint32_t kBandSolid = 0xC8001040u;
constexpr uint32_t kBandEdge = 0x00001040u;
constexpr float kBandFade = 175.0f;
constexpr widget::rect_t kLeftBand{-250.0f, 0.0f, 0.0f, 37.0f};
constexpr widget::rect_t kRightBand{0.0f, 0.0f, 250.0f, 37.0f};

constexpr int32_t kTextSize = 25;
constexpr float kTextX = 0.0f;
constexpr float kTextY = 29.6f;
constexpr uint32_t kTextColour = 0xFFFFFFFFu;
constexpr uint32_t kOutlineColour = 0xFF000000u;

bool live(const caption_drawer_t::entry_t& entry) { return !entry.keeper.expired(); }

std::shared_ptr<widget::gradation_box_t> make_band(draw::has_children_t& group, const widget::rect_t& rect,
                                                   widget::directional_t edge) {
  return group.add(
      std::make_shared<widget::gradation_box_t>(rect, edge, kBandSolid, kBandEdge, 1.0, kBandFade));
}

}  // namespace caption_parts

caption_drawer_t::caption_drawer_t(const std::shared_ptr<caption_drawer_t>& self, core::core_t* core)
    : widgets_drawer_t(self, core, kPriority) {
  set_origin(caption_parts::kPanelX, caption_parts::kPanelY);
  content = std::make_shared<draw::has_children_t>(1.0f, 0);
  content->alpha = 0.0;
  children.add(content);
  if (core && core->advancers) core->advancers->add(self);
}

caption_drawer_t::~caption_drawer_t() = default;

std::shared_ptr<caption_drawer_t> caption_drawer_t::make(core::core_t* core) {
  return pre_shared::make_pre_shared<caption_drawer_t>(core);
}

void caption_drawer_t::show(const entry_t& entry) {
  if (!left_band) left_band = caption_parts::make_band(*content, caption_parts::kLeftBand, widget::kLeft);
  if (!right_band) right_band = caption_parts::make_band(*content, caption_parts::kRightBand, widget::kRight);
  if (!text) {
    text = content->add(std::make_shared<widget::font_text_t>(
        caption_parts::kTextSize, D3DXVECTOR2(caption_parts::kTextX, caption_parts::kTextY),
        caption_parts::kTextColour, 1.0));
    text->set_align({0, 1});
    text->set_edge(widget::kEdgeOutline, caption_parts::kOutlineColour);
  }
  // Shown again every frame while it stays on top: only a new text is
  // formatted.
  if (std::string_view(text->text.c_str()) != entry.text) text->set_text("%s", entry.text.c_str());
  last_immediate = entry.immediate;
}

void caption_drawer_t::drop_widgets() {
  left_band.reset();
  right_band.reset();
  text.reset();
}

void caption_drawer_t::push(const std::string& caption, const std::shared_ptr<void>& keeper, bool immediate) {
  if (caption.empty()) return;
  entries.push_back({immediate, keeper, caption});
  // A fade-out in progress turns back into a fade-in from where it is.
  if (state == kIdle || state == kFadingOut) state = kFadingIn;
  show(entries.back());
  if (immediate) content->alpha = 1.0;
}

void caption_drawer_t::advance(const inputter::state_t& frame) {
  if (!frame.running) return;
  const double dt = frame.step;
  if (state == kFadingIn) {
    content->alpha += kFadeRate * dt;
    if (content->alpha < 1.0) return;
    content->alpha = 1.0;
    state = kShown;
  }
  if (state == kShown) {
    // Older entries whose keepers ended stay below until the ones above go.
    while (!entries.empty() && !caption_parts::live(entries.back())) entries.pop_back();
    if (!entries.empty()) {
      show(entries.back());
      return;
    }
    state = kFadingOut;
    if (last_immediate) content->alpha = 0.0;
  }
  if (state == kFadingOut) {
    content->alpha -= kFadeRate * dt;
    if (content->alpha > 0.0) return;
    content->alpha = 0.0;
    state = kIdle;
    drop_widgets();
  }
}

}  // namespace plovik::Interface
