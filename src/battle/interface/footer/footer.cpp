/*
 * Keeps a figure's footer: a gauge, a text or both, drawn near the projected position of the
 * figure. The setters store values and mark a drawer dirty where its widgets must change; building
 * waits for draw, where each visibility check first compares the input and the marker mask with
 * what it last saw. Draw then places the group and draws its children. Hide holds sit in one list
 * shared by all footers: they take away the gauges of hideable kinds until a draw finds no live
 * hold.
 */
#include "battle/interface/footer/footer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/footer/screen_point.h"
#include "battle/interface/screen/implement.h"
#include "core/core.h"
#include "plib/saturate.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

namespace footer_kind {

gauge_images_t gauge_images(int32_t kind, bool highlight) {
  gauge_images_t images{1211, 1221};
  if (kind == 8)
    images = {1212, 1222};
  else if (kind >= 9 && kind <= 11)
    images = {1213, 1223};
  else if (kind == 12)
    images = {1210, 1220};
  else if (kind == 13)
    images = {1209, 1219};
  // The highlighted pictures lie five numbers further on: kind 8 goes from 1212 and 1222 to 1217
  // and 1227.
  if (highlight) {
    images.frame += 5;
    images.gauge += 5;
  }
  return images;
}

}  // namespace footer_kind

// Only expired entries at the end are removed, which is enough for the answer: a live last entry
// already means yes, and expired ones before it wait until they reach the end.
bool hold_list_t::any_live() {
  while (!entries_.empty() && entries_.back().expired()) entries_.pop_back();
  return !entries_.empty();
}

hold_list_t& show_holds() {
  static hold_list_t list;
  return list;
}

hold_list_t& hide_holds() {
  static hold_list_t list;
  return list;
}

void hold_footer_shown(std::weak_ptr<void> node) { show_holds().add(std::move(node)); }

void hold_footer_hidden(implement_t& screen, std::weak_ptr<void> node) {
  hide_holds().add(std::move(node));
  for (const auto& [unit, figure] : screen.actors)
    if (figure && figure->footer && footer_kind::hideable(figure->footer->kind)) figure->footer->hide();
}

// ---------------------------------------------------------------- visibility

bool footer_t::visibility_t::update(footer_t& footer, drawer_t* drawer) {
  // A steady gauge has no input, so its `shown` keeps the true set in the constructor; elsewhere a
  // change of the input's busy state asks for a rebuild.
  if (input && shown != input->busy) {
    shown = input->busy;
    if (drawer) drawer->dirty = true;
  }
  if (footer.mask_bound) {
    const bool bit = footer.marker_mask && (*footer.marker_mask & footer_kind::kMaskBoundBit) != 0;
    if (bit != last_mask_bit) {
      last_mask_bit = bit;
      if (drawer) drawer->dirty = true;
    }
  }
  if (!drawer) return false;
  if (drawer->dirty) {
    drawer->dirty = false;
    const bool visible = shown && (!footer.mask_bound || last_mask_bit);
    // The group keeps its children sorted by their draw keys (pictures,
    // then gauges, then texts): new widgets make it sort again.
    if (drawer->build(footer, visible ? footer.kind : 0)) draw::touch_order();
  }
  return drawer->has_content();
}

// ---------------------------------------------------------------- footer

footer_t::footer_t(core::core_t* core, std::weak_ptr<actor_t> actor, int32_t kind,
                   const uint32_t* marker_mask)
    : has_children_t(1.0f, footer_kind::kFooterPriority),
      actor(std::move(actor)),
      marker_mask(marker_mask),
      kind(kind),
      steady_gauge(footer_kind::steady_gauge(kind)),
      number_text(footer_kind::number_text(kind)),
      mask_bound(footer_kind::mask_bound(kind)),
      // A point no projection rounds to, so the first placement always
      // builds the matrix.
      last_point{INT32_MIN, INT32_MIN},
      input(input_t::of_core(core)),
      core(core) {
  D3DXMatrixIdentity(placed_matrix.get());
  matrix = placed_matrix;
  text_visibility.shown = steady_gauge;
  text_visibility.input = input.get();
  gauge_visibility.shown = steady_gauge;
  gauge_visibility.input = steady_gauge ? nullptr : input.get();
  // A footer of a hideable kind made while a hide hold lives starts hidden.
  hidden = footer_kind::hideable(kind) && hide_holds().any_live();
}

footer_t::~footer_t() = default;

