/*
 * Draws one frame of a field map through Direct3D 9. CFieldMap::Draw first lets SetupRenderTargets
 * bring the shared textures and shaders in line with the environment and settings, then runs the
 * reflection, under, background and main passes and, when a scene target exists, the glare
 * composition. The steps share FieldShared(): a feature bit is cleared when its resource cannot be
 * made, later steps test the resource itself, and pass_flags tells DrawPass which pass is running.
 * Device states and the application's matrices are changed in place and put back by hand, so the
 * order of the steps matters.
 */
#include "field/field_frame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "app/app_globals.h"
#include "app/device/shader_support.h"
#include "core/layer3d/scene_services.h"
#include "core/view/field_environment.h"
#include "field/field_shaders.h"
#include "field/geometry.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "plib/resource_path.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Null without an application. The state helpers below use the result untested, so the device must
// be checked before they are called, as Draw does on entry.
IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

void set(D3DRENDERSTATETYPE state, DWORD value) { device()->SetRenderState(state, value); }
// Answers 0 when the query leaves the value untouched.
DWORD get(D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  device()->GetRenderState(state, &value);
  return value;
}
void address(DWORD u, DWORD v) {
  device()->SetSamplerState(0, D3DSAMP_ADDRESSU, u);
  device()->SetSamplerState(0, D3DSAMP_ADDRESSV, v);
}

