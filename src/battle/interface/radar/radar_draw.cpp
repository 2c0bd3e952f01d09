// The radar's frame: the map twice (the second pass makes it denser), then
// one quad per shown marker and one ring per live ping, sent in a single
// indexed draw with the device's state put back afterwards.
#include <algorithm>
#include <cmath>

#include "battle/interface/actor/actor.h"
#include "battle/interface/radar/radar.h"
#include "battle/interface/screen/implement.h"
#include "core/graphic/file_texture.h"
#include "core/graphic/state_keepers.h"
#include "framework/graphics/d3d_application.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/radar_map.h"

namespace plovik::Interface {

namespace radar_draw_parts {

constexpr DWORD kVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(radar_t::vertex_t) == 28);
// A marker's half size per cell of its style's size.
constexpr float kMarkerHalf = 0.725f;
// The ping ring grows from 1.1 to 4.5 times the marker's size over its
// second, fading from alpha 192 to 32.
constexpr float kRingGrowth = 3.4f;
constexpr float kRingStart = 1.1f;
constexpr double kRingAlpha = 192.0;
constexpr double kRingFade = 160.0;
// Blinking markers pulse at this rate (radians a second).
constexpr double kBlinkRate = 3.0;
constexpr double kPingInterval = 1.0;
constexpr double kPingLife = 1.0;
constexpr int32_t kNoLimit = 2147483647;
constexpr uint32_t kRgb = 0x00FFFFFFu;
// 16-bit indices reach this many vertices.
constexpr size_t kMostVertices = 65536;

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

// The colour with its alpha scaled by `factor`, clamped to 0..255.
uint32_t with_alpha_factor(uint32_t colour, double factor) {
  const int32_t alpha = std::clamp(static_cast<int32_t>(static_cast<double>(colour >> 24) * factor), 0, 255);
  return static_cast<uint32_t>(alpha) << 24 | (colour & kRgb);
}

}  // namespace radar_draw_parts

void radar_t::draw(const draw::state_t&) {
  using namespace radar_draw_parts;
  if (frozen || display_mode == 1) return;
  const bool centred = display_mode == 3;
  if (map) {
    map->draw(zoom, centred);
    map->draw(zoom, centred);
  }
  refresh_actors();
  const bool tick = ping_clock >= kPingInterval;
  if (tick) ping_clock = 0;
  const stratum::radar_placement_t at = map ? map->placement() : stratum::radar_placement_t{};
  vertices.clear();
  indices.clear();
  add_markers(at.x, at.y, at.cell, tick);
  add_pings(at.x, at.y, at.cell);
  render();
}

void radar_t::refresh_actors() {
  if (!screen) return;
  // The list stands while the screen's map holds the same actors in the
  // same order as when it was built.
  bool same = seen_actors.size() == screen->actors.size();
  if (same) {
    size_t i = 0;
    for (const auto& entry : screen->actors) {
      const std::weak_ptr<actor_t>& seen = seen_actors[i++];
      if (seen.owner_before(entry.second) || entry.second.owner_before(seen)) {
        same = false;
        break;
      }
    }
  }
  if (same) return;
  seen_actors.clear();
  actors.clear();
  for (const auto& entry : screen->actors) {
    seen_actors.push_back(entry.second);
    if (entry.second) actors.push_back(entry.second);
  }
  // Lower kinds first, so higher kinds are drawn over them.
  std::stable_sort(actors.begin(), actors.end(), [](const auto& a, const auto& b) {
    return a.lock()->marker.kind < b.lock()->marker.kind;
  });
}