std::shared_ptr<footer_t> footer_t::make(core::core_t* core, std::weak_ptr<actor_t> actor, int32_t kind,
                                         const uint32_t* marker_mask) {
  auto footer = std::make_shared<footer_t>(core, std::move(actor), kind, marker_mask);
  if (core && core->draws) core->draws->add(footer);
  return footer;
}

void footer_t::set_gauge(double value, double maximum, int32_t mode) {
  const double top = maximum >= 1.0 ? maximum : 1.0;
  // Less than 1 counts as 0, and the rest is held between 1 and `top`: 150 of 200 gives 75
  // percent, 250 of 200 gives 100, and 0.6 gives 0. `top` is at least 1, so the division below is
  // never by zero.
  const double shown = value < 1.0 ? 0.0 : std::clamp(value, 1.0, top);
  const int32_t percent = saturate_int32(shown * 100.0 / top);
  const bool highlight = mode == 1;
  if (!gauge) {
    gauge = std::make_shared<hp_t>(percent, highlight);
    if (core && core->advancers) core->advancers->add(gauge);
  } else {
    gauge->counter.set(percent);
    if (gauge->highlight != highlight) {
      gauge->highlight = highlight;
      // The pictures depend on the highlight, so the old widgets are dropped and a later draw
      // builds new ones; a new percentage alone goes to the counter without this.
      gauge->clear();
      gauge->dirty = true;
    }
  }
  if (!number_text) return;
  char number[16];
  std::snprintf(number, sizeof number, "%d%s", saturate_int32(shown), "");
  set_text(number, true, highlight ? footer_kind::kHighlightColour : footer_kind::kWhite);
}

void footer_t::set_text(const std::string& value, bool small, uint32_t colour) {
  if (text && text->text && *text->text == value && text->small == small && text->colour == colour) return;
  if (!text) text = std::make_shared<text_t>();
  // The font's height follows the size: a new size needs a new widget.
  if (text->small != small) text->clear();
  text->text = std::make_shared<const std::string>(value);
  text->small = small;
  text->colour = colour;
  text->dirty = true;
}

void footer_t::drop_gauge() { gauge.reset(); }

void footer_t::hide() {
  hidden = true;
  // Only the gauge goes; a text may stay visible, since draw checks it without looking at
  // `hidden`.
  if (gauge) gauge->clear();
}

void footer_t::draw(const draw::state_t& state) {
  // The end of a hold is noticed here, by asking on each draw while hidden. The gauge must be
  // marked dirty because hide() cleared its widgets, and changes seen while hidden marked nothing.
  if (hidden && !hide_holds().any_live()) {
    hidden = false;
    if (gauge) gauge->dirty = true;
  }
  // A hidden footer passes no gauge: the check then still follows input and mask but builds
  // nothing and returns false. Both checks run before the test below, so a visible gauge does not
  // keep the text from being updated.
  const bool gauge_shows = gauge_visibility.update(*this, hidden ? nullptr : gauge.get());
  const bool text_shows = text_visibility.update(*this, text.get());
  if (gauge_shows || text_shows) {
    if (const std::shared_ptr<actor_t> figure = actor.lock()) {
      place(*figure);
    } else {
      if (gauge) gauge->clear();
      if (text) text->clear();
    }
  }
  has_children_t::draw(state);
}

void footer_t::place(const actor_t& figure) {
  const puppet::implement_t* body = figure.puppet ? figure.puppet->body : nullptr;
  if (!body) {
    alpha = 0.0;
    return;
  }
  D3DXVECTOR3 point = body->position;
  screen_point::project(&point, 1);
  if (!screen_point::in_view(point.z)) {
    alpha = 0.0;
    return;
  }
  screen_point::set_draw_key(*this, footer_kind::kFooterPriority, point.z);
  const std::array<int32_t, 2> at{screen_point::rounded(point.x), screen_point::rounded(point.y)};
  const screen_point::placement_t placed = screen_point::placement();
  // Rounded pixels are compared, so a movement too small to change them leaves the matrix alone.
  if (at != last_point || placed != last_placement) {
    last_point = at;
    last_placement = placed;
    // Steady gauges hang below the feet; a text sits a little above them.
    const double drop = steady_gauge ? 10.0 : -4.0;
    D3DXMatrixTranslation(placed_matrix.get(), screen_point::logical_x(at[0]),
                          screen_point::logical_y(at[1] + drop), 0.0f);
  }
  matrix = placed_matrix;
  alpha = body->fade;
}

}  // namespace plovik::Interface
