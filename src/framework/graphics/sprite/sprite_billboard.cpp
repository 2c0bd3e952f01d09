/*
 * Turns the current frame of a sprite into screen-space triangle strips and draws them through
 * Direct3D 9. Drawing takes a snapshot of the camera values, builds the strips of one blend pass
 * from it, then submits them either as pre-transformed vertices or, for a lit sprite, as points
 * carried back to model space with one shared normal. Pixel position and size come from the
 * projected anchor alone, while the depths come from separate points that exist only to sort the
 * cells against the scene. Building strips touches no device state; drawing changes the material,
 * mip filter and culling, and puts them back at the end.
 */
#include "framework/graphics/sprite/sprite_billboard.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_cell_geometry.h"

namespace {

// The float nearest to pi, as the ground depth uses it.
constexpr float kPi = 3.1415927f;

struct projected_t {
  float x = 0.0f, y = 0.0f, depth = 0.0f, rhw = 0.0f;
  bool in_range = false;
};

// Projects a world point through the screen matrix. It keeps a reference to the view, so the view
// must outlive it.
class projector_t {
 public:
  explicit projector_t(const billboard_view_t& view) : view_(view) {}

  projected_t operator()(const D3DXVECTOR3& p) const {
    D3DXVECTOR4 h;
    D3DXVec3Transform(&h, &p, &view_.screen);
    projected_t out;
    // The reciprocal of w is kept because it doubles as the size factor of a cell: twice the w
    // gives half the pixels.
    out.rhw = 1.0f / h.w;
    out.x = h.x / h.w;
    out.y = h.y / h.w;
    out.depth = h.z / h.w;
    // Both limits count as inside, so a depth clamped to min_z or max_z is still a usable one.
    out.in_range = view_.min_z <= out.depth && out.depth <= view_.max_z;
    return out;
  }

 private:
  const billboard_view_t& view_;
};

// Texture coordinates of a source position (the size Direct3D gave the texture).
float texel_to_unit(float value, int32_t size) { return size > 0 ? value / static_cast<float>(size) : 0.0f; }

}  // namespace

// Without an application object the screen matrix is the identity and the inverse stays null,
// which turns the eye-ray depth off. Otherwise screen_inverse only points at the application
// object's matrix, so the result should be used at once rather than stored.
billboard_view_t CurrentBillboardView() {
  billboard_view_t view;
  if (!g_D3DApp) {
    D3DXMatrixIdentity(&view.screen);
    return view;
  }
  view.screen = g_D3DApp->screen_matrix;
  view.screen_inverse = g_D3DApp->screen_inverse;
  view.eye = g_D3DApp->eye;
  view.view_direction = g_D3DApp->view_direction;
  view.min_z = g_D3DApp->viewport.MinZ;
  view.max_z = g_D3DApp->viewport.MaxZ;
  view.pixel_scale = g_D3DApp->pixel_scale;
  return view;
}