void radar_t::add_markers(float x0, float y0, float cell, bool tick) {
  using namespace radar_draw_parts;
  for (const std::weak_ptr<actor_t>& weak : actors) {
    const std::shared_ptr<actor_t> actor = weak.lock();
    if (!actor) continue;
    marker_t& marker = actor->marker;
    if (!marker.visible || !marker.radar_holds_empty()) continue;
    if (marker.kind < 0 || marker.kind >= kKinds) continue;
    const style_t& style = styles()[static_cast<size_t>(marker.kind)];
    const stratum::float_point_t grid = stratum::world_to_grid(actor->position);
    const float cx = (grid.x + 0.5f) * cell + x0;
    const float cy = (grid.y + 0.5f) * cell + y0;
    uint32_t colour = style.colour;
    if (style.blink) colour = with_alpha_factor(colour, std::fabs(std::cos(kBlinkRate * blink_clock)));
    if (style.icon >= 0)
      add_quad(cx, cy, style.size * kMarkerHalf * cell, colour, icons()[static_cast<size_t>(style.icon)]);
    if (!tick || style.ping_limit == 0) continue;
    int32_t& sent = ping_counters[static_cast<size_t>(marker.kind)];
    if (sent >= style.ping_limit) continue;
    if (style.ping_limit != kNoLimit) ++sent;
    pings.push_back({weak, 0.0, actor->position, &style});
  }
}

void radar_t::add_pings(float x0, float y0, float cell) {
  using namespace radar_draw_parts;
  // Every ping ages alike, so the expired ones are the oldest, at the front.
  const auto live =
      std::find_if(pings.begin(), pings.end(), [](const ping_t& p) { return p.age < kPingLife; });
  pings.erase(pings.begin(), live);
  for (ping_t& ping : pings) {
    if (const std::shared_ptr<actor_t> actor = ping.actor.lock()) ping.world = actor->position;
    const stratum::float_point_t grid = stratum::world_to_grid(ping.world);
    const float cx = (grid.x + 0.5f) * cell + x0;
    const float cy = (grid.y + 0.5f) * cell + y0;
    const double t = ping.age;
    const int32_t alpha = static_cast<int32_t>(kRingAlpha - kRingFade * t * t);
    const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | (ping.style->colour & kRgb);
    const float size = ping.style->size * (kRingGrowth * static_cast<float>(t) + kRingStart);
    add_quad(cx, cy, size * 0.5f * cell, colour, icons()[0]);
  }
}

void radar_t::add_quad(float cx, float cy, float half, uint32_t colour, const icon_t& icon) {
  using namespace radar_draw_parts;
  if (vertices.size() + 4 > kMostVertices) return;
  // Whole pixels: the far edges round outwards over the whole floor and
  // inwards in the corner; then the half-pixel shift onto pixel centres.
  const bool whole_floor = display_mode == 3;
  const float left = std::floor(cx - half) - 0.5f;
  const float top = std::floor(cy - half) - 0.5f;
  const float right = (whole_floor ? std::ceil(cx + half) : std::floor(cx + half)) - 0.5f;
  const float bottom = (whole_floor ? std::ceil(cy + half) : std::floor(cy + half)) - 0.5f;
  const auto n = static_cast<uint16_t>(vertices.size());
  vertices.push_back({left, top, 0.0f, 1.0f, colour, icon.u0, icon.v0});
  vertices.push_back({right, top, 0.0f, 1.0f, colour, icon.u1, icon.v0});
  vertices.push_back({left, bottom, 0.0f, 1.0f, colour, icon.u0, icon.v1});
  vertices.push_back({right, bottom, 0.0f, 1.0f, colour, icon.u1, icon.v1});
  for (const int step : {0, 1, 3, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(n + step));
}

void radar_t::render() {
  using namespace radar_draw_parts;
  IDirect3DDevice9* d = device();
  if (!d || indices.empty()) return;
  graphic::fvf_keeper_t format(kVertexFormat);
  graphic::texture_filter_keeper_t filter(D3DTEXF_LINEAR);
  graphic::render_state_keeper_t alpha_test(D3DRS_ALPHATESTENABLE, FALSE);
  graphic::render_state_keeper_t blending(D3DRS_ALPHABLENDENABLE, TRUE);
  graphic::render_state_keeper_t culling(D3DRS_CULLMODE, D3DCULL_NONE);
  graphic::sampler_state_keeper_t mip_filter(D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  graphic::sampler_state_keeper_t address_u(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  graphic::sampler_state_keeper_t address_v(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  graphic::texture_keeper_t bound(0, texture);
  d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                            static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                            vertices.data(), sizeof(vertex_t));
}

}  // namespace plovik::Interface
