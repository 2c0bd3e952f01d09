/*
 * Keeps the player's HP, level and portrait as widgets that start fully transparent and are
 * revealed by the build methods. New HP values pass through a clamp into an eased counter; each
 * advance steps that counter and rewrites the current number, while the maximum is written
 * directly by a redraw. The loss factor serves as the opacity of both HP numbers.
 */
#include "battle/interface/panels/pc_drawer.h"

#include <algorithm>

#include "battle/interface/panels/panel_widgets.h"
#include "plib/saturate.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace plovik::Interface {

namespace {
const D3DXVECTOR2 kPlayerAt{0.0f, 10.0f};
}  // namespace

hp_pair_t clamp_hp(int32_t current, int32_t maximum) {
  // A floor of 1 also keeps the clamp's bounds in order: a pair of 50 and 0 comes out as 1 of 1.
  const int32_t top = maximum > 0 ? maximum : 1;
  return {std::clamp(current, 0, top), top};
}

pc_drawer_t::pc_drawer_t(const std::shared_ptr<pc_drawer_t>& self, core::core_t* core, int32_t portrait_id,
                         int32_t level, double current, double maximum, bool build_now)
    : movable_widgets_drawer_t(self, core, kPlayerAt, false),
      base_hp_drawer_t(kPlayerBaseImages, kPlayerLayout),
      portrait_id(portrait_id),
      level(level) {
  const hp_layout_t& l = *layout;
  base = add(make_picture(images->normal, {0, 0}, 0.0));
  portrait_group = add(std::make_shared<draw::has_children_t>(1.0f, 0));
  level_image = add(make_picture(l.level_image.normal, l.level_image_at, 0.0));
  level_number = add(make_number(l.level_font.normal, l.level_number_at, l.level_align, 0.0));
  maximum_number = add(make_number(l.maximum_font.normal, l.hp_at, l.maximum_align, 0.0));
  current_number = add(make_number(l.current_font.normal, l.hp_at, l.current_align, 0.0));
  // Set before the early return, so a panel built later already has its values.
  set_hp(saturate_int32(current), saturate_int32(maximum), true);
  if (!build_now) return;
  build_portrait();
  build_level();
  current_number->set_number(hp.shown());
  redraw_hp();
}

bool pc_drawer_t::set_hp(int32_t current, int32_t maximum, bool immediate) {
  const hp_pair_t shown = clamp_hp(current, maximum);
  // Compared with the counter's target, not the number on screen, so repeating a value during a
  // count reports no change. The initial maximum of -1 can't come out of the clamp, so the first
  // call reports a change.
  const bool changed = shown.current != hp.target || shown.maximum != shown_maximum;
  hp.set(shown.current, immediate);
  shown_maximum = shown.maximum;
  return changed;
}

void pc_drawer_t::build_portrait() {
  base->set_alpha(1.0);
  portrait = make_portrait(portrait_id);
  if (portrait) portrait_group->add(portrait);
}

void pc_drawer_t::build_level() {
  level_image->set_alpha(1.0);
  level_number->set_number(level).set_alpha(1.0);
}

void pc_drawer_t::redraw_hp() {
  current_number->set_alpha(loss_factor);
  maximum_number->set_number(shown_maximum).set_alpha(loss_factor);
}

void pc_drawer_t::advance(const inputter::state_t& state) {
  if (state.running && hp.step(state.step)) current_number->set_number(hp.shown());
  movable_widgets_drawer_t::advance(state);
}

}  // namespace plovik::Interface