// Each cell passes through the same stages: pass test, anchor projection, depth points, pixel
// rectangle, optional transform, then vertices. `out` is emptied first, so a sprite without a
// definition leaves no strips from an earlier call. A cell's texture number must be a valid index
// into both the blend modes and the textures of the definition.
void BuildBillboardStrips(const ISprite& sprite, int32_t pass, const billboard_view_t& view,
                          std::vector<billboard_strip_t>& out) {
  out.clear();
  const SpriteDefinition* def = sprite.definition;
  if (!def) return;
  const projector_t project(view);
  const bool clip = !(sprite.flags & kSpriteNoDepthClip);
  const bool ground = sprite.flags & (kSpriteGroundDepth | kSpriteGroundDepthEyeRay);
  const float u2p = sprite.units_to_pixels;
  const float sx = sprite.scale_x, sy = sprite.scale_y;
  const D3DXVECTOR3 anchor(sprite.x3 + sprite.x, sprite.y3 + sprite.y, sprite.z3 + sprite.depth);
  // Moved toward the eye by scale_z world units. It feeds only the depth points, so scale_z
  // changes the sorting without moving or resizing the picture.
  const D3DXVECTOR3 near_anchor = anchor - view.view_direction * sprite.scale_z;
  // Height is traded for z when depths are taken: with depth_step 1, a point 2 units up is
  // projected as if its z were 0.3 greater.
  const float tilt = 0.15f * sprite.depth_step;
  auto depth_point = [&](const D3DXVECTOR3& p, float shift) {
    return project(D3DXVECTOR3(p.x, p.y, p.z + p.y * tilt + shift));
  };
  // Where a point of the ground form leaves the depth range, its depth is
  // kept inside the range and it takes the anchor's rhw, so the cell still
  // draws with a usable depth.
  auto keep_in_range = [&](projected_t& p, const projected_t& a) {
    if (!clip || p.in_range) return;
    p.depth = std::clamp(p.depth, view.min_z, view.max_z);
    p.rhw = a.rhw;
  };

  bool have_pivot = false;
  float pivot_x = 0.0f, pivot_y = 0.0f;
  int32_t k = -1;
  for (const sprite_cell_t& cell : def->cells) {
    if (static_cast<int32_t>(cell.frame) != sprite.current_frame) continue;
    // Counted before the pass test, so a cell keeps the same place in the depth order whichever
    // pass draws it.
    ++k;
    const int32_t own_mode = def->blend_modes[static_cast<size_t>(cell.texture)];
    // Pass 5 ignores the sprite's blend override and takes the cells whose texture has a mode
    // below 5; other passes compare the effective mode.
    const bool in_pass =
        pass == 5 ? own_mode < 5 : SpriteEffectiveBlend(sprite.blend_override, own_mode) == pass;
    if (!in_pass) continue;
    const projected_t a = project(anchor);
    if (clip && !a.in_range) continue;

    const sprite_cell_edges_t e = SpriteCellEdges(cell, sprite.flags);
    // Later cells of the frame get a lower z so that they separate from earlier ones: with
    // depth_step 1 the first cell has shift 0, the second -1.75 and the third -3.5.
    const float shift = -1.75f * static_cast<float>(k) * sprite.depth_step;
    // Cell edges are pixels growing downward while world y grows upward, hence the subtraction.
    // With 64 units_to_pixels and scale 1, a top edge of -64 lies one world unit above the anchor.
    const float y_top = near_anchor.y - e.top * sy / u2p;
    const float y_bottom = near_anchor.y - e.bottom * sy / u2p;
    projected_t d0, d1, d2;
    float f = 1.0f;
    if (!ground) {
      d0 = depth_point(D3DXVECTOR3(near_anchor.x, y_top + near_anchor.y, near_anchor.z), shift);
      d1 = depth_point(D3DXVECTOR3(near_anchor.x, y_bottom + near_anchor.y, near_anchor.z), shift);
      // The upright form drops the whole cell when either end leaves the depth range; the ground
      // form clamps instead.
      if (clip && (!d0.in_range || !d1.in_range)) continue;
    } else {
      // Depth points of the top edge, the anchor line and the bottom edge. The part below the
      // anchor is laid down at anchor height and moved along z instead of y. With a view direction
      // y of -0.5 and a bottom 1 unit below, z drops by 0.5 * pi, about 1.57; looking straight
      // down it does not move.
      D3DXVECTOR3 q[3] = {
          D3DXVECTOR3(near_anchor.x, y_top, near_anchor.z),
          near_anchor,
          D3DXVECTOR3(
              near_anchor.x, near_anchor.y,
              near_anchor.z - (1.0f - std::fabs(view.view_direction.y)) * kPi * (near_anchor.y - y_bottom)),
      };
      if (cell.scale[0] != 1.0f || cell.scale[1] != 1.0f) {
        const float cx = near_anchor.x + (e.left + e.right) / 2 * sx / u2p;
        const float cy = near_anchor.y + (e.top + e.bottom) / 2 * sy / u2p;
        for (D3DXVECTOR3& p : q) {
          p.x = cx + (p.x - cx) * cell.scale[0];
          p.y = cy + (p.y - cy) * cell.scale[1];
        }
      }
      d0 = depth_point(q[0], shift);
      d1 = depth_point(q[1], shift);
      d2 = depth_point(q[2], shift);
      keep_in_range(d0, a);
      keep_in_range(d1, a);
      keep_in_range(d2, a);
      // A cell of no height has no part below the anchor line to lay down.
      if (e.bottom != e.top) f = -e.top / (e.bottom - e.top);
    }

    // Pixels on screen per sprite pixel at the anchor's distance. Using the anchor's rhw for all
    // edges keeps the cell flat to the screen.
    const float k_px = view.pixel_scale * a.rhw / u2p;
    const float left = a.x + e.left * k_px * sx, right = a.x + e.right * k_px * sx;
    const float top = a.y + e.top * k_px * sy, bottom = a.y + e.bottom * k_px * sy;
    // The first cell that gets this far sets the pivot for the rest, so the cells of a pass turn
    // together as one picture. Screen y grows downward, so a positive offset puts the pivot above
    // the anchor, or below it when mirrored vertically.
    if (sprite.rotation != 0.0f && !have_pivot) {
      have_pivot = true;
      pivot_x = a.x;
      pivot_y =
          std::isnan(sprite.pivot_offset_y)
              ? (top + bottom) / 2
              : a.y + k_px *
                          ((sprite.flags & kSpriteMirrorY) ? sprite.pivot_offset_y : -sprite.pivot_offset_y) *
                          sy;
    }
    // Triangle strip order: top left, top right, bottom left, bottom right. The texture
    // coordinates below rely on it.
    D3DXVECTOR2 corners[4] = {D3DXVECTOR2(left, top), D3DXVECTOR2(right, top), D3DXVECTOR2(left, bottom),
                              D3DXVECTOR2(right, bottom)};
    const bool cell_shaped = e.rotated || cell.scale[0] != 1.0f || cell.scale[1] != 1.0f;
    const bool transformed = cell_shaped || sprite.rotation != 0.0f;
    if (transformed) {
      D3DXMATRIX m;
      D3DXMatrixIdentity(&m);
      // D3DX multiplies row vectors, so the factors apply from left to right. The cell is scaled
      // and turned about its own centre first, and only then does the sprite's rotation carry it
      // about the pivot; swapping the two would turn the cell about a centre that has already
      // moved.
      if (cell_shaped) {
        const float cx = (left + right) / 2, cy = (top + bottom) / 2;
        D3DXMATRIX to_centre, scale, turn, back;
        D3DXMatrixTranslation(&to_centre, -cx, -cy, 0.0f);
        D3DXMatrixScaling(&scale, cell.scale[0], cell.scale[1], 1.0f);
        D3DXMatrixRotationYawPitchRoll(&turn, e.yaw, e.pitch, e.roll);
        D3DXMatrixTranslation(&back, cx, cy, 0.0f);
        m = to_centre * scale * turn * back;
      }
      if (sprite.rotation != 0.0f) {
        D3DXMATRIX to_pivot, turn, back;
        D3DXMatrixTranslation(&to_pivot, -pivot_x, -pivot_y, 0.0f);
        D3DXMatrixRotationZ(&turn, sprite.rotation);
        D3DXMatrixTranslation(&back, pivot_x, pivot_y, 0.0f);
        m = m * to_pivot * turn * back;
      }
      D3DXVec2TransformCoordArray(corners, sizeof(D3DXVECTOR2), corners, sizeof(D3DXVECTOR2), &m, 4);
    }

    billboard_strip_t strip;
    strip.texture = def->textures[static_cast<size_t>(cell.texture)];
    strip.anchor_depth = a.depth;
    // A missing texture gives size 0, for which texel_to_unit returns 0 instead of dividing.
    const int32_t tw = strip.texture ? strip.texture->texture_width : 0;
    const int32_t th = strip.texture ? strip.texture->texture_height : 0;
    const float ul = texel_to_unit(e.source_left, tw), ur = texel_to_unit(e.source_right, tw);
    const float vt = texel_to_unit(e.source_top, th), vb = texel_to_unit(e.source_bottom, th);
    const D3DCOLOR c = sprite.color;
    // Only an untransformed cell can be split, because the six vertices are built from the plain
    // rectangle edges and the anchor's screen row, not from `corners`.
    if (ground && f < 1.0f && !transformed) {
      float bottom_depth = d2.depth;
      // Casts a ray from the eye through each bottom corner onto the horizontal plane at the
      // anchor's height and takes the smaller of the hit depths. It replaces the laid-down depth
      // only when it is smaller still. The eye must be above that plane, and a ray parallel to it
      // is passed over.
      if ((sprite.flags & kSpriteGroundDepthEyeRay) && view.screen_inverse && view.eye.y > anchor.y) {
        D3DXPLANE plane;
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXPlaneFromPointNormal(&plane, &anchor, &up);
        float smallest = bottom_depth;
        bool found = false;
        for (float sx_screen : {left, right}) {
          const D3DXVECTOR3 screen_point(sx_screen, bottom, d2.depth);
          D3DXVECTOR3 world, hit, hit_screen;
          D3DXVec3TransformCoord(&world, &screen_point, view.screen_inverse);
          if (!D3DXPlaneIntersectLine(&hit, &plane, &world, &view.eye)) continue;
          D3DXVec3TransformCoord(&hit_screen, &hit, &view.screen);
          smallest = found ? std::min(smallest, hit_screen.z) : hit_screen.z;
          found = true;
        }
        if (found && smallest < bottom_depth) bottom_depth = smallest;
      }
      const float v_mid = vt + (vb - vt) * f;
      // One rhw for all vertices makes the texture interpolate linearly across the screen,
      // although the depths differ from row to row.
      const float rhw = d1.rhw;
      strip.vertex_count = 6;
      strip.vertices[0] = {left, top, d0.depth, rhw, c, ul, vt};
      strip.vertices[1] = {right, top, d0.depth, rhw, c, ur, vt};
      strip.vertices[2] = {left, a.y, d1.depth, rhw, c, ul, v_mid};
      strip.vertices[3] = {right, a.y, d1.depth, rhw, c, ur, v_mid};
      strip.vertices[4] = {left, bottom, bottom_depth, rhw, c, ul, vb};
      strip.vertices[5] = {right, bottom, bottom_depth, rhw, c, ur, vb};
    } else {
      // Unsplit cells use two depths, d0 for the top edge and d1 for the bottom. In the ground
      // form d1 belongs to the anchor line, so the bottom edge then takes that depth.
      const float rhw = d0.rhw;
      strip.vertex_count = 4;
      strip.vertices[0] = {corners[0].x, corners[0].y, d0.depth, rhw, c, ul, vt};
      strip.vertices[1] = {corners[1].x, corners[1].y, d0.depth, rhw, c, ur, vt};
      strip.vertices[2] = {corners[2].x, corners[2].y, d1.depth, rhw, c, ul, vb};
      strip.vertices[3] = {corners[3].x, corners[3].y, d1.depth, rhw, c, ur, vb};
    }
    out.push_back(strip);
  }
}

