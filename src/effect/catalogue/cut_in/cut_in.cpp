/*
 * Shows a picture in screen space with a trail of fainter copies, either standing where the caller
 * put it or sweeping across the screen. For the sweep picture the constructor has SetUpSweep fill
 * the key list, and whether that list is empty decides how the effect moves and ends. Each update
 * moves entry 0 along the keys and shifts older places down the trail; Draw then lays the bands
 * and the trail at one shared depth.
 */
#include "effect/catalogue/cut_in/cut_in.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effect/base/effect_table.h"
#include "effect/camera/effect_camera.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/screen_plane.h"
#include "effect/render/state_scopes.h"
#include "effect/resources/effect_texture.h"
#include "effect/tween/easing.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/tweens.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/sound/play_sound_effect.h"
#include "plib/log.h"
#include "plib/resource_path.h"

namespace {

// The three phases of the sweep in seconds: in, across, out.
constexpr double kSweepIn = 4.0 / 15.0, kSweepAcross = 0.6, kSweepOut = 4.0 / 15.0;
constexpr double kBandLife = kSweepIn + kSweepAcross + kSweepOut;
// The picture's half-height in pixels at scale 1.
constexpr float kHalfHeight = 512.0f;
constexpr float kTrailOpacity = 0.4f;

// One frame band of the sweep: a screen-pixel plane its cut-in holds.
struct band_row_t {
  uint32_t colour;
  float uv_right;
  float rise;    // opacity envelope's first breakpoint
  float scroll;  // texture rows per second squared
  // Seconds by which the band's clock is set forward at the start, so it also ends that much
  // earlier.
  double head_start;
};
constexpr band_row_t kBands[2] = {{0xC8FFFFFFu, 2.0f, 0.25f, 1.0f, 0.0},
                                  {0x64FFFFFFu, 1.5f, 0.5f, 1.5f, 0.1}};

D3DVIEWPORT9 current_viewport() {
  if (g_D3DApp) return g_D3DApp->viewport;
  return D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f};
}

BillboardParams plane_params(const D3DVIEWPORT9& v, float depth, float half, float rotation, uint32_t colour,
                             const float uv[4]) {
  BillboardParams params;
  const float centre[3] = {static_cast<float>(v.X) + static_cast<float>(v.Width) / 2.0f,
                           static_cast<float>(v.Y) + static_cast<float>(v.Height) / 2.0f, depth};
  const float size[2] = {half, half};
  InitBillboardParams(params, centre, size, colour, rotation, uv);
  return params;
}

// The 2-D drawing depth of the camera target's height at `depth_value`, or
// the current one without an application.
float drawing_depth(float depth_value) {
  if (!g_D3DApp) return ScreenDepth;
  D3DXVECTOR3 point(g_D3DApp->target.x, g_D3DApp->target.y, depth_value), out;
  D3DXVec3TransformCoord(&out, &point, &g_D3DApp->view_projection);
  // The transform divides by w, which can leave a depth that is not finite; the current depth is
  // used then.
  return std::isfinite(out.z) ? out.z : ScreenDepth;
}

}  // namespace

std::string CutInPictureName(int32_t picture, int32_t variant) {
  char name[48];
  if (variant >= 0) {
    // Variants past 25 all take the letter z. Picture 7 with variant 1 gives effect\cutin07b, and
    // with a negative variant effect\cut007.
    const char letter = static_cast<char>('a' + std::min(variant, 25));
    const char* format = picture <= 99    ? "effect\\cutin%02d%c"
                         : picture <= 999 ? "effect\\cutin%03d%c"
                                          : "effect\\cutin%04d%c";
    std::snprintf(name, sizeof name, format, picture, letter);
  } else {
    std::snprintf(name, sizeof name, picture <= 999 ? "effect\\cut%03d" : "effect\\cut%04d", picture);
  }
  return name;
}

cut_in_shade_t CutInShade(int32_t entry, int32_t count, float whiteness, float visibility) {
  // Fades along the trail: entry 1 of 4, with no whiteness and full visibility, gets 255 * 0.4 *
  // 0.75 = 76.5, cut to 76.
  const float f = count > 0 ? static_cast<float>(count - entry) / static_cast<float>(count) : 0.0f;
  // Full up to a whiteness of 0.5, then falling to 0 at 1; a whiteness of 0.75 gives 0.5.
  const float g = whiteness < 0.5f ? 1.0f : 2.0f - 2.0f * whiteness;
  const float share = entry == 0 ? 1.0f : kTrailOpacity;
  const float alpha = std::clamp(255.0f * share * g * visibility * f, 0.0f, 255.0f);
  const uint32_t a = static_cast<uint32_t>(std::trunc(alpha)) << 24;
  cut_in_shade_t shade{a | 0xFFFFFFu, 0};
  if (whiteness > 0.0f) {
    const uint32_t grey = static_cast<uint32_t>(std::trunc(std::clamp(255.0f * whiteness, 0.0f, 255.0f)));
    shade.white = a | grey * 0x010101u;
  }
  return shade;
}

