// Drawing a figure through a render pre-process: the stencil mask, the
// silhouette and colour passes, per-part blend, address and filter states,
// and the figure's screen bounds.
#include <algorithm>
#include <climits>
#include <cmath>

#include "field/articulated/articulated.h"
#include "field/articulated/render_preprocess.h"
#include "framework/graphics/d3d_application.h"

namespace articulated {

namespace {

// Draws the parts of the draw list through a render pre-process and measures them on screen. Draw
// refreshes the geometry, sets the device states for masked or plain drawing, and lets DrawParts
// hand each drawable part to DrawPart. The pre-process caches the last blend code, address mode
// and filters across parts, so code that changes blending behind the cache has to reset
// last_code_. In mask mode the parts first mark the stencil and are then coloured where it
// matches.
constexpr WORD kQuadIndices[] = {2, 0, 1, 1, 3, 2};
// Corners 0, 1, 3, 2 run round the outline and 4 is the centre, so each triangle joins one edge to
// the centre.
constexpr WORD kFanIndices[] = {0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0, 4};

// DrawPart dereferences cell_map unchecked, so this test has to come first.
bool drawable(const part_state_t& s) { return s.part->type == SsPartType_normal && s.cell_map; }

// Codes 1 to 4 use override slots 0 to 3, and a zero slot keeps the code. With slots {0, 3, 0, 0},
// code 2 becomes 3; the result is not looked up again.
int code_of(const part_set_t& parts, const part_state_t& s) {
  int code = s.blend_code;
  if (parts.blend_override && code >= 1 && code <= 4 && (*parts.blend_override)[code - 1] != 0)
    code = (*parts.blend_override)[code - 1];
  return code;
}

// The binary search needs an ascending list. A null filter passes every code, while an empty list
// drops them all.
bool filtered_out(const std::vector<int>* filter, int code) {
  return filter && !std::binary_search(filter->begin(), filter->end(), code);
}

}  // namespace

bool CArticulated::DrawPart(CRenderPreprocess& pre, part_state_t& s, bool blend_states, bool snapping,
                            const std::vector<int>* filter) {
  IDirect3DDevice9* device = pre.device_;
  const int code = code_of(parts, s);
  if (filtered_out(filter, code)) return false;
  // Without blend states the parts share the value -1, so a run of them sets the blend only once.
  int d = blend_states ? code : -1;
  if (d != pre.last_code_) {
    pre.last_code_ = d;
    // The hook is told of a change in two steps: first the code it last chose, with true, then the
    // new code, with false. Its answer to the second call is the blend that is set. The value 5 in
    // last_reported_ means there is no earlier code to close.
    if (blend_states && blend_hook) {
      if (pre.multiply_stage_) pre.SetMultiplyStage(false);
      auto self = shared_from_this();
      if (pre.last_reported_ != 5) {
        const int previous = pre.last_reported_;
        pre.last_reported_ = 5;
        blend_hook(self, previous, true);
      }
      d = blend_hook(self, d, false);
      pre.last_reported_ = d;
    }
    pre.SetBlend(d);
  }
  const SsCellMap* map = s.cell_map->data;
  const DWORD address = map->wrapMode == SsTexWrapMode_clamp    ? D3DTADDRESS_CLAMP
                        : map->wrapMode == SsTexWrapMode_mirror ? D3DTADDRESS_MIRROR
                                                                : D3DTADDRESS_WRAP;
  if (address != pre.last_address_) {
    pre.last_address_ = address;
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
  }
  // A cell map can only raise filtering to linear; its other filter settings leave the
  // pre-process's filters in force.
  const bool linear = map->overrideTexSettings && map->filterMode == SsTexFilterMode_linear;
  const DWORD mag = linear ? D3DTEXF_LINEAR : pre.mag_filter_,
              min = linear ? D3DTEXF_LINEAR : pre.min_filter_;
  if (mag != pre.last_mag_) device->SetSamplerState(0, D3DSAMP_MAGFILTER, pre.last_mag_ = mag);
  if (min != pre.last_min_) device->SetSamplerState(0, D3DSAMP_MINFILTER, pre.last_min_ = min);

  const int count = s.vertex_count();
  d3d_tl_vertex_t snapped[5];
  const d3d_tl_vertex_t* vertices = s.vertices.data();
  // With a non-linear filter, corners move to half-pixel positions so that texels line up with
  // pixels: 10.3 becomes 9.5 and 10.7 becomes 10.5. The copy leaves the stored vertices as they
  // are for later frames and for GetBounds.
  if (snapping && (mag < D3DTEXF_LINEAR || min < D3DTEXF_LINEAR)) {
    for (int i = 0; i < count; ++i) {
      snapped[i] = s.vertices[i];
      snapped[i].x = std::floor(snapped[i].x + 0.5f) - 0.5f;
      snapped[i].y = std::floor(snapped[i].y + 0.5f) - 0.5f;
    }
    vertices = snapped;
  }
  const HRESULT hr = D3D_SetTexture(0, s.cell_map->texture ? s.cell_map->texture->get() : nullptr);
  if (FAILED(hr)) LogD3DError("D3D_SetTexture", hr);
  const WORD* indices = count == 5 ? kFanIndices : kQuadIndices;
  const UINT triangles = count == 5 ? 4 : 2;
  auto draw = [&] {
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, triangles, indices, D3DFMT_INDEX16, vertices,
                                   sizeof(d3d_tl_vertex_t));
  };
  DWORD z_write = 0;
  if (pre.alpha_reference_ != 0 && SUCCEEDED(device->GetRenderState(D3DRS_ZWRITEENABLE, &z_write)) &&
      z_write) {
    // Texels that pass the alpha test write depth; the rest blend without it.
    DWORD func = D3DCMP_ALWAYS, ref = 0;
    device->GetRenderState(D3DRS_ALPHAFUNC, &func);
    device->GetRenderState(D3DRS_ALPHAREF, &ref);
    device->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(pre.alpha_reference_));
    draw();
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    // The comparison constants run from 1 to 8 with complements adding up to 9, so GREATEREQUAL
    // (7) turns into LESS (2). Each texel therefore passes in exactly one of the two draws.
    device->SetRenderState(D3DRS_ALPHAFUNC, 9 - func);
    draw();
    // The states are put back so that the next part reads the same function, reference and depth
    // write setting.
    device->SetRenderState(D3DRS_ALPHAFUNC, func);
    device->SetRenderState(D3DRS_ALPHAREF, ref);
    device->SetRenderState(D3DRS_ZWRITEENABLE, z_write);
  } else {
    draw();
  }
  return true;
}

