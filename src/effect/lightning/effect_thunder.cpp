/*
 * Builds jagged lightning bolts and draws them as screen ribbons. BuildBolt lays a smooth curve
 * from start through middle to end, then shifts its inner points at random; the Update methods
 * call it again whenever CountTicks reports a tick, which makes the bolt flicker. Draw shows the
 * segments between first_visible and last_visible, coloured by bolt_look. CLightningVolt fades the
 * whole bolt out over its lifetime, while CLightningRun slides the visible window along it.
 */
#include "effect/lightning/effect_thunder.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "effect/lightning/screen_ribbon.h"
#include "effect/render/state_scopes.h"
#include "effect/resources/effect_texture.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/random_points.h"
#include "framework/graphics/d3d_texture.h"

namespace {

constexpr double kBoltRebuildInterval = 0.03;

// trunc(value) clamped to lo..hi; lo for NaN.
int32_t trunc_clamped(double value, int32_t lo, int32_t hi) {
  // The range is settled before the cast because converting a double that does not fit int32_t is
  // undefined.
  if (!(value > lo)) return lo;
  if (value >= hi) return hi;
  return static_cast<int32_t>(value);
}

// The length through the middle point.
float path_length(const D3DXVECTOR3& s, const D3DXVECTOR3& m, const D3DXVECTOR3& e) {
  const D3DXVECTOR3 a = s - m, b = e - m;
  return D3DXVec3Length(&a) + D3DXVec3Length(&b);
}

// The segment count the path length asks for: one segment per five
// half-widths (more than a bolt can hold is as good as the most it holds).
int32_t automatic_segments(float length, float half_width) {
  // A length of 10 with a half width of 0.5 gives 4 segments. A half width of 0 gives infinity and
  // so the upper limit; 0 / 0 gives 0, which BuildBolt raises to 1.
  return trunc_clamped(static_cast<double>(length / half_width / 5.0f), 0, 1 << 20);
}

RibbonLook bolt_look(const void* owner, int32_t i) {
  const auto& t = *static_cast<const CEffectThunder*>(owner);
  const float step = t.uv[3] - t.uv[1];
  // v counts from the first visible point, so the texture moves along with the visible window.
  const float v = t.uv[1] + step * static_cast<float>(i - t.first_visible);
  const bool end = t.pointed_ends && (i == t.first_visible || i == t.last_visible);
  return {end ? t.end_colour : t.colour, 1.0f, t.uv[0], t.uv[2], v, end};
}

}  // namespace

CEffectThunder::CEffectThunder(const D3DXVECTOR3& start_point, const D3DXVECTOR3& middle_point,
                               const D3DXVECTOR3& end_point, float half, float jag, float interval)
    : CEffect(5),
      start(start_point),
      middle(middle_point),
      end(end_point),
      half_width(half),
      jag_amplitude(jag),
      rebuild_interval(interval) {
  Register(kRegisterFreeSlot);
}

CEffectThunder::~CEffectThunder() {
  if (texture) texture->Release();
}

bool CEffectThunder::BuildBolt() {
  // The clamped count is written back, since Draw compares segment_count with built_segments and
  // uses it as the length of the path.
  const int32_t n = std::clamp(segment_count, 1, kBoltMaxSegments);
  segment_count = n;
  // The smooth curve is computed only when the count changes; a later change of middle alone does
  // not reach base_path.
  if (n != built_segments) {
    built_segments = n;
    const D3DXVECTOR3 quarter_chord = (end - start) / 4.0f;
    for (int32_t i = 0; i <= n; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(n);
      float t;
      D3DXVECTOR3 p0, q, p2;
      if (f < 0.5f) {
        t = 2 * f;
        p0 = start;
        q = middle - quarter_chord;
        p2 = middle;
      } else {
        t = 2 * f - 1;
        p0 = middle;
        q = middle + quarter_chord;
        p2 = end;
      }
      // Each half is a quadratic Bézier curve with control point q. The two control points lie a
      // quarter chord either side of middle, so the halves meet there without a kink. With n = 4,
      // point 1 has f = 0.25 and t = 0.5, which gives (p0 + 2q + p2) / 4.
      base_path[i] = p0 + 2 * t * (q - p0) + t * t * (p0 - 2 * q + p2);
    }
  }
  // The shift starts from base_path each time, so it does not build up over rebuilds, and the two
  // ends stay fixed.
  for (int32_t i = 1; i < n; ++i) bolt_path[i] = base_path[i] + RandomPointInBall(jag_amplitude);
  bolt_path[0] = start;
  bolt_path[n] = end;
  // The texture scrolls by a random amount at every rebuild.
  const float s = RandomFraction();
  uv[1] += s;
  uv[3] += s;
  return true;
}