namespace efEffect {

CCutIn::CCutIn(int32_t picture, int32_t variant, float visible, const float position[3], const float size[2],
               bool mirrored, bool sound)
    : CEffect(kPass), screen_scale(static_cast<float>(SceneScale)), visibility(visible), mirror(mirrored) {
  Register(kRegisterAppend);
  // Without keys Update keeps returning true, so such a picture does not end by itself.
  endless = picture != kSweepPicture;
  const std::string name = CutInPictureName(picture, variant);
  const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, name.c_str());
  const std::string held_path = path ? path : "";
  // A failed load is only logged and the effect stays registered; Draw checks portrait before
  // using it.
  if (held_path.empty() || !assets.AddTexture(held_path.c_str()) ||
      !LoadEffectTexture(&portrait, held_path.c_str()))
    LogPrintf("cut-in: picture \"%s\" not loaded\n", name.c_str());
  if (picture == kSweepPicture) SetUpSweep();
  // The sweep ignores the position and size passed in. Otherwise the whole trail starts at the one
  // given place.
  if (keys.empty()) {
    for (int32_t i = 0; i < kTrail; ++i) {
      positions[i] = D3DXVECTOR3(position[0], position[1], position[2]);
      sizes[i][0] = size[0];
      sizes[i][1] = size[1];
    }
  }
  if (sound) {
    PlaySoundEffect("ef70z2", 100, 0.0);
    PlaySoundEffect("ef906", 100, 0.9);
    PlaySoundEffect("ef907", 100, 0.9);
  } else {
    PlaySoundEffect("ef720", 100, 0.0);
  }
}

CCutIn::~CCutIn() {
  planes[0].reset();
  planes[1].reset();
  if (portrait) portrait->Release();
}

void CCutIn::SetUpSweep() {
  const D3DVIEWPORT9 v = current_viewport();
  const float w = static_cast<float>(v.Width), h = static_cast<float>(v.Height);
  const float diagonal = std::sqrt(w * w + h * h);
  D3DXVECTOR3 a(1, -3, 0), b(3, -1, 0);
  D3DXVec3Normalize(&a, &a);
  D3DXVec3Normalize(&b, &b);
  // Each key holds the place at its start, and the motion runs towards the next key's place. At
  // 1280 by 720 the picture comes from about (-929, 2786), drifts from -40 a to 40 a and leaves
  // towards (2786, -929). The last key needs no easing because nothing follows it: it only holds
  // its place.
  keys = {{kSweepIn, EaseSqrt, -2.0f * diagonal * a, 0.0f},
          {kSweepAcross, EaseLinear, -40.0f * a, 0.0f},
          {kSweepOut, EaseSquare, 40.0f * a, 0.0f},
          {kTrail * kTrailInterval, nullptr, 2.0f * diagonal * b, 1.0f}};
  offset_factor[0] = 50.0f;
  offset_factor[1] = 200.0f;
  for (int32_t i = 0; i < kTrail; ++i) {
    positions[i] = keys[0].position;
    sizes[i][0] = sizes[i][1] = 1.0f;
  }
  const float across = std::atan2(b.y, b.x);
  for (int i = 0; i < 2; ++i) {
    const band_row_t& band = kBands[i];
    const float uv[4] = {0.0f, 0.0f, band.uv_right, 1.0f};
    // The half side of 0.6 diagonals is more than half the diagonal, so the square covers the
    // viewport at any angle: 881 against 734 pixels at 1280 by 720.
    auto plane = a_held_item<C2DPlane>(
        kBandLife, plane_params(v, 5.0f, 0.6f * diagonal, across + D3DX_PI / 2, band.colour, uv), 5);
    plane.texture("cutin").envelope(band.rise, 0.75f).then([&](C2DPlane& p) {
      p.uv_channel.set(DriftVec4, EaseSquare);
      const float scroll[4] = {0.0f, band.scroll, 0.0f, band.scroll};
      std::copy(scroll, scroll + 4, p.uv_channel.a);
      p.elapsed = band.head_start;
    });
    planes[i].reset(plane.item());
  }
  const float flash_uv[4] = {0.1f, 0.6f, 0.4f, 1.4f};
  an_item<C2DPlane>(kBandLife,
                    plane_params(v, 0.0f, 0.6f * diagonal, across + D3DX_PI, 0x80FFFFFFu, flash_uv), 5)
      .texture("effect06")
      .envelope(0.25f, 0.75f);
}