// The list ascends by priority, so forward order paints higher priorities over lower ones, and
// reverse order visits the highest first.
void CArticulated::DrawParts(CRenderPreprocess& pre, bool reverse, bool blend_states, bool snapping) {
  const size_t n = parts.draw_list.size();
  for (size_t k = 0; k < n; ++k) {
    part_state_t& s = *parts.draw_list[reverse ? n - 1 - k : k];
    if (drawable(s)) DrawPart(pre, s, blend_states, snapping, pre.blend_filter);
  }
}

void CArticulated::Draw(CRenderPreprocess& pre, int a, int b) {
  IDirect3DDevice9* device = pre.device_;
  if (!device) return;
  bool drawn = parts.visible && parts.alpha > 0 && (parts.color >> 24) != 0;
  // The hook has the last word: it also runs for an invisible figure and may set drawn either way.
  if (draw_hook) draw_hook(shared_from_this(), drawn, a, b);
  if (!drawn || !animation) return;
  // With a ground height set, the vertices also depend on the camera, so a new camera stamp makes
  // them stale.
  if (!std::isnan(parts.ground_height) && parts.camera_stamp != CameraStamp()) {
    parts.camera_stamp = CameraStamp();
    parts.vertices_need_placing = true;
  }
  if (placement.three_d) Place(&pre.camera_);
  // The negated test also rejects a NaN depth, and a figure outside 0 to 1 skips the evaluation in
  // Refresh.
  if (!(placement.screen[2] >= 0 && placement.screen[2] <= 1)) return;
  Refresh(&pre.camera_);
  // Resetting the cached code makes the first part announce its blend to the hook again.
  if (blend_hook) pre.last_code_ = 5;

  auto rs = [device](D3DRENDERSTATETYPE s, DWORD v) { device->SetRenderState(s, v); };
  if (pre.mask_mode_) {
    pre.BeginMask();
    DWORD zfunc = pre.Saved(D3DRS_ZFUNC).value_or(D3DCMP_LESS);
    // Equality is taken out of the depth test, so that with depth writes on, the first of two
    // parts at equal depth keeps the pixel. That is why the mask is drawn in reverse, highest
    // priority first.
    if (zfunc == D3DCMP_LESSEQUAL)
      zfunc = D3DCMP_LESS;
    else if (zfunc == D3DCMP_GREATEREQUAL)
      zfunc = D3DCMP_GREATER;
    rs(D3DRS_ZFUNC, zfunc);
    rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    rs(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    rs(D3DRS_ALPHAREF, pre.Saved(D3DRS_ALPHAREF).value_or(0));
    rs(D3DRS_ALPHATESTENABLE, pre.Saved(D3DRS_ALPHATESTENABLE).value_or(1));
    rs(D3DRS_ZENABLE, pre.Saved(D3DRS_ZENABLE).value_or(1));
    rs(D3DRS_ZWRITEENABLE, pre.Saved(D3DRS_ZWRITEENABLE).value_or(1));
    rs(D3DRS_COLORWRITEENABLE, 0);
    DrawParts(pre, true, false, true);
    // The mask has already settled alpha and depth, so from here the stencil alone decides. A
    // strict depth test would reject the very pixels the mask has just written.
    rs(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    rs(D3DRS_ALPHATESTENABLE, 0);
    rs(D3DRS_ZENABLE, 0);
    rs(D3DRS_ZWRITEENABLE, 0);
    rs(D3DRS_COLORWRITEENABLE, pre.Saved(D3DRS_COLORWRITEENABLE).value_or(0xF));
    if (parts.silhouette != 0) {
      auto* pre3d = dynamic_cast<detail::CRenderPreprocess3D*>(&pre);
      if (pre3d && pre3d->has_rect) {
        // The three opacities multiply: full silhouette and colour alpha with parts.alpha at 0.5
        // gives 0.5.
        const float w = static_cast<float>(parts.silhouette >> 24) / 255.0f *
                        (static_cast<float>(parts.color >> 24) / 255.0f) * parts.alpha;
        if (w > 0) {
          rs(D3DRS_ALPHABLENDENABLE, 1);
          rs(D3DRS_SEPARATEALPHABLENDENABLE, 0);
          rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
          rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
          rs(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
          rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
          rs(D3DRS_SCISSORTESTENABLE, 0);
          rs(D3DRS_CULLMODE, D3DCULL_NONE);
          pre.last_code_ = 5;  // the states above are not those of any part code
          const D3DCOLOR c = (parts.silhouette & 0x00FFFFFF) |
                             (static_cast<D3DCOLOR>(std::min(255, SafeInt(w * 255.0f))) << 24);
          // Pixel centres lie on whole coordinates, so a rectangle from 10 to 20 becomes 9.5 to
          // 19.5 and covers pixels 10 to 19.
          const float l = static_cast<float>(pre3d->rect.x1) - 0.5f,
                      t = static_cast<float>(pre3d->rect.y1) - 0.5f,
                      r = static_cast<float>(pre3d->rect.x2) - 0.5f,
                      b = static_cast<float>(pre3d->rect.y2) - 0.5f;
          const d3d_tl_vertex_t quad[4] = {
              {l, t, 0, 1, c, 0, 0}, {r, t, 0, 1, c, 0, 0}, {l, b, 0, 1, c, 0, 0}, {r, b, 0, 1, c, 0, 0}};
          D3D_SetTexture(0, nullptr);
          device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices, D3DFMT_INDEX16, quad,
                                         sizeof(d3d_tl_vertex_t));
        }
      } else {
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        rs(D3DRS_TEXTUREFACTOR, parts.silhouette);
        // Each drawn pixel clears its stencil mark, so overlapping parts do not blend the
        // silhouette twice.
        rs(D3DRS_STENCILPASS, D3DSTENCILOP_ZERO);
        DrawParts(pre, false, true, false);
      }
    } else {
      DrawParts(pre, false, true, false);
    }
  } else {
    rs(D3DRS_STENCILENABLE, 0);
    rs(D3DRS_ZFUNC, pre.Saved(D3DRS_ZFUNC).value_or(D3DCMP_LESSEQUAL));
    rs(D3DRS_ALPHATESTENABLE, pre.Saved(D3DRS_ALPHATESTENABLE).value_or(1));
    rs(D3DRS_ZWRITEENABLE, pre.Saved(D3DRS_ZWRITEENABLE).value_or(1));
    rs(D3DRS_ZENABLE, pre.Saved(D3DRS_ZENABLE).value_or(1));
    DrawParts(pre, false, true, true);
  }
  // The last code still open is closed here, and the cache reset makes the next figure set its
  // blend afresh.
  if (pre.last_reported_ != 5) {
    const int previous = pre.last_reported_;
    pre.last_reported_ = 5;
    if (blend_hook) blend_hook(shared_from_this(), previous, true);
    pre.last_code_ = 5;
  }
}

// An invisible figure, a depth outside 0 to 1, or no matching vertices gives an empty rectangle at
// the screen position.
bounds_t CArticulated::GetBounds(const camera_snapshot_t* camera, const std::vector<int>* filter) {
  bounds_t b{placement.screen[0], placement.screen[1], placement.screen[0], placement.screen[1]};
  if (!parts.visible) return b;
  camera_snapshot_t fresh;
  if (placement.three_d && !camera) {
    fresh = camera_snapshot_t::FromDevice();
    camera = &fresh;
  }
  if (placement.three_d) Place(camera);
  if (!(placement.screen[2] >= 0 && placement.screen[2] <= 1)) return b;
  Refresh(camera);
  int min_x = INT_MAX, min_y = INT_MAX, max_x = INT_MIN, max_y = INT_MIN;
  for (const part_state_t* s : parts.draw_list) {
    // The filter is tested on the overridden code, as in DrawPart, so both pick parts by the same
    // code.
    if (s->part->type != SsPartType_normal || filtered_out(filter, code_of(parts, *s))) continue;
    for (int i = 0; i < s->vertex_count(); ++i) {
      const int x = SafeInt(s->vertices[i].x), y = SafeInt(s->vertices[i].y);
      min_x = std::min(min_x, x), min_y = std::min(min_y, y);
      max_x = std::max(max_x, x), max_y = std::max(max_y, y);
    }
  }
  // min_x still at INT_MAX means that no vertex was counted. Otherwise each edge is moved by half
  // a pixel, so a minimum of 10 is returned as 10.5.
  if (min_x != INT_MAX) {
    b = {static_cast<float>(min_x) + 0.5f, static_cast<float>(min_y) + 0.5f, static_cast<float>(max_x) + 0.5f,
         static_cast<float>(max_y) + 0.5f};
  }
  return b;
}

}  // namespace articulated