bool CEffectThunder::Update(double step) {
  if (CountTicks(rebuild_interval, elapsed, step) != 0) BuildBolt();
  return true;
}

bool CEffectThunder::Draw() {
  // Nothing is drawn until BuildBolt has run for the current segment count.
  if (built_segments != segment_count || segment_count < 1) return false;
  // A reversed window collapses to nothing: first 5 and last 3 both become 3, and the next test
  // returns. The limited values are stored in the members.
  const int32_t low = std::min(first_visible, last_visible);
  first_visible = low < 0 ? 0 : low;
  last_visible = std::max(first_visible, std::min(last_visible, segment_count));
  if (last_visible <= first_visible) return true;
  RenderStateScope depth(D3DRS_ZENABLE, depth_test);
  DrawScreenRibbon(texture, bolt_path, segment_count + 1, first_visible, last_visible, half_width, bolt_look, this);
  return true;
}

bool CLightningVolt::Update(double step) {
  if (CountTicks(rebuild_interval, elapsed, step) != 0) BuildBolt();
  if (elapsed > lifetime) return false;
  if (!texture) LoadEffectTexture(&texture, "thunder_00");
  const double x = elapsed / lifetime;
  // At a quarter of the lifetime alpha is trunc(191.25) = 191. If elapsed and lifetime are both 0,
  // x is NaN and alpha becomes 0.
  const auto alpha = static_cast<uint32_t>(trunc_clamped((1.0 - x) * 255.0, 0, 255));
  colour = (colour & 0x00FFFFFFu) | alpha << 24;
  end_colour = (end_colour & 0x00FFFFFFu) | alpha << 24;
  if (x > 0.8) rebuild_interval = 0;
  return true;
}

CLightningRun::CLightningRun(const char* texture_name, const D3DXVECTOR3& start_point,
                             const D3DXVECTOR3& middle_point, const D3DXVECTOR3& end_point, float half, float jag,
                             int32_t segments, double life, float tail)
    : CEffectThunder(start_point, middle_point, end_point, half, jag, static_cast<float>(kBoltRebuildInterval)),
      lifetime(life),
      tail_fraction(tail) {
  const float length = path_length(start, middle, end);
  jag_amplitude = jag != 0 ? jag : length * half / 10;
  segment_count = segments != 0 ? segments : automatic_segments(length, half);
  // May exceed the count that BuildBolt clamps to; Draw limits it again.
  last_visible = segment_count;
  BuildBolt();
  LoadEffectTexture(&texture, texture_name);
  pointed_ends = 1;
}

bool CLightningRun::Update(double step) {
  if (elapsed > lifetime) return false;
  const auto p = static_cast<float>(elapsed / lifetime);
  // f runs from 0 to 1 + tail_fraction, so the tail also leaves the bolt by the end. With 20
  // segments and a tail of 0.5, half the lifetime gives f = 0.75 and shows points 5 to 15; at the
  // full lifetime both ends are 20 and nothing is drawn.
  const float f = p * (tail_fraction + 1);
  const int32_t n = segment_count;
  first_visible = trunc_clamped(static_cast<double>((f - tail_fraction) * static_cast<float>(n)), 0, n);
  last_visible = trunc_clamped(static_cast<double>(static_cast<float>(n) * f), 0, n);
  if (CountTicks(rebuild_interval, elapsed, step) != 0) BuildBolt();
  return true;
}

CLightningVolt* SpawnLightningVolt(const D3DXVECTOR3& ground, float height, float half_width, double lifetime) {
  const D3DXVECTOR3 start = ground + D3DXVECTOR3(0, height, 0);
  // The midpoint makes the base curve a straight vertical line, so the bolt's shape comes from the
  // jag alone.
  const D3DXVECTOR3 middle = (start + ground) / 2.0f;
  auto* volt = new (std::nothrow)
      CLightningVolt(start, middle, ground, half_width, 0.0f, static_cast<float>(kBoltRebuildInterval));
  if (!volt) return nullptr;
  volt->lifetime = lifetime;
  const float length = path_length(start, middle, ground);
  // The constructor was given a jag of 0; the real one depends on the length. A height of 200 and
  // a half width of 2 give a jag of 40 and 20 segments. BuildBolt must come after both are set.
  volt->jag_amplitude = length * half_width / 10;
  volt->segment_count = automatic_segments(length, half_width);
  volt->last_visible = volt->segment_count;
  volt->BuildBolt();
  return volt;
}