// Clamps to 0 to 255 and rounds to the nearest step: 0.5 gives 128.
DWORD channel(float x) { return x >= 1.0f ? 255u : x <= 0.0f ? 0u : static_cast<DWORD>(x * 255.0f + 0.5f); }
D3DCOLOR to_argb(const D3DCOLORVALUE& c) {
  return (channel(c.a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}
// Scales all four channels, alpha included, and truncates: 0xFF804020 at 0.5 gives 0x7F402010.
D3DCOLOR scale_color(D3DCOLOR c, float s) {
  D3DCOLOR out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float v = static_cast<float>((c >> shift) & 0xFF) * s;
    out |= static_cast<D3DCOLOR>(std::clamp(v, 0.0f, 255.0f)) << shift;
  }
  return out;
}
// Direct3D passes float render states as the bits of a DWORD; copying the bytes reads them back
// without a numeric conversion.
float bits_float(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A target of that side kept, or made again (null on failure).
bool keep_target(texture_ref_t& target, int width, int height, const char* name) {
  if (target && target.get()->texture_width == width && target.get()->texture_height == height) return true;
  // The old texture is let go before the new one is made, so the two are not held together and a
  // failure leaves the target null.
  target.reset();
  D3DTexture* made = nullptr;
  if (width <= 0 || height <= 0 ||
      FAILED(CreateD3DTexture(&made, static_cast<UINT>(width), static_cast<UINT>(height),
                              D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)))
    return false;
  SetResourceName(made, name);
  target.reset(made);
  return true;
}

// `image` is replaced only after a complete load; on failure it keeps what it had.
bool load_map_image(texture_ref_t& image, const std::string& name, uint32_t divisor) {
  const char* path = GetResourcePath(RESOURCE_FOLDER::MAP_MESH, name);
  D3DTexture* loaded = nullptr;
  if (!path || FAILED(LoadD3DTexture(path, &loaded, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, divisor)) ||
      !loaded || !loaded->texture) {
    // The loader may hand back an object that holds no texture; that one is released here.
    if (loaded) loaded->Release();
    return false;
  }
  image.reset(loaded);
  return true;
}

UINT back_width() { return g_D3DApp->presentation.BackBufferWidth; }
UINT back_height() { return g_D3DApp->presentation.BackBufferHeight; }

// Depth formats that carry stencil bits.
bool has_stencil() {
  const D3DFORMAT f = g_D3DApp->presentation.AutoDepthStencilFormat;
  return f == D3DFMT_D15S1 || f == D3DFMT_D24S8 || f == D3DFMT_D24X4S4;
}

// Direct3D rejects a clear that asks for stencil when the depth buffer has none, so the flag is
// added only for formats that have it.
void clear(DWORD what, D3DCOLOR color) {
  if (has_stencil()) what |= D3DCLEAR_STENCIL;
  device()->Clear(0, nullptr, what, color, 1.0f, 0);
}

void whole_viewport(D3DTexture* target) {
  D3D_SetViewport(D3DVIEWPORT9{0, 0, static_cast<DWORD>(target->texture_width),
                               static_cast<DWORD>(target->texture_height), 0.0f, 1.0f});
}

// Built on first use and kept until the program ends, so Draw can hold a reference to it.
const SFieldEnvironment& default_environment() {
  static const SFieldEnvironment environment;
  return environment;
}

void call_hook_15() {
  const plovik::core::layer3d::stage_hook_t hook = plovik::core::layer3d::field_stage_hook();
  if (hook.call) hook.call(hook.object, 15, false, nullptr);
}

// Field order and sizes must match the vertex format given in draw_screen_quad: position with rhw,
// colour, then one texture coordinate pair.
struct bg_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

// The corners run top left, top right, bottom left, bottom right, and `u` and `v` follow that
// order. Direct3D 9 puts pixel centres on whole coordinates, so the shift by half a pixel lines
// texels up with pixels.
HRESULT draw_screen_quad(const RECT& r, D3DTexture* image, D3DCOLOR c, const float u[4], const float v[4]) {
  const float l = static_cast<float>(r.left) - 0.5f, t = static_cast<float>(r.top) - 0.5f;
  const float rr = static_cast<float>(r.right) - 0.5f, b = static_cast<float>(r.bottom) - 0.5f;
  const bg_vertex_t quad[4] = {{l, t, 0, 1, c, u[0], v[0]},
                               {rr, t, 0, 1, c, u[1], v[1]},
                               {l, b, 0, 1, c, u[2], v[2]},
                               {rr, b, 0, 1, c, u[3], v[3]}};
  return D3DTexture::DrawPrimitive(image, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, quad,
                                   sizeof(bg_vertex_t));
}

// Yaw 0 looks along +z and a quarter turn along +x.
float yaw_of(const D3DXVECTOR3& d) { return std::atan2(d.x, d.z); }

// The reflected pass: the camera mirrored in the water plane, the sky plane,
// then the passes with the water plane as clip plane.
void draw_reflection(const SFieldEnvironment& env, CFieldMap* map, D3DCOLOR light_colour, DWORD kept_lighting,
                     DWORD kept_ambient, DWORD kept_fog, DWORD fog_color) {
  field_shared_t& s = FieldShared();
  IDirect3DDevice9* d = device();
  D3D_SetRenderTarget(s.reflect.get());
  whole_viewport(s.reflect.get());
  // The background colour comes first, then the fog colour if fog is on, then black, the same
  // choice as in draw_background.
  clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, env.bg_color ? env.bg_color : kept_fog ? fog_color : 0xFF000000);

  const D3DXVECTOR3 n = s.water_normal;
  // Drops `p` along the plane's normal to its foot `f` and goes as far again beyond: over level
  // water at height 2, a point at height 5 lands at -1. A point whose line misses the plane is
  // returned unchanged.
  const auto mirror = [&](const D3DXVECTOR3& p) {
    D3DXVECTOR3 f;
    const D3DXVECTOR3 below = p - n;
    if (!D3DXPlaneIntersectLine(&f, &s.water_plane, &p, &below)) return p;
    return f * 2.0f - p;
  };
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  GetRotationAxisAngle(&axis, &angle, D3DXVECTOR3(0, 1, 0), n);
  D3DXMATRIX turn;
  // Mirroring doubles a tilt: for water tilted by 10 degrees the camera's up vector turns by 20,
  // and for level water it stays vertical.
  D3DXMatrixRotationAxis(&turn, &axis, 2.0f * angle);
  D3DXVECTOR3 up;
  const D3DXVECTOR3 y(0, 1, 0);
  D3DXVec3TransformNormal(&up, &y, &turn);
  // The application's matrices are overwritten for the mirrored pass, so both are kept here and
  // put back in the application and on the device after DrawPass. The eye and target are not
  // changed.
  const D3DXMATRIX kept_view = g_D3DApp->view, kept_projection = g_D3DApp->projection;
  const D3DXVECTOR3 eye = mirror(g_D3DApp->eye), at = mirror(g_D3DApp->target);
  D3DXMatrixLookAtLH(&g_D3DApp->view, &eye, &at, &up);
  d->SetTransform(D3DTS_VIEW, &g_D3DApp->view);
  // Negating this element turns the picture upside down, which also reverses the winding of
  // triangles on the screen.
  g_D3DApp->projection._22 = -g_D3DApp->projection._22;
  d->SetTransform(D3DTS_PROJECTION, &g_D3DApp->projection);

  if (s.sky) {
    // The sky has lighting off, so its vertex colour carries the light: the average of ambient and
    // light colour per channel, for example 0x40 and 0xFF give 0x9F.
    D3DCOLOR k = 0;
    for (int shift = 0; shift < 32; shift += 8)
      k |= (((kept_ambient >> shift) & 0xFF) + ((light_colour >> shift) & 0xFF)) / 2 << shift;
    D3DXMATRIX sky_turn, move, world;
    // A single angle here, not the doubled one of the camera: the sky plane is laid parallel to
    // the water and moved to the water point, sky_height above it.
    D3DXMatrixRotationAxis(&sky_turn, &axis, angle);
    D3DXMatrixTranslation(&move, s.water_point.x, s.water_point.y, s.water_point.z);
    D3DXMatrixMultiply(&world, &sky_turn, &move);
    g_D3DApp->world = world;
    d->SetTransform(D3DTS_WORLD, &world);
    set(D3DRS_CULLMODE, D3DCULL_NONE);
    set(D3DRS_LIGHTING, FALSE);
    set(D3DRS_AMBIENT, 0xFFFFFFFF);
    set(D3DRS_FOGENABLE, FALSE);
    set(D3DRS_ZENABLE, FALSE);
    set(D3DRS_ZWRITEENABLE, FALSE);
    // The scroll follows the model's own time and stands still without a model. A scroll of 0.01
    // at time 50 shifts the image by half its width.
    const float t = static_cast<float>(map && map->model ? map->model->local_time : 0.0);
    const float X = env.sky_extent_x, Z = env.sky_extent_z, h = env.sky_height, r = env.sky_repeat;
    const float a = env.sky_scroll_u * t, b = env.sky_scroll_v * t;
    struct sky_vertex_t {
      float x, y, z;
      D3DCOLOR color;
      float u, v;
    } quad[4] = {
        {-X, h, -Z, k, a, b}, {X, h, -Z, k, r + a, b}, {-X, h, Z, k, a, r + b}, {X, h, Z, k, r + a, r + b}};
    constexpr DWORD kSkyFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    D3DTexture::DrawPrimitive(s.sky.get(), kSkyFvf, quad, sizeof(sky_vertex_t));
    // Device fog is off for the sky, so fog is imitated by a second, untextured quad in the fog
    // colour at about half alpha.
    if (kept_fog) {
      for (sky_vertex_t& v : quad) v.color = (fog_color & 0x00FFFFFF) | 0x80000000;
      set(D3DRS_ALPHABLENDENABLE, TRUE);
      D3DTexture::DrawPrimitive(nullptr, kSkyFvf, quad, sizeof(sky_vertex_t));
    }
    set(D3DRS_ZENABLE, TRUE);
  }
  set(D3DRS_LIGHTING, kept_lighting);
  set(D3DRS_AMBIENT, kept_ambient);
  set(D3DRS_FOGENABLE, kept_fog);
  set(D3DRS_CLIPPLANEENABLE, 1);
  // Fixed-function drawing takes clip planes in world space, so the water plane is passed as it
  // is, as four consecutive floats from `a`.
  d->SetClipPlane(0, &s.water_plane.a);
  s.pass_flags = kPassReflect;
  CFieldMap::DrawPass(map);
  g_D3DApp->view = kept_view;
  g_D3DApp->projection = kept_projection;
  d->SetTransform(D3DTS_VIEW, &kept_view);
  d->SetTransform(D3DTS_PROJECTION, &kept_projection);
  set(D3DRS_CLIPPLANEENABLE, 0);
}

// Clears the target and draws the background image in the form the environment asks for. Lighting
// and fog come back from the kept values at the end, since both are off while most forms draw.
void draw_background(const SFieldEnvironment& env, const RECT& V, DWORD kept_lighting, DWORD kept_fog,
                     DWORD fog_color) {
  field_shared_t& s = FieldShared();
  const float bright = env.brightness;
  D3DCOLOR B = env.bg_color ? env.bg_color : kept_fog ? fog_color : 0xFF000000;
  if (bright != 1.0f) B = scale_color(B, bright);
  D3DTexture* image = s.background.get();
  // Without an image the clear is the whole background, and no render state has been touched yet.
  if (!image) {
    clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, B);
    return;
  }
  D3DCOLOR c;
  // The landscape covers only the part below the horizon, so the target needs a colour clear
  // first. The other forms fill the rectangle, and clearing depth is enough for them.
  if (env.bg_form == 3) {
    clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, B);
    c = B;
  } else {
    clear(D3DCLEAR_ZBUFFER, 0);
    c = bright != 1.0f ? scale_color(env.bg_color, bright) : env.bg_color;
  }
  set(D3DRS_ALPHABLENDENABLE, FALSE);
  set(D3DRS_ALPHATESTENABLE, FALSE);
  set(D3DRS_SRCBLEND, D3DBLEND_ONE);
  set(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  set(D3DRS_LIGHTING, FALSE);
  set(D3DRS_FOGENABLE, FALSE);
  set(D3DRS_ZENABLE, FALSE);
  set(D3DRS_ZWRITEENABLE, FALSE);
  switch (env.bg_form) {
    case 0: {
      address(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
      const int32_t dest[4] = {V.left, V.top, V.right, V.bottom};
      // The source is measured in image pixels: a value of 0.5 on an image 512 wide takes the left
      // 256.
      const int32_t source[4] = {0, 0, static_cast<int32_t>(image->source_width * env.bg_image_value1),
                                 static_cast<int32_t>(image->source_height * env.bg_image_value2)};
      image->DrawRect(dest, source, c, 0.0f);
      address(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
      break;
    }
    case 1:
      // Only u follows the camera here and can leave 0 to 1; v always spans exactly 0 to 1, so its
      // address mode is left alone.
      device()->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
      DrawBackgroundPipe(V, image, c, env);
      device()->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
      break;
    case 2:
      address(D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR);
      DrawBackgroundSphere(V, image, c, env);
      address(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
      break;
    // Fog is put back before this form draws, because DrawBackgroundLandscape reads the fog switch
    // from the device to decide whether its vertices carry a fog factor.
    case 3:
      address(D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR);
      set(D3DRS_FOGENABLE, kept_fog);
      DrawBackgroundLandscape(V, image, c, env);
      address(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
      break;
    default:
      break;
  }
  set(D3DRS_LIGHTING, kept_lighting);
  set(D3DRS_FOGENABLE, kept_fog);
  set(D3DRS_ZENABLE, TRUE);
  set(D3DRS_ZWRITEENABLE, TRUE);
}

// Puts the finished scene on the output and adds faint enlarged copies of a reduced version of it.
// Needs the scene target that Draw rendered into.
void draw_glare(const SFieldEnvironment& env, D3DTexture* output, const RECT& V) {
  field_shared_t& s = FieldShared();
  D3DTexture* scene = s.scene.get();
  D3DTexture* glare = s.glare.get();
  address(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
  const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
      {D3DRS_ALPHATESTENABLE, FALSE},   {D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_FOGENABLE, FALSE},        {D3DRS_LIGHTING, FALSE},
      {D3DRS_SPECULARENABLE, FALSE},    {D3DRS_ZENABLE, FALSE},          {D3DRS_ZWRITEENABLE, FALSE}};
  for (const auto& [state, value] : states) set(state, value);
  const float v_rect[4] = {static_cast<float>(V.left), static_cast<float>(V.top), static_cast<float>(V.right),
                           static_cast<float>(V.bottom)};
  // The visible part of the scene is squeezed into the small glare target; stretching it back over
  // the screen is what makes the added copies soft.
  if (glare) {
    D3D_SetRenderTarget(glare);
    whole_viewport(glare);
    const float whole[4] = {0, 0, static_cast<float>(glare->texture_width),
                            static_cast<float>(glare->texture_height)};
    scene->Draw(whole, v_rect, 0xFFFFFFFF, 0.0f);
  }
  D3D_SetRenderTarget(output);
  SetViewportRect(&V, 0.0f, 1.0f);
  // Without the reduced copy the scene goes to the output at full brightness and the glare is
  // skipped.
  if (!glare) {
    scene->Draw(v_rect, v_rect, 0xFFFFFFFF, 0.0f);
    address(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
    return;
  }
  // Drawn at 217 of 255, about 85 percent, which leaves headroom for the copies added on top.
  scene->Draw(v_rect, v_rect, 0xFFD9D9D9, 0.0f);
  set(D3DRS_ALPHABLENDENABLE, TRUE);
  set(D3DRS_SRCBLEND, D3DBLEND_ONE);
  set(D3DRS_DESTBLEND, D3DBLEND_ONE);
  const int N = env.glare_count1, K = env.glare_count2;
  const float lambda = env.glare_a, sigma = env.glare_b;
  const float W = static_cast<float>(back_width()), H = static_cast<float>(back_height());
  const auto grey = [](float g) {
    const DWORD c = channel(g);
    return 0xFF000000u | (c << 16) | (c << 8) | c;
  };
  if (N >= 2) {
    // The strength is shared among the N * K copies so that their sum stays near sigma: 0.3 over 4
    // * 2 copies gives 0.0375 each, a grey of 10.
    const D3DCOLOR colour = grey(sigma / static_cast<float>(N * K));
    for (int i = 0; i < N; ++i) {
      // The half step keeps the directions off the axes when N is 4: 45, 135, 225 and 315 degrees.
      const float phi = (static_cast<float>(i) + 0.5f) * 2.0f * kPi / static_cast<float>(N);
      for (int j = 1; j <= K; ++j) {
        const float k = static_cast<float>(j) / static_cast<float>(K);
        const float dx = W * lambda * k * std::cos(phi), dy = H * lambda * k * std::sin(phi);
        // On each axis only the edge lying in the direction moves, and it moves outward. The copy
        // is stretched and not shifted, so no uncovered strip appears at the opposite edge. With W
        // 800, lambda 0.06 and k 0.5, the 45 degree copy reaches about 17 pixels further right.
        float dest[4] = {v_rect[0], v_rect[1], v_rect[2], v_rect[3]};
        (dx < 0 ? dest[0] : dest[2]) += dx;
        (dy < 0 ? dest[1] : dest[3]) += dy;
        glare->Draw(dest, nullptr, colour, 0.0f);
      }
    }
  } else {
    // With fewer than two directions the K copies grow evenly around the centre, half of the
    // growth on each side.
    const D3DCOLOR colour = grey(sigma / static_cast<float>(K));
    for (int j = 1; j <= K; ++j) {
      const float k = static_cast<float>(j) / static_cast<float>(K);
      const float wx = W * lambda * k / 2, wy = H * lambda * k / 2;
      const float dest[4] = {v_rect[0] - wx, v_rect[1] - wy, v_rect[2] + wx, v_rect[3] + wy};
      glare->Draw(dest, nullptr, colour, 0.0f);
    }
  }
  set(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  set(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Blends the untouched scene back over the result with ordinary alpha; the nearer glare_c is to
  // 1, the less of the glare remains.
  if (env.glare_c > 0.0f) scene->Draw(v_rect, v_rect, (channel(env.glare_c) << 24) | 0x00FFFFFF, 0.0f);
  address(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
}

}  // namespace

// Smallest power of two, starting at 256, that is not below the shorter side: 1024 by 768 gives
// 1024, 1920 by 1080 gives 2048 and 320 by 240 gives 256.
int FieldBaseSize(UINT width, UINT height) {
  int size = 256;
  const UINT smaller = std::min(width, height);
  while (static_cast<UINT>(size) < smaller) size *= 2;
  return size;
}

// The first two sizes grow with the level, the last two depend only on base and divisor: base 1024
// with divisor 2 gives 64 and 512 for these. The divisions are whole-number ones. At level 0 the
// caller does not use the first two.
field_target_sizes_t FieldTargetSizes(int base, int level, int divisor) {
  const int power = Pow2(level - 1);
  return {power * (base / 4) / divisor, power * (base / 2) / divisor, (base / 8) / divisor, base / divisor};
}

// Null selects the whole back buffer. A rectangle's right and bottom edges are turned into a width
// and height, which is what the viewport takes.
HRESULT SetViewportRect(const RECT* rect, float min_z, float max_z) {
  if (!device()) return E_FAIL;
  D3DVIEWPORT9 v{0, 0, back_width(), back_height(), min_z, max_z};
  if (rect)
    v = D3DVIEWPORT9{static_cast<DWORD>(rect->left),
                     static_cast<DWORD>(rect->top),
                     static_cast<DWORD>(rect->right - rect->left),
                     static_cast<DWORD>(rect->bottom - rect->top),
                     min_z,
                     max_z};
  return D3D_SetViewport(v);
}

// Puts the fog factor into the alpha of a vertex colour, where 255 means no fog and 0 full fog.
// Linear fog from 100 to 500 at distance 200 gives 300 / 400 = 0.75, an alpha of 191. Any other
// mode returns the colour unchanged.
D3DCOLOR BackgroundFogColour(DWORD mode, float start, float end, float density, float distance,
                             D3DCOLOR color) {
  float e;
  switch (mode) {
    case D3DFOG_EXP:
      e = 1.0f / std::exp(density * distance);
      break;
    case D3DFOG_EXP2:
      e = 1.0f / std::exp((density * distance) * (density * distance));
      break;
    case D3DFOG_LINEAR:
      e = (end - distance) / (end - start);
      break;
    default:
      return color;
  }
  const DWORD alpha = e >= 1.0f ? 255u : e < 0.0f ? 0u : static_cast<DWORD>(e * 255.0f);
  return (color & 0x00FFFFFF) | (alpha << 24);
}

// Callback for WalkFrames that grows the box in `context`, a minimum and a maximum vector, by the
// subsets that receive shadows. It answers 1 on each path, also for entries it skips.
int ComputeReceiverBounds(CModel*, D3DXFRAME*, D3DMesh* container, ModelDrawEntry* entry, void* context) {
  if (!entry || !container) return 1;
  const bool pass = (entry->pass >= 1 && entry->pass <= 4) || entry->pass == 7;
  if (!pass || !entry->material_record || !(entry->flags & kMaterialReceiver)) return 1;
  auto* box = static_cast<D3DXVECTOR3*>(context);
  D3DXVECTOR3 lo, hi;
  // An inverted result means the subset held no vertices; merging it would spoil the box.
  if (SUCCEEDED(ComputeSubsetBounds(entry->vertices, &lo, &hi, container->MeshData.pMesh)) && lo.x <= hi.x) {
    D3DXVec3Minimize(&box[0], &box[0], &lo);
    D3DXVec3Maximize(&box[1], &box[1], &hi);
  }
  return 1;
}

HRESULT DrawBackgroundPipe(const RECT& rect, D3DTexture* image, D3DCOLOR color,
                           const SFieldEnvironment& env) {
  if (!image || !image->texture_width) return E_FAIL;
  const float yaw = yaw_of(g_D3DApp->target - g_D3DApp->eye);
  // The share of the texture that the image really fills, times the repeat value: 640 pixels in a
  // texture 1024 wide give 0.625.
  const float w = static_cast<float>(image->source_width) / static_cast<float>(image->texture_width) *
                  env.bg_image_value1;
  // A full turn of the camera runs through `w`, and the screen spans the field of view's share of
  // it. With w 1, a yaw of 90 degrees and a view of 60, u runs from 0.25 to about 0.417.
  const float u0 = w * yaw / (2 * kPi), u1 = u0 + w * env.perspective.fov / (2 * kPi);
  const float u[4] = {u0, u1, u0, u1}, v[4] = {0, 0, 1, 1};
  return draw_screen_quad(rect, image, color, u, v);
}

HRESULT DrawBackgroundSphere(const RECT& rect, D3DTexture* image, D3DCOLOR color,
                             const SFieldEnvironment& env) {
  if (!image || !image->texture_width || !image->texture_height) return E_FAIL;
  const D3DXVECTOR3 dir = g_D3DApp->target - g_D3DApp->eye;
  const float length = D3DXVec3Length(&dir);
  // Positive when looking down. The length test avoids a division by zero when eye and target
  // coincide.
  const float yaw = yaw_of(dir), pitch = length > 0 ? std::asin(-dir.y / length) : 0.0f;
  const float w = static_cast<float>(image->source_width) / static_cast<float>(image->texture_width) *
                  env.bg_image_value1;
  const float a = env.perspective.fov / (2 * kPi);
  // Centred on the yaw and reaching the full `a` to each side, unlike the pipe, which starts at
  // the yaw.
  const float u0 = w * (yaw / (2 * kPi) - a), u1 = w * (yaw / (2 * kPi) + a);
  const float hv = static_cast<float>(image->source_height) / static_cast<float>(image->texture_height) *
                   env.bg_image_value2;
  // Straight up maps to the top of the image, level to its middle and straight down to its bottom;
  // `half` is the reach above and below that point.
  const float vc = hv * (pitch / (kPi / 2) + 1) / 2, half = hv * env.perspective.aspect * a;
  const float u[4] = {u0, u1, u0, u1}, v[4] = {vc - half, vc - half, vc + half, vc + half};
  return draw_screen_quad(rect, image, color, u, v);
}

// Draws a flat ground at height bg_form_value from the horizon down to the bottom of the
// rectangle. Finding nothing to draw counts as success.
HRESULT DrawBackgroundLandscape(const RECT& rect, D3DTexture* image, D3DCOLOR color,
                                const SFieldEnvironment& env) {
  IDirect3DDevice9* d = device();
  if (!d || !image) return E_FAIL;
  D3DXVECTOR3 dh = g_D3DApp->target - g_D3DApp->eye;
  // Only the heading matters for the horizon, so the camera's pitch is taken out before the vector
  // is normalized.
  dh.y = 0;
  D3DXVec3Normalize(&dh, &dh);
  // Without fog the far point lies at no finite distance: the direction
  // itself (w = 0) projects to the horizon, where FLT_MAX would overflow.
  const D3DXVECTOR4 far_point = env.fog
                                    ? D3DXVECTOR4(g_D3DApp->target.x + dh.x * env.fog_end, env.bg_form_value,
                                                  g_D3DApp->target.z + dh.z * env.fog_end, 1)
                                    : D3DXVECTOR4(dh.x, 0, dh.z, 0);
  D3DXMATRIX vp;
  D3DXMatrixMultiply(&vp, &g_D3DApp->view, &g_D3DApp->projection);
  D3DXVECTOR4 f;
  D3DXVec4Transform(&f, &far_point, &vp);
  if (!(f.w > 0.0f)) return S_OK;  // the horizon is behind the camera
  RECT v = rect;
  // From clip space, where +1 is the top, to pixels: in a rectangle from 0 to 600, a height of 0.2
  // gives 0.8 * 300 = 240.
  const int yh = static_cast<int>((1.0f - f.y / f.w) * static_cast<float>((v.bottom - v.top) / 2)) + v.top;
  // A horizon below the rectangle leaves no ground in sight; one above the top edge leaves the
  // rectangle at its full height.
  if (yh >= v.bottom) return S_OK;
  if (yh > v.top) v.top = yh;
  const float w = static_cast<float>(v.right - v.left), h = static_cast<float>(v.bottom - v.top);
  const float corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  const float xs[4] = {static_cast<float>(v.left), static_cast<float>(v.right), static_cast<float>(v.left),
                       static_cast<float>(v.right)};
  const float ys[4] = {static_cast<float>(v.top), static_cast<float>(v.top), static_cast<float>(v.bottom),
                       static_cast<float>(v.bottom)};
  DWORD fog_mode = 0;
  DWORD range = 0;
  d->GetRenderState(D3DRS_RANGEFOGENABLE, &range);
  // Range-based fog exists only as vertex fog in Direct3D, so that switch decides which of the two
  // modes is in force.
  d->GetRenderState(range ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE, &fog_mode);
  const float start = bits_float(get(D3DRS_FOGSTART)), end = bits_float(get(D3DRS_FOGEND)),
              density = bits_float(get(D3DRS_FOGDENSITY));
  // Pretransformed vertices skip the stage that computes vertex fog, so each corner gets its
  // factor in the specular alpha.
  const bool fog_on = get(D3DRS_FOGENABLE) != 0;
  // The order must follow the vertex format used below: position with rhw, diffuse, specular, then
  // texture coordinates.
  struct land_vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color, specular;
    float u, v;
  } quad[4];
  const RECT zero_based{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR3 origin, direction, ground(0, env.bg_form_value, 0);
    ScreenPointToRay(&origin, &direction, corners[i][0], corners[i][1], &zero_based);
    // A level ray never meets the ground plane; the corner then keeps the starting point at the
    // origin.
    if (direction.y != 0.0f) {
      const float t = (env.bg_form_value - origin.y) / direction.y;
      ground = origin + direction * t;
    }
    D3DXVECTOR4 p;
    const D3DXVECTOR4 g4(ground.x, ground.y, ground.z, 1);
    D3DXVec4Transform(&p, &g4, &vp);
    // The true 1 / w makes the texture run in perspective towards the horizon; a constant would
    // stretch it evenly over the screen.
    const float rhw = p.w != 0.0f ? 1.0f / p.w : 0.0f;
    // Here the image values are world units per repeat: with a value of 100, x = 50 gives u = 0.5.
    quad[i] = {xs[i] - 0.5f,
               ys[i] - 0.5f,
               p.w != 0.0f ? p.z / p.w : 0.0f,
               rhw,
               color,
               fog_on ? BackgroundFogColour(fog_mode, start, end, density, p.w, color) : color,
               ground.x / env.bg_image_value1,
               -ground.z / env.bg_image_value2};
  }
  return D3DTexture::DrawPrimitive(image, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1,
                                   quad, sizeof(land_vertex_t));
}

// Makes, keeps or frees the shared resources to suit the environment and the settings. Resources
// that still fit are kept, so calling it for each frame is cheap. A failure clears the feature
// bit, and the bit is not set again here.
void CFieldMap::SetupRenderTargets(const SFieldEnvironment& env, CFieldMap* map) {
  field_shared_t& s = FieldShared();
  const int divisor = static_cast<int>(FieldReduceDivisor());
  // The divisor is shared through `reduction` while images load and goes back to 1 at the end.
  s.reduction = static_cast<uint32_t>(divisor);
  const int S = FieldBaseSize(back_width(), back_height());
  // Needed only for the shadow map; the other targets compare their own sizes in keep_target.
  const bool size_changed = S != s.base_size;
  s.base_size = S;
  // Bits the device cannot support go first, so nothing is made for them below.
  s.features = MaskFieldFlags(s.features, FieldDeviceCaps());

  // Level 0 means no water effects at all, and switching bump mapping off forces it.
  const int L = AppSettings.BumpEnable ? AppSettings.ReflectLevel : 0;
  const field_target_sizes_t sizes = FieldTargetSizes(S, L, divisor);
  if (L != 0 && (s.features & kMaterialReflect)) {
    // The sky image is loaded once and kept. Its failure costs only the sky, and the reflection
    // goes on without it.
    if ((s.features & kFieldSkyImage) && !env.sky.empty() && !s.sky &&
        !load_map_image(s.sky, env.sky, s.reduction))
      s.features &= ~kFieldSkyImage;
    if (!keep_target(s.reflect, sizes.reflect, sizes.reflect, "REFLECT")) s.features &= ~kMaterialReflect;
  } else {
    s.reflect.reset();
    s.sky.reset();
  }
  if (L != 0 && (s.features & kMaterialWaterWaves)) {
    if (!keep_target(s.under, sizes.under, sizes.under, "UNDER")) s.features &= ~kMaterialWaterWaves;
  } else {
    s.under.reset();
  }
  if (env.glare_count1 != 0 && env.glare_count2 != 0 && AppSettings.GlareEnable) {
    if (!keep_target(s.scene, static_cast<int>(back_width()), static_cast<int>(back_height()), "SCENE"))
      s.features &= ~kFieldGlare;
    if (!keep_target(s.glare, sizes.glare, sizes.glare, "GLARE")) s.features &= ~kFieldGlare;
  } else if (env.glare_count1 == 0 || env.glare_count2 == 0) {
    // An environment without glare copies loses the feature bit itself, while the user's setting
    // only frees the targets, so the glare can return when it is switched on again.
    s.features &= ~kFieldGlare;
  }
  // The two targets are useful only as a pair, so the failure of one frees both.
  if (!AppSettings.GlareEnable || !(s.features & kFieldGlare)) {
    s.scene.reset();
    s.glare.reset();
  }
  if ((s.features & kFieldBackgroundImage) && !env.bg_image.empty() && !s.background &&
      !load_map_image(s.background, env.bg_image, s.reduction))
    s.features &= ~kFieldBackgroundImage;

  if (env.shadowmap1 == 0.0f) s.features &= ~kFieldShadowBits;
  if (AppSettings.ShadowEnable && (s.features & kFieldShadowBits)) {
    if (!s.shadow || size_changed) {
      s.shadow.reset();
      auto made = std::make_unique<SFieldShadowRenderer>();
      const char* path = GetResourcePath(RESOURCE_FOLDER::SHADER, "ShadowMap");
      bool ok =
          path && SUCCEEDED(LoadD3DEffect(&made->effect, path)) &&
          SUCCEEDED(made->CreateShadowMap(static_cast<UINT>(sizes.shadow), static_cast<UINT>(sizes.shadow)));
      if (ok) {
        // Starts inverted, so the first receiver sets both corners. Without receivers the box
        // stays inverted.
        D3DXVECTOR3 box[2] = {D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX),
                              D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX)};
        if (map && map->model) map->model->WalkFrames(ComputeReceiverBounds, box);
        made->scene_min = box[0];
        made->scene_max = box[1];
        // Published only when both effect and map were made; otherwise `made` destroys the
        // unfinished renderer.
        s.shadow = std::move(made);
      } else {
        s.features &= ~kFieldShadowBits;
      }
    }
    // Copied on each call, so new environment values take effect without building the renderer
    // again.
    if (s.shadow) {
      s.shadow->darkness = env.shadowmap1;
      s.shadow->bias = env.shadowmap2;
    }
  }
  if (!AppSettings.ShadowEnable || !(s.features & kFieldShadowBits)) s.shadow.reset();

  // Shadows need the material shader too, even with bump mapping off.
  const bool shader_needed = (AppSettings.BumpEnable && (s.features & kMaterialNormalMap)) || s.shadow;
  if (shader_needed && !s.material_shader) {
    auto made = std::make_unique<SFieldMaterialShader>();
    const char* path = GetResourcePath(RESOURCE_FOLDER::SHADER, "NormalMap");
    if (path && SUCCEEDED(made->Load(path)))
      s.material_shader = std::move(made);
    else
      s.features &= ~kMaterialNormalMap;
  }
  if (shader_needed && s.material_shader) {
    if (ID3DXEffect* e = s.material_shader->fx()) {
      D3DXMATRIX projection;
      // Passed on at each call, so the shader follows a projection that changed since the last
      // frame.
      device()->GetTransform(D3DTS_PROJECTION, &projection);
      e->SetMatrix("mP", &projection);
    }
    const unsigned side = s.reflect ? static_cast<unsigned>(s.reflect.get()->texture_width) : 0;
    s.material_shader->size_a = side;
    s.material_shader->size_b = side;
  } else if (!shader_needed) {
    s.material_shader.reset();
  }
  s.reduction = 1;
}

// Renders the map into `output`, or into the scene target first when the glare is on, and puts the
// caller's render target back at the end. Without a device it does nothing and answers S_OK.
HRESULT CFieldMap::Draw(D3DTexture* output, const SFieldEnvironment* environment, const RECT* rect,
                        CFieldMap* map) {
  IDirect3DDevice9* d = device();
  field_shared_t& s = FieldShared();
  if (!d) return S_OK;
  // With no map given the first registered one is drawn; if there is none, null goes on to
  // DrawPass.
  if (!map && !s.maps.empty()) map = s.maps.front();
  // Without an environment the defaults stand in; nothing is made or cleared.
  const SFieldEnvironment& env = environment ? *environment : default_environment();
  if (environment) SetupRenderTargets(env, map);

  IDirect3DSurface9* kept_target = nullptr;
  // This call adds a reference to the surface, which is released after the target has been put
  // back.
  d->GetRenderTarget(0, &kept_target);
  D3DTexture* T = s.scene ? s.scene.get() : output;

  address(D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
  set(D3DRS_ALPHABLENDENABLE, FALSE);
  set(D3DRS_ALPHATESTENABLE, FALSE);
  set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  set(D3DRS_ALPHAREF, 96);
  set(D3DRS_ZENABLE, TRUE);
  // Stage 0 multiplies the texture by the current colour, and disabling stage 1 ends the chain
  // there.
  for (DWORD stage : {0u, 1u}) {
    d->SetTextureStageState(stage, D3DTSS_COLOROP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  }
  // Read before the passes, because the reflection and the background switch these states off and
  // restore them from these copies.
  const DWORD lighting = get(D3DRS_LIGHTING), ambient = get(D3DRS_AMBIENT), fog = get(D3DRS_FOGENABLE),
              fog_color = get(D3DRS_FOGCOLOR);
  // White stands in when lighting is off or light 0 is disabled or cannot be read.
  D3DCOLOR light_colour = 0xFFFFFFFF;
  BOOL light0 = FALSE;
  D3DLIGHT9 light{};
  if (lighting && SUCCEEDED(d->GetLightEnable(0, &light0)) && light0 && SUCCEEDED(d->GetLight(0, &light)))
    light_colour = to_argb(light.Diffuse);

  // The given rectangle wins, then the size of the target, and the back buffer when there is
  // neither.
  RECT V{0, 0, static_cast<LONG>(back_width()), static_cast<LONG>(back_height())};
  if (rect)
    V = *rect;
  else if (T)
    V = RECT{0, 0, T->texture_width, T->texture_height};

  // The reflection and under textures are filled before the main pass, so they are ready when it
  // draws. Both passes switch the render target.
  if (s.reflect) draw_reflection(env, map, light_colour, lighting, ambient, fog, fog_color);
  if (s.under) {
    D3D_SetRenderTarget(s.under.get());
    whole_viewport(s.under.get());
    clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF);
    s.pass_flags = kPassUnder;
    DrawPass(map);
  }
  // Setting a render target resets the viewport in Direct3D 9, so the rectangle must be applied
  // after it.
  D3D_SetRenderTarget(T);
  SetViewportRect(&V, 0.0f, 1.0f);
  if (environment) draw_background(env, V, lighting, fog, fog_color);
  // Cleared so that the main pass does not run with the flag of the pass before it.
  s.pass_flags = 0;
  DrawPass(map);
  // Must follow the main pass, since it reads the finished scene and is what brings it to
  // `output`.
  if (s.scene) draw_glare(env, output, V);
  call_hook_15();
  d->SetRenderTarget(0, kept_target);
  if (kept_target) kept_target->Release();
  return S_OK;
}
