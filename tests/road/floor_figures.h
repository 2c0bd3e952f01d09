// The running floor's figures as road tests read them: the battle screen's
// body, the units that have no figure on it, the back buffer where the
// player's figure stands, with every figure shown and with all of them held
// invisible for a frame, and the footers: the player's HP gauge and the
// texts they show.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/footer/footer.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "core/driver/driver.h"
#include "core/view/camera_snapshot.h"
#include "framework/graphics/d3d_application.h"
#include "platform/d3dx9/d3dx9math.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "stratum/grid/implement.h"
#include "stratum/grid/stratum.h"
#include "stratum/rogue/rogue_map.h"
#include "support/back_buffer.h"

namespace sample_road {

// The body of the battle screen the floor shows through; null without one.
inline plovik::Interface::implement_t* screen_body(plovik::battle::system_t::implement_t& floor) {
  auto* screen = dynamic_cast<plovik::Interface::screen_t*>(floor.screen.get());
  return screen ? &screen->body() : nullptr;
}

// The player, the valets and the enemies on the floor whose screen has no
// figure for them (all of them without a screen).
inline std::vector<uint32_t> units_without_figure(plovik::battle::system_t::implement_t& floor) {
  namespace type_word = plovik::battle::unit::type_word;
  plovik::Interface::implement_t* body = screen_body(floor);
  std::vector<uint32_t> missing;
  for (const auto& [id, unit] : floor.units) {
    if (!unit || unit->hp() < 1.0) continue;
    const bool party = (unit->type & type_word::kClassMask) != 0;
    const bool enemy = ((unit->type >> 8) & 0xFFu) != 0;
    if ((party || enemy) && (!body || !body->find_actor(unit->id()))) missing.push_back(unit->id());
  }
  return missing;
}

// A unit the road moved in the rules' state stands on its new cell at once,
// as the battle's own placements put a figure.
inline void place_figure(const plovik::battle::unit::unit_t& unit) {
  plovik::Interface::interface_t& screen = plovik::Interface::interface();
  plovik::driver::push(screen.driver_a(), screen.place_actor(unit.id(), {unit.area().x0, unit.area().y0}));
}

// Every figure of the screen made invisible while the holder lives.
inline std::vector<std::shared_ptr<double>> hide_figures(plovik::Interface::implement_t& body) {
  std::vector<std::shared_ptr<double>> held;
  for (const auto& [id, actor] : body.actors)
    if (actor && actor->puppet) held.push_back(actor->puppet->add_factor(0.0));
  return held;
}

// A box of the back buffer: x0, y0 inclusive, x1, y1 exclusive.
struct pixel_box_t {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The back buffer's pixels in the box (clipped to the buffer), row by row.
inline std::vector<D3DCOLOR> pixels_in(const pixel_box_t& box) {
  if (!g_D3DApp || !g_D3DApp->device) return {};
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = test_support::ReadBackBuffer(g_D3DApp->device, &width);
  if (pixels.empty() || width == 0) return {};
  const int height = static_cast<int>(pixels.size() / width);
  std::vector<D3DCOLOR> out;
  for (int y = std::max(box.y0, 0); y < std::min(box.y1, height); ++y)
    for (int x = std::max(box.x0, 0); x < std::min(box.x1, static_cast<int>(width)); ++x)
      out.push_back(pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)] & 0x00FFFFFFu);
  return out;
}

// The back buffer's pixels in a box around the middle of the player's
// figure: from its feet to two units above them, projected with the camera
// the figures were last posed with; empty without a player's figure.
inline std::vector<D3DCOLOR> pixels_at_player_figure(plovik::battle::system_t::implement_t& floor) {
  plovik::Interface::implement_t* body = screen_body(floor);
  const auto hero = floor.player();
  const auto actor = body && hero ? body->find_actor(hero->id()) : nullptr;
  if (!actor || !g_D3DApp || !g_D3DApp->device) return {};
  const auto& camera = plovik::graphic::camera_snapshot.device;
  const D3DXVECTOR3 feet = actor->position;
  const D3DXVECTOR3 chest(feet.x, feet.y + 2.0f, feet.z);
  D3DXVECTOR3 low, high;
  D3DXVec3Project(&low, &feet, &camera.viewport, &camera.projection, &camera.view, &camera.world);
  D3DXVec3Project(&high, &chest, &camera.viewport, &camera.projection, &camera.view, &camera.world);
  const int x0 = static_cast<int>(std::floor(std::min(low.x, high.x))) - 6;
  const int x1 = static_cast<int>(std::ceil(std::max(low.x, high.x))) + 6;
  const int y0 = static_cast<int>(std::floor(std::min(low.y, high.y)));
  const int y1 = static_cast<int>(std::ceil(std::max(low.y, high.y)));
  return pixels_in({x0, y0, x1 + 1, y1 + 1});
}

