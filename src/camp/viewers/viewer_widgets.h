// The small operations the camp viewers (and the battle screen) use to make
// widgets and change their properties. A change marks the widget changed
// through its revision counter; nothing here draws.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3dx9/d3dx9math.h"
#include "plib/basic_string.h"
#include "widget/properties.h"

namespace plovik::draw {
class has_children_t;
}

namespace plovik::widget {
class balloon_box_t;
class frame_box_t;
class font_text_t;
class image_gauge_t;
}  // namespace plovik::widget

namespace plovik::camp {

// Height and colour of the white texts of the status panels.
constexpr int32_t kStatusTextHeight = 20;
constexpr uint32_t kStatusTextColour = 0xFFFFFFFFu;

// Stores the text (sharing it) when it differs byte-wise from the current one.
void set_text(widget::font_text_t& text, const string_t& value);
void set_alpha(widget::balloon_box_t& box, double alpha);
void clear_gauge_flag(widget::image_gauge_t& gauge);

std::shared_ptr<widget::balloon_box_t> make_balloon_box(const widget::rect_t& rect);
std::shared_ptr<widget::frame_box_t> make_frame_box(const widget::rect_t& rect);
// White, fully opaque.
std::shared_ptr<widget::font_text_t> make_status_text(int32_t height, const D3DXVECTOR2& position);
std::shared_ptr<widget::image_gauge_t> make_image_gauge(int32_t record, int32_t direction,
                                                        const D3DXVECTOR2& position);

// The same, added to the group.
std::shared_ptr<widget::balloon_box_t> add_balloon_box(draw::has_children_t& group,
                                                       const widget::rect_t& rect);
std::shared_ptr<widget::frame_box_t> add_frame_box(draw::has_children_t& group, const widget::rect_t& rect);
std::shared_ptr<widget::font_text_t> add_status_text(draw::has_children_t& group,
                                                     const D3DXVECTOR2& position);

}  // namespace plovik::camp
