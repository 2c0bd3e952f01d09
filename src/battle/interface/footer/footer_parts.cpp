/*
 * Makes the footer's widgets on demand and keeps the switch that says when texts are wanted. The
 * first build() with a nonzero kind creates the widgets, adds them to the group and returns true;
 * later calls only refresh them, and kind 0 drops them. The gauge's advance() rolls its counter
 * and sets dirty once there is a new integer for build() to pass on.
 */
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/app_globals.h"
#include "battle/interface/footer/footer.h"
#include "core/core.h"
#include "core/input/input.h"
#include "plib/saturate.h"
#include "widget/edge_pattern.h"
#include "widget/font_text.h"
#include "widget/image_box.h"

namespace plovik::Interface {

namespace {

// Children sort by their draw keys: pictures, then gauges, then texts.
constexpr draw::priority_id kPictureOrder = 0;
constexpr draw::priority_id kGaugeOrder = 1;
constexpr draw::priority_id kTextOrder = 2;

constexpr int32_t kSmallHeight = 12;
constexpr int32_t kPlainHeight = 15;
constexpr float kSmallDrop = 3.0f * 125.0f / 100.0f;
// The counter rolls by |difference|^0.75 x 15 a second, never past the
// target.
constexpr double kRollExponent = 0.75;
// A gap of 16 rolls at 16^0.75 x 15 = 120 a second, so a step of 1/60 second covers 2.
constexpr double kRollRate = 15.0;

}  // namespace

// ---------------------------------------------------------------- text

bool footer_t::text_t::build(has_children_t& group, int32_t kind) {
  if (kind == 0 || !text) {
    clear();
    return false;
  }
  bool added = false;
  if (!widget) {
    // Size and offset are read only here, so a change of `small` shows after a clear(); text and
    // colour are refreshed on each build.
    const D3DXVECTOR2 at(0.0f, small ? kSmallDrop : 0.0f);
    widget = std::make_shared<widget::font_text_t>(small ? kSmallHeight : kPlainHeight, at, colour, 1.0);
    widget->set_align({0, 0});
    widget->set_edge(widget::kEdgeOutline, 0xFF000000u);
    widget->priority = kTextOrder;
    group.add(widget);
    added = true;
  }
  // Passed through "%s" so that a percent sign in the text is not read as a format.
  widget->set_text("%s", text->c_str());
  widget->set_color(colour);
  return added;
}

// ---------------------------------------------------------------- gauge

void footer_t::hp_t::counter_t::set(double percent) {
  target = percent;
  if (!started) {
    started = true;
    shown = percent;
    moving = false;
    return;
  }
  moving = shown != target;
}

bool footer_t::hp_t::counter_t::step(double seconds) {
  if (!moving) return false;
  const int32_t before = shown_integer();
  const double difference = target - shown;
  const double distance = std::fabs(difference);
  // The last stretch below 1 snaps, which makes shown equal target exactly and ends the roll.
  if (distance < 1.0) {
    shown = target;
    moving = false;
  } else {
    const double move = std::min(distance, std::pow(distance, kRollExponent) * seconds * kRollRate);
    shown += difference < 0 ? -move : move;
  }
  return shown_integer() != before;
}

int32_t footer_t::hp_t::counter_t::shown_integer() const { return saturate_int32(shown); }

footer_t::hp_t::hp_t(int32_t percent, bool highlight) : highlight(highlight) { counter.set(percent); }

void footer_t::hp_t::clear() {
  frame.reset();
  gauge.reset();
}

bool footer_t::hp_t::build(has_children_t& group, int32_t kind) {
  if (kind == 0) {
    clear();
    return false;
  }
  bool added = false;
  if (!frame) {
    // The pictures are chosen once; another kind or highlight needs a clear() first. Frame and
    // gauge are made and dropped together, so testing the frame covers both.
    const footer_kind::gauge_images_t images = footer_kind::gauge_images(kind, highlight);
    const D3DXVECTOR2 origin(0.0f, 0.0f);
    frame = std::make_shared<widget::image_box_t>(images.frame, origin, 1.0, 1.0f);
    frame->priority = kPictureOrder;
    gauge = std::make_shared<widget::image_gauge_t>(images.gauge, widget::kRight, origin, 1.0f, 1.0);
    gauge->set_range({0.0, 100.0});
    gauge->priority = kGaugeOrder;
    group.add(frame);
    group.add(gauge);
    added = true;
  }
  gauge->set_value(counter.shown_integer());
  return added;
}

void footer_t::hp_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  if (counter.step(state.step)) dirty = true;
}

// ---------------------------------------------------------------- input

void footer_t::input_t::input(inputter::state_t& /*state*/) {
  busy = *main_setting::BtlTextVisible.value != 0 || input::skip_pressed() || show_holds().any_live();
}

std::shared_ptr<footer_t::input_t> footer_t::input_t::of_core(core::core_t* core) {
  static std::weak_ptr<input_t> last;
  std::shared_ptr<input_t> live = last.lock();
  if (live && live->core == core) return live;
  live = std::make_shared<input_t>(core);
  // Without a core or its input list the switch is still returned, but nothing here registers it.
  if (core && core->inputters) core->inputters->add(live);
  last = live;
  return live;
}

}  // namespace plovik::Interface