// Gathers the enabled lights that reach the anchor, weighs each by brightness and distance, and
// blends their halfway directions from strongest to weakest. With a null device or no usable light
// the result is the unit vector toward the eye.
D3DXVECTOR3 BillboardLightNormal(IDirect3DDevice9* device, const D3DXVECTOR3& anchor,
                                 const D3DXVECTOR3& eye) {
  D3DXVECTOR3 e;
  const D3DXVECTOR3 to_eye = eye - anchor;
  D3DXVec3Normalize(&e, &to_eye);
  struct taken_t {
    int32_t index;
    float weight;
    D3DLIGHT9 light;
    D3DXVECTOR3 halfway;
  };
  // One slot for each light index the loop tries, so `count` cannot run past the end.
  taken_t taken[8];
  int count = 0;
  for (DWORD i = 0; i < 8 && device; ++i) {
    BOOL enabled = FALSE;
    D3DLIGHT9 light{};
    if (FAILED(device->GetLightEnable(i, &enabled)) || !enabled || FAILED(device->GetLight(i, &light)))
      continue;
    float attenuation = 1.0f;
    // A directional light has no position, so it keeps attenuation 1. Spot lights are handled like
    // point lights, without regard to their cone.
    if (light.Type != D3DLIGHT_DIRECTIONAL) {
      const D3DXVECTOR3 position(light.Position.x, light.Position.y, light.Position.z);
      const D3DXVECTOR3 apart = anchor - position;
      const float d = D3DXVec3Length(&apart);
      if (d > light.Range) continue;
      attenuation = 1.0f / (light.Attenuation0 + light.Attenuation1 * d + light.Attenuation2 * d * d);
      // Written as a negated test so that a NaN is rejected as well as zero and negative values.
      if (!(attenuation > 0.0f)) continue;
    }
    const float r = light.Diffuse.r, g = light.Diffuse.g, b = light.Diffuse.b;
    // HSL lightness of the diffuse colour: (1, 0.5, 0) gives 0.5. At an attenuation of 0.5 the
    // light's weight becomes 0.25.
    const float lightness = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
    if (!(lightness > 0.0f)) continue;
    taken[count++] = {static_cast<int32_t>(i), lightness * attenuation, light, {}};
  }
  if (count == 0) return e;
  for (int i = 0; i < count; ++i) {
    const D3DLIGHT9& light = taken[i].light;
    // Points the way the light travels, from the light to the anchor, so that it matches the
    // stored direction of a directional light.
    D3DXVECTOR3 l = light.Type == D3DLIGHT_DIRECTIONAL
                        ? D3DXVECTOR3(light.Direction.x, light.Direction.y, light.Direction.z)
                        : anchor - D3DXVECTOR3(light.Position.x, light.Position.y, light.Position.z);
    D3DXVec3Normalize(&l, &l);
    // Since `e` points to the eye, l - e lies halfway between the light's path and the line of
    // sight, both leading away from the viewer's side. The final negation turns it back: a light
    // shining from the eye has l = -e and returns e.
    const D3DXVECTOR3 half = (l - e) / 2.0f;
    D3DXVec3Normalize(&taken[i].halfway, &half);
  }
  // Strongest first keeps each blend factor at 0.5 or less. Being stable, the sort leaves equal
  // weights in device index order, so the normal does not depend on how ties fall.
  std::stable_sort(taken, taken + count,
                   [](const taken_t& a, const taken_t& b) { return a.weight > b.weight; });
  D3DXVECTOR3 d = taken[0].halfway;
  float w = taken[0].weight;
  for (int i = 1; i < count && w > 0.0f; ++i) {
    // Weights 1 and 0.5 give t = 0.25 and a running weight of 0.875; a third light of 0.35 then
    // gets t = 0.2. Equal weights give 0.5, an even mix.
    const float t = taken[i].weight / w * 0.5f;
    if (t <= 0.0f) break;
    w += (taken[i].weight - w) * t;
    const D3DXVECTOR3 blended = d + (taken[i].halfway - d) * t;
    D3DXVec3Normalize(&d, &blended);
  }
  return -d;
}

