/*
 * Small helpers through which camp viewers create and change widgets without dealing with the
 * constructors' fixed arguments. The make functions return a widget that belongs to no group yet,
 * so the caller has to attach it; the add functions build on them and hand the new widget to the
 * given group.
 */
#include "camp/viewers/viewer_widgets.h"

#include "core/general/has_children.h"
#include "widget/balloon_box.h"
#include "widget/font_text.h"
#include "widget/frame_box.h"
#include "widget/image_box.h"

namespace plovik::camp {

// The revision goes up together with the text and stays put when the text is equal, so setting the
// same value every frame does not count as a change.
void set_text(widget::font_text_t& text, const string_t& value) {
  if (text.text == value) return;
  text.text = value;
  ++text.content_revision;
}

void set_alpha(widget::balloon_box_t& box, double alpha) { box.set_alpha(alpha); }

// The gauge's flag byte is its rounding switch.
void clear_gauge_flag(widget::image_gauge_t& gauge) { gauge.set_round(false); }

std::shared_ptr<widget::balloon_box_t> make_balloon_box(const widget::rect_t& rect) {
  return std::make_shared<widget::balloon_box_t>(rect);
}

std::shared_ptr<widget::frame_box_t> make_frame_box(const widget::rect_t& rect) {
  return std::make_shared<widget::frame_box_t>(1.0, rect);
}

std::shared_ptr<widget::font_text_t> make_status_text(int32_t height, const D3DXVECTOR2& position) {
  return std::make_shared<widget::font_text_t>(height, position, kStatusTextColour, 1.0);
}

// The direction is cast without a check, so callers must pass a value of widget::directional_t.
std::shared_ptr<widget::image_gauge_t> make_image_gauge(int32_t record, int32_t direction,
                                                        const D3DXVECTOR2& position) {
  return std::make_shared<widget::image_gauge_t>(record, static_cast<widget::directional_t>(direction),
                                                 position, 1.0f, 1.0);
}

std::shared_ptr<widget::balloon_box_t> add_balloon_box(draw::has_children_t& group,
                                                       const widget::rect_t& rect) {
  return group.add(make_balloon_box(rect));
}

std::shared_ptr<widget::frame_box_t> add_frame_box(draw::has_children_t& group, const widget::rect_t& rect) {
  return group.add(make_frame_box(rect));
}

// Uses the fixed status height; for another height, make the text with make_status_text and add it
// to the group.
std::shared_ptr<widget::font_text_t> add_status_text(draw::has_children_t& group,
                                                     const D3DXVECTOR2& position) {
  return group.add(make_status_text(kStatusTextHeight, position));
}

}  // namespace plovik::camp