// Where the radar's map was last drawn: its corner and drawn size on the
// floor's map; empty before the map was drawn.
inline pixel_box_t radar_box(plovik::battle::system_t::implement_t& floor) {
  const plovik::stratum::implement_t* grid = floor.stratum ? floor.stratum->implementation() : nullptr;
  if (!grid || !grid->map) return {};
  const ROGUE::CRogueMap& map = *grid->map;
  if (map.drawn_width <= 0 || map.drawn_height <= 0) return {};
  float left = 0, top = 0, cell = 0;
  floor.stratum->radar_layout(&left, &top, &cell);
  return {static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
          static_cast<int>(std::ceil(left + map.drawn_width)), static_cast<int>(std::ceil(top + map.drawn_height))};
}

// The player's footer gauge: the percent its counter shows, whether it still
// rolls, and the percent of the player's HP it shows at rest.
struct player_gauge_t {
  bool found = false;
  int32_t shown = -1;
  bool rolling = false;
  int32_t expected = -1;
};
inline player_gauge_t player_gauge(plovik::battle::system_t::implement_t& floor) {
  player_gauge_t gauge;
  plovik::Interface::implement_t* body = screen_body(floor);
  const auto hero = floor.player();
  const auto actor = body && hero ? body->find_actor(hero->id()) : nullptr;
  if (!actor || !actor->footer || !actor->footer->gauge) return gauge;
  const auto& counter = actor->footer->gauge->counter;
  gauge.found = true;
  gauge.shown = counter.shown_integer();
  gauge.rolling = counter.moving;
  // As the gauge takes it: nothing below 1 HP, else whole percents of the maximum.
  const double maximum = std::max(hero->max_hp(), 1.0), hp = hero->shown_hp();
  gauge.expected = hp < 1.0 ? 0 : static_cast<int32_t>(std::clamp(hp, 1.0, maximum) * 100.0 / maximum);
  return gauge;
}

// The figures' markers: how many there are, how many of a kind the screen
// remembers once seen (1 to 6), how many of those are marked and revealed.
struct markers_seen_t {
  int figures = 0, remembered = 0, marked = 0, revealed = 0;
};
inline markers_seen_t markers_seen(plovik::Interface::implement_t& body) {
  markers_seen_t seen;
  for (const auto& [id, actor] : body.actors) {
    if (!actor) continue;
    ++seen.figures;
    if (actor->marker.kind < 1 || actor->marker.kind > 6) continue;
    ++seen.remembered;
    seen.marked += actor->marker.marked;
    seen.revealed += actor->marker.revealed;
  }
  return seen;
}

// How many of the figures' footers show a text now.
inline int footers_showing_text(plovik::Interface::implement_t& body) {
  int showing = 0;
  for (const auto& [id, actor] : body.actors)
    if (actor && actor->footer && actor->footer->text && actor->footer->text->has_content()) ++showing;
  return showing;
}

// How a unit's figure was last turned: the angle the screen read back and the
// facing its holder shows less the figure's own (NaN without a figure).
struct figure_facing_t {
  float read_back = std::nanf("");
  float shown = std::nanf("");
};
inline figure_facing_t figure_facing(plovik::battle::system_t::implement_t& floor, uint32_t unit) {
  plovik::Interface::implement_t* body = screen_body(floor);
  const auto actor = body ? body->find_actor(unit) : nullptr;
  if (!actor || !actor->puppet || !actor->puppet->body->holder) return {};
  return {actor->facing_read_back, actor->puppet->body->holder->facing - actor->facing};
}

// The opacity its fade factors give a unit's figure (-1 without a figure).
inline double figure_opacity(plovik::Interface::implement_t& body, uint32_t unit) {
  const auto actor = body.find_actor(unit);
  if (!actor || !actor->puppet) return -1.0;
  double product = 1.0;
  for (const auto& factor : actor->puppet->fade_factors()) product *= *factor;
  return product;
}

// How many pixels of two boxes of the same place differ (-1 when their sizes
// differ or they are empty).
inline int differing_pixels(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b) {
  if (a.empty() || a.size() != b.size()) return -1;
  int differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
  return differ;
}

}  // namespace sample_road