// Draws the cells of one blend pass and restores the states it saved. The texture and vertex
// format stay as the last strip set them.
void ISprite::DrawTransformed(int32_t pass) {
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!definition || !device) return;
  const bool lit = flags & kSpriteLit;
  const D3DXVECTOR3 anchor(x3 + x, y3 + y, z3 + depth);
  D3DMATERIAL9 saved_material{};
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX projection, view, world;
  D3DXVECTOR3 normal(0.0f, 0.0f, 0.0f);
  if (lit) {
    device->GetMaterial(&saved_material);
    device->GetViewport(&viewport);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_WORLD, &world);
    // Lit vertices carry no colour, so the sprite's colour goes into the material instead.
    // Brightness scales red, green and blue but not alpha.
    const float level = brightness / 255.0f;
    D3DMATERIAL9 material{};
    material.Diffuse = {((color >> 16) & 0xFF) * level, ((color >> 8) & 0xFF) * level, (color & 0xFF) * level,
                        (color >> 24) / 255.0f};
    material.Ambient = material.Diffuse;
    device->SetMaterial(&material);
    normal = BillboardLightNormal(device, anchor, g_D3DApp->eye);
  }
  DWORD saved_mip = D3DTEXF_NONE, min_filter = D3DTEXF_NONE, saved_cull = D3DCULL_CCW;
  device->GetSamplerState(0, D3DSAMP_MIPFILTER, &saved_mip);
  device->GetSamplerState(0, D3DSAMP_MINFILTER, &min_filter);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, SpriteMipFilter(flags, min_filter));
  device->GetRenderState(D3DRS_CULLMODE, &saved_cull);
  // A negative scale or a cell turned in 3-D can reverse the winding, and culling would then drop
  // its triangles.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

  static std::vector<billboard_strip_t> strips;  // kept between draws: no allocation per frame
  BuildBillboardStrips(*this, pass, CurrentBillboardView(), strips);
  // A fully transparent sprite submits nothing, but still passes through the state restore and is
  // marked as drawn.
  if (color >> 24) {
    for (const billboard_strip_t& strip : strips) {
      const HRESULT hr = device->SetTexture(0, strip.texture ? strip.texture->texture : nullptr);
      if (FAILED(hr)) LogD3DError("D3D_SetTexture", hr);
      // A strip of n vertices holds n - 2 triangles: 4 give 2, 6 give 4.
      const UINT triangles = static_cast<UINT>(strip.vertex_count - 2);
      if (!lit) {
        device->SetFVF(kD3DTlVertexFvf);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, strip.vertices, sizeof(d3d_tl_vertex_t));
        continue;
      }
      struct lit_vertex_t {
        float x, y, z, nx, ny, nz, u, v;
      };
      D3DXVECTOR3 points[6];
      // Lit strips take the anchor's depth at every vertex, not the sorting depths, so they
      // unproject onto one flat plane. The matrices are the ones read from the device above, which
      // must still be set so that the device projects the points back to the same pixels.
      for (int i = 0; i < strip.vertex_count; ++i)
        points[i] = D3DXVECTOR3(strip.vertices[i].x, strip.vertices[i].y, strip.anchor_depth);
      D3DXVec3UnprojectArray(points, sizeof(D3DXVECTOR3), points, sizeof(D3DXVECTOR3), &viewport, &projection,
                             &view, &world, static_cast<unsigned>(strip.vertex_count));
      lit_vertex_t v[6];
      for (int i = 0; i < strip.vertex_count; ++i)
        v[i] = {points[i].x, points[i].y, points[i].z,         normal.x,
                normal.y,    normal.z,    strip.vertices[i].u, strip.vertices[i].v};
      device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, v, sizeof(lit_vertex_t));
    }
  }
  device->SetRenderState(D3DRS_CULLMODE, saved_cull);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, saved_mip);
  if (lit) device->SetMaterial(&saved_material);
  // Keeps DrawAll from drawing the sprite again this frame. It is set even when the pass had no
  // strips, but not when the definition or device is missing.
  drawn = 1;
}
