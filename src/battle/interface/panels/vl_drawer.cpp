/*
 * Runs a valet's panel in two looks that share one base picture and one portrait slot, with
 * separate counters for HP and turns. Setters clamp and store values whichever look is active; the
 * build methods then create or drop widgets according to the current look. Widgets live in groups
 * that are created once, so a rebuild works inside a group and leaves the panel's own child list
 * alone. Each advance steps both counters, refreshes the affected widgets and finally runs the
 * slide, which may end the panel.
 */
#include "battle/interface/panels/vl_drawer.h"

#include <algorithm>
#include <cmath>

#include "battle/interface/panels/panel_widgets.h"
#include "battle/interface/panels/pc_drawer.h"
#include "data/bt_image.h"
#include "plib/saturate.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace plovik::Interface {

namespace {

// The negative x also marks a panel as not yet brought in, which is what the placement tests. The
// y is replaced by the slot's own before such a panel slides in.
const D3DXVECTOR2 kValetStart{-300.0f, -100.0f};
constexpr float kOffLeft = -300.0f;
constexpr int32_t kBarBack = 1232;
constexpr int32_t kBarFill = 1234;
constexpr int32_t kBarStartCap = 1231;
constexpr int32_t kBarEndCap = 1233;
const D3DXVECTOR2 kBarAt{68.0f, 13.0f};
// The turn maximum of a full-length bar.
constexpr double kFullBarTurns = 400.0;
constexpr char kOwnPortraitSuffix[] = "m";

// The width of an image-table picture; negative when the table has no such
// picture, 0 when its width cannot be known.
float picture_width(int32_t image) {
  if (!data::find_image_entry(image)) return -1.0f;
  widget::detail::image_quad_t quad;
  quad.set_source(image);
  const float width = quad.local.right - quad.local.left;
  return std::isfinite(width) && width > 0 ? width : 0.0f;
}

}  // namespace

vl_drawer_t::vl_drawer_t(const std::shared_ptr<vl_drawer_t>& self, core::core_t* core, int32_t portrait_id,
                         int32_t level, bool build_now, int32_t current_turn, int32_t maximum_turn,
                         double current_hp, double maximum_hp)
    : movable_widgets_drawer_t(self, core, kValetStart, true),
      base_hp_drawer_t(kValetBaseImages, kValetLayout),
      base_group(std::make_shared<draw::has_children_t>(1.0f, 0)),
      portrait_group(std::make_shared<draw::has_children_t>(1.0f, 0)),
      portrait_id(portrait_id),
      level_group(std::make_shared<draw::has_children_t>(1.0f, 0)),
      level(level),
      hp_group(std::make_shared<draw::has_children_t>(1.0f, 0)),
      back_width(picture_width(kBarBack)),
      fill_width(picture_width(kBarFill)) {
  // The bar group has to exist before the turns are set below, because setting them builds the
  // bar's pieces inside it. A width of 0 still counts as a present picture and gives a bar of
  // length 0.
  if (back_width >= 0 && fill_width >= 0) {
    turn_bar = std::make_shared<draw::has_children_t>(1.0f, 0);
    turn_bar->alpha = 0.0;
  }
  set_turns(current_turn, maximum_turn, true);
  set_hp(saturate_int32(current_hp), saturate_int32(maximum_hp), true);
  add(base_group);
  add(portrait_group);
  add(level_group);
  add(hp_group);
  if (turn_bar) add(turn_bar);
  if (!build_now) return;
  build_portrait();
  show_turn_bar();
  build_level(false);
  // The own-display look is on by default, so the level and HP builds make no widgets here and
  // this pointer is normally null.
  if (current_number) current_number->set_number(hp.shown());
  build_hp(false);
}

bool vl_drawer_t::set_hp(int32_t current, int32_t maximum, bool immediate) {
  const hp_pair_t shown = clamp_hp(current, maximum);
  // As the target is compared, a repeated value reports no change while the count is still
  // running.
  const bool changed = shown.current != hp.target || shown.maximum != shown_maximum;
  hp.set(shown.current, immediate);
  shown_maximum = shown.maximum;
  return changed;
}

bool vl_drawer_t::set_turns(int32_t current, int32_t maximum, bool immediate) {
  if (!turn_bar_enabled) return false;
  const int32_t top = std::max(maximum, 0);
  const int32_t value = std::clamp(current, 0, top);
  bool changed = false;
  // The immediate flag forces a rebuild even for an equal maximum, which the constructor relies
  // on: the stored maximum starts at 0, and a first maximum of 0 would otherwise build no bar.
  if (immediate || top != turn_maximum) {
    turn_maximum = top;
    turn_changed = true;
    changed = true;
    if (turn_bar) rebuild_bar();
  }
  if (immediate || value != turns.target) {
    // Immediate is not handed on to the counter, so the turns count toward the value even then.
    turns.set(value, false);
    changed = true;
  }
  return changed;
}