bool CCutIn::FollowKeys() {
  double start = 0.0;
  const double t = elapsed;
  for (size_t k = 0; k < keys.size(); ++k) {
    const cut_in_key_t& key = keys[k];
    const double end = start + key.duration;
    const bool last = k + 1 == keys.size();
    if (last) {
      // The sweep is over once the last key's time has run out, and false from here ends the
      // effect.
      if (!(t < end)) return false;
      positions[0] = key.position;
      whiteness = key.whiteness;
      return true;
    }
    if (t < end) {
      const cut_in_key_t& next = keys[k + 1];
      // At t = 0.5 the second key has run since 0.267, so m is about 0.39 and the place about -8.9
      // a.
      const double m = std::clamp((t - start) / key.duration, 0.0, 1.0);
      positions[0] = key.position + (next.position - key.position) * key.ease(m);
      // Whiteness follows m without the easing, so it changes evenly in time even where the place
      // does not; it rises from 0 to 1 during the last move.
      whiteness = key.whiteness + (next.whiteness - key.whiteness) * static_cast<float>(m);
      return true;
    }
    start = end;
  }
  return true;
}

bool CCutIn::Update(double step) {
  // Entry 0 has to move first, as the shift below copies it into the trail.
  if (!keys.empty() && !FollowKeys()) return false;
  for (held_item_t& plane : planes) {
    if (!plane) continue;
    // The clock of a held plane is advanced here. Below 0 the plane waits, and once finished it is
    // dropped.
    plane->elapsed += step;
    if (plane->elapsed >= 0 && !plane->Update(step)) plane.reset();
  }
  // This many shifts already fill the whole trail with entry 0, so more of them after a long step
  // would change nothing.
  const unsigned ticks = std::min<unsigned>(CountTicks(kTrailInterval, elapsed, step), kTrail);
  for (unsigned tick = 0; tick < ticks; ++tick) {
    // Runs from the end backwards so that each place is copied before it is overwritten.
    for (int32_t k = kTrail - 1; k >= 1; --k) {
      positions[k] = positions[k - 1];
      sizes[k][0] = sizes[k - 1][0];
      sizes[k][1] = sizes[k - 1][1];
    }
  }
  return true;
}

bool CCutIn::Draw() {
  if (visibility == 0.0f || !portrait) return true;
  const float saved_depth = ScreenDepth;
  const float depth = drawing_depth(depth_value);
  ScreenDepth = depth;
  const D3DVIEWPORT9 v = current_viewport();
  {
    TextureStageScope colour_op(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    RenderStateScope blending(D3DRS_ALPHABLENDENABLE, TRUE);
    RenderStateScope source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    RenderStateScope destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    RenderStateScope z_test(D3DRS_ZENABLE, FALSE);
    RenderStateScope z_write(D3DRS_ZWRITEENABLE, FALSE);
    for (held_item_t& plane : planes) {
      if (!plane) continue;
      plane->current.position[2] = depth;
      SamplerStateScope wrap_u(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
      SamplerStateScope wrap_v(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
      // Holds for this plane only; the trail goes back to ordinary alpha blending.
      RenderStateScope additive(D3DRS_DESTBLEND, D3DBLEND_ONE);
      plane->Draw();
    }
    // With the depth test off the drawing order decides, so the picture lies over the bands.
    DrawTrail(effect_camera.half_width + static_cast<float>(v.X),
              effect_camera.half_height + static_cast<float>(v.Y));
  }
  ScreenDepth = saved_depth;
  return true;
}

void CCutIn::DrawTrail(float left_offset, float top_offset) const {
  const float tw = static_cast<float>(portrait->source_width ? portrait->source_width : portrait->used_width);
  const float th =
      static_cast<float>(portrait->source_height ? portrait->source_height : portrait->used_height);
  if (!(tw > 0.0f) || !(th > 0.0f)) return;
  const float aspect = tw / th;
  // A mirrored picture runs its source from right to left.
  const float source[4] = {mirror ? tw : 0.0f, 0.0f, mirror ? 0.0f : tw, th};
  // Oldest first, so that entry 0, the current place, ends on top.
  for (int32_t i = kTrail - 1; i >= 0; --i) {
    const float sx = sizes[i][0] * size_factor[0] * screen_scale;
    const float sy = sizes[i][1] * size_factor[1] * screen_scale;
    // At scale 1 a picture 512 wide and 1024 high has an aspect of 0.5 and half extents of 256 by
    // 512.
    const float half_w = kHalfHeight * sx * aspect, half_h = kHalfHeight * sy;
    const float dx = offset_factor[0] * sx + left_offset, dy = offset_factor[1] * sy + top_offset;
    const float destination[4] = {
        std::trunc(positions[i].x - half_w) + dx, std::trunc(positions[i].y - half_h) + dy,
        std::trunc(positions[i].x + half_w) + dx, std::trunc(positions[i].y + half_h) + dy};
    const cut_in_shade_t shade = CutInShade(i, kTrail, whiteness, visibility);
    portrait->Draw(destination, source, shade.colour, 0.0f);
    if (whiteness > 0.0f) {
      // Adds the picture again at four times the grey: a whiteness of 0.25 gives 63 of 255, which
      // brings the texture close to its full brightness before alpha.
      TextureStageScope brighten(0, D3DTSS_COLOROP, D3DTOP_MODULATE4X);
      RenderStateScope additive(D3DRS_DESTBLEND, D3DBLEND_ONE);
      portrait->Draw(destination, source, shade.white, 0.0f);
    }
  }
}

}  // namespace efEffect