void vl_drawer_t::rebuild_bar() {
  // The narrower picture limits the bar, so neither the back nor the fill has to reach past its
  // own width. With a width of 200, a maximum of 100 gives 50 pixels, and 800 is held to 200.
  const double width = std::min(back_width, fill_width);
  bar_length_ = std::clamp(std::round(width * turn_maximum / kFullBarTurns), 0.0, width);
  const auto length = static_cast<float>(bar_length_);
  // The back cut to the bar's length: a gauge over the back's width.
  bar_back =
      turn_bar->add(std::make_shared<widget::image_gauge_t>(kBarBack, widget::kRight, kBarAt, 1.0f, 1.0));
  bar_back->set_range({0.0, back_width}).set_value(length);
  bar_start = turn_bar->add(make_picture(kBarStartCap, kBarAt, 1.0));
  bar_end = turn_bar->add(make_picture(kBarEndCap, {kBarAt.x + length, kBarAt.y}, 1.0));
  turn_gauge =
      turn_bar->add(std::make_shared<widget::image_gauge_t>(kBarFill, widget::kRight, kBarAt, 1.0f, 1.0));
  show_turns();
}

// With a fill 200 wide, a bar of 50 and a maximum of 100, the range becomes 0 to 400. A full count
// of 100 then covers a quarter of the picture, which is exactly the 50 pixels of the bar.
void vl_drawer_t::show_turns() {
  if (!turn_gauge) return;
  // A zero length would be a divisor in the range below, so the gauge is set to empty with a dummy
  // range of 1.
  if (!(bar_length_ > 0)) {
    turn_gauge->set_range({0.0, 1.0}).set_value(0.0);
    return;
  }
  // The fill picture spans its whole width; a range stretched by width /
  // length makes it stop where a fill cut to the bar's length would. A
  // counter still running down from above a new maximum shows a full bar.
  turn_gauge->set_range({0.0, turn_maximum * fill_width / bar_length_})
      .set_value(std::clamp(turns.shown(), 0, turn_maximum));
}

// With force, the widgets are rebuilt although the look stays the same, and no counter is zeroed.
bool vl_drawer_t::set_own_display(bool on, bool force) {
  if (on != own_display) {
    (on ? hp : turns).set(0, true);
    // Stored before the builds below, since each of them reads it to choose its look.
    own_display = on;
  } else if (!force) {
    return false;
  }
  build_portrait();
  build_level(true);
  build_hp(true);
  show_turn_bar();
  return true;
}

void vl_drawer_t::show_turn_bar() {
  if (turn_bar) turn_bar->alpha = own_display ? 1.0 : 0.0;
}

void vl_drawer_t::build_portrait() {
  const int32_t image = own_display ? images->own_display : images->normal;
  if (base)
    base->set_image(image).set_alpha(1.0);
  else
    base = base_group->add(make_picture(image, {0, 0}, 1.0));
  // The suffixed picture is optional: without it the own-display look uses the plain portrait.
  portrait = make_portrait(portrait_id, own_display ? kOwnPortraitSuffix : "");
  if (portrait) portrait_group->add(portrait);
}

void vl_drawer_t::build_level(bool rebuild) {
  if (own_display) {
    // Null means not built for this look; a later build in the normal look sees it and makes new
    // widgets.
    level_image.reset();
    level_number.reset();
    return;
  }
  const hp_layout_t& l = *layout;
  if (rebuild || !level_image || !level_number) {
    level_image = level_group->add(make_picture(l.level_image.normal, l.level_image_at, 1.0));
    level_number = level_group->add(make_number(l.level_font.normal, l.level_number_at, l.level_align, 1.0));
  }
  level_number->set_number(level);
}

void vl_drawer_t::build_hp(bool rebuild) {
  // The current number is null from here on, so advance tests it before writing. The HP counter
  // itself keeps running while hidden.
  if (own_display) {
    maximum_number.reset();
    current_number.reset();
    return;
  }
  const hp_layout_t& l = *layout;
  if (rebuild || !maximum_number || !current_number) {
    maximum_number = hp_group->add(make_number(l.maximum_font.normal, l.hp_at, l.maximum_align, loss_factor));
    current_number = hp_group->add(make_number(l.current_font.normal, l.hp_at, l.current_align, loss_factor));
  }
  // Written for new and reused widgets alike, so a change of the loss factor alone also passes
  // through here.
  maximum_number->set_number(shown_maximum).set_alpha(loss_factor);
  current_number->set_number(hp.shown()).set_alpha(loss_factor);
}

void vl_drawer_t::place(int32_t slot, bool immediate) {
  if (!shown || !attached()) return;
  const auto y = static_cast<float>(26 * static_cast<double>(slot) + 52);
  // Jumping to the slot's height first leaves only x to slide. The position holds a move's target,
  // so a panel already on its way in has x 0 and is not thrown back to the left.
  if (position.x < 0 && !immediate) move_to({kOffLeft, y}, true, false);
  move_to({0.0f, y}, immediate, false);
  // Forced, so every placement also rebuilds the widgets. Slot 1 ends at y 78 and slot 2 at 104.
  set_own_display(own_display, true);
}

void vl_drawer_t::advance(const inputter::state_t& state) {
  if (state.running) {
    if (hp.step(state.step) && current_number) current_number->set_number(hp.shown());
    // The flag covers a new maximum with an unmoved counter, where the gauge's range is out of
    // date although the step reports nothing. The step comes first, so it runs either way.
    if (turns.step(state.step) || turn_changed) {
      turn_changed = false;
      show_turns();
    }
  }
  // Last: a panel sliding out ends itself here.
  movable_widgets_drawer_t::advance(state);
}

}  // namespace plovik::Interface
