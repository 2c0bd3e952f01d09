// Drawing a text: the markup walk, glyph quads from the pages (a quad per
// offset: shadows and outlines draw the text at several offsets), batched
// per page into indexed draws, and inline icons.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font_glyphs.h"
#include "plib/log.h"

using namespace d3d_font_detail;

namespace {

// Glyph quads wait in one batch per page and go out as indexed triangle
// lists of at most this many quads, from reusable arrays.
constexpr int kMaxQuads = 1024;
uint16_t quad_indices[kMaxQuads * 6];

void prepare_indices() {
  if (quad_indices[1] != 0) return;
  for (int q = 0; q < kMaxQuads; ++q) {
    const uint16_t base = static_cast<uint16_t>(q * 4);
    const uint16_t pattern[6] = {0, 1, 3, 3, 2, 0};
    for (int i = 0; i < 6; ++i) quad_indices[q * 6 + i] = static_cast<uint16_t>(base + pattern[i]);
  }
}

struct tag_state_t {
  bool active = false;
  float angle = 0.0f;
  float dx = 0.0f, dy = 0.0f;  // pixels
};

// Device states a glyph draw changes, saved at the first change and put back
// before an icon is drawn and when the text ends.
class glyph_states_t {
 public:
  explicit glyph_states_t(IDirect3DDevice9* device) : device_(device) {}
  ~glyph_states_t() { restore(); }
  void set(bool constant_white, bool linear) {
    if (constant_white && !white_) {
      device_->GetTextureStageState(0, D3DTSS_COLORARG1, &arg1_);
      device_->GetTextureStageState(0, D3DTSS_CONSTANT, &constant_);
      device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
      device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFFu);
      white_ = true;
    } else if (!constant_white && white_) {
      restore_white();
    }
    if (linear && !linear_) {
      device_->GetSamplerState(0, D3DSAMP_MINFILTER, &min_);
      device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag_);
      device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
      device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
      linear_ = true;
    } else if (!linear && linear_) {
      restore_linear();
    }
  }
  void restore() {
    restore_white();
    restore_linear();
  }

 private:
  void restore_white() {
    if (!white_) return;
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, arg1_);
    device_->SetTextureStageState(0, D3DTSS_CONSTANT, constant_);
    white_ = false;
  }
  void restore_linear() {
    if (!linear_) return;
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, min_);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, mag_);
    linear_ = false;
  }
  IDirect3DDevice9* device_;
  bool white_ = false, linear_ = false;
  DWORD arg1_ = 0, constant_ = 0, min_ = 0, mag_ = 0;
};

struct glyph_quad_t {
  float left, top, right, bottom;  // destination
  float source[4];
};

// Clips a quad to `clip`, shrinking the source in proportion; false when
// nothing is left.
bool clip_quad(glyph_quad_t* q, const RECT& clip) {
  const float cl = static_cast<float>(clip.left), ct = static_cast<float>(clip.top);
  const float cr = static_cast<float>(clip.right), cb = static_cast<float>(clip.bottom);
  if (q->right <= cl || q->left >= cr || q->bottom <= ct || q->top >= cb || q->right <= q->left ||
      q->bottom <= q->top)
    return false;
  if (q->left >= cl && q->right <= cr && q->top >= ct && q->bottom <= cb) return true;
  const float su = (q->source[2] - q->source[0]) / (q->right - q->left);
  const float sv = (q->source[3] - q->source[1]) / (q->bottom - q->top);
  if (q->left < cl) q->source[0] += (cl - q->left) * su, q->left = cl;
  if (q->right > cr) q->source[2] -= (q->right - cr) * su, q->right = cr;
  if (q->top < ct) q->source[1] += (ct - q->top) * sv, q->top = ct;
  if (q->bottom > cb) q->source[3] -= (q->bottom - cb) * sv, q->bottom = cb;
  return true;
}

// Texture coordinates as D3DTexture::Draw computes them: texels to the
// page's coordinates, once per page rather than per quad.
struct texel_scale_t {
  texel_scale_t() = default;
  explicit texel_scale_t(const D3DTexture& page)
      : sx(factor(page.used_width, page.source_width, page.texture_width)),
        sy(factor(page.used_height, page.source_height, page.texture_height)) {}
  void apply(const float* source, float* uv) const {
    uv[0] = static_cast<float>(source[0] * sx);
    uv[1] = static_cast<float>(source[1] * sy);
    uv[2] = static_cast<float>(source[2] * sx);
    uv[3] = static_cast<float>(source[3] * sy);
  }
  static double factor(int32_t used, int32_t full, int32_t size) {
    double scale = 1.0 / size;
    if (used != full && full != 0) scale = scale * used / full;
    return scale;
  }
  double sx = 0.0, sy = 0.0;
};

// The quads of one page waiting to be drawn: the first `used` vertices of an
// array that only grows, so that adding a quad writes its vertices once.
struct page_batch_t {
  D3DTexture* page = nullptr;
  texel_scale_t texels;  // the page's, taken when the batch starts
  bool linear = false;
  uint64_t first = 0;  // order of its first quad among the batches
  size_t used = 0;
  std::vector<d3d_tl_vertex_t> vertices;

  d3d_tl_vertex_t* extend(size_t count) {
    if (vertices.size() < used + count) vertices.resize(std::max(vertices.size() * 2, used + count));
    d3d_tl_vertex_t* out = vertices.data() + used;
    used += count;
    return out;
  }
};

// Glyphs of a text drawn from one page go out in one draw. A batch is drawn
// before an icon, before glyphs are rendered into the cache (they may take a
// cell a waiting quad shows) and when the text ends; the batches of the pages
// are then composed in the order of their first quads, which gives the same
// image as glyph by glyph unless glyphs of different pages overlap.
class page_batches_t {
 public:
  page_batches_t(IDirect3DDevice9* device, glyph_states_t* states) : device_(device), states_(states) {
    prepare_indices();
  }

  HRESULT add(D3DTexture* page, bool linear, const glyph_quad_t* quads, int count, D3DCOLOR color,
              float angle) {
    // A page holds one waiting batch at most; mostly the last one added to.
    page_batch_t* batch = last_ && last_->page == page && last_->used != 0 ? last_ : nullptr;
    if (!batch)
      for (page_batch_t& b : batches_)
        if (b.page == page && b.used != 0) batch = &b;
    HRESULT hr = S_OK;
    if (batch && batch->linear != linear) {
      hr = flush(*batch);
      batch = nullptr;
    }
    if (!batch) {
      for (page_batch_t& b : batches_)
        if (b.used == 0 && !batch) batch = &b;
      if (!batch) batch = &batches_.emplace_back();
      batch->page = page;
      batch->texels = texel_scale_t(*page);
      batch->linear = linear;
      batch->first = ++sequence_;
    }
    last_ = batch;
    const float c = angle != 0.0f ? std::cos(angle) : 1.0f, s = angle != 0.0f ? std::sin(angle) : 0.0f;
    const texel_scale_t& texels = batch->texels;
    d3d_tl_vertex_t* out = batch->extend(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
      const glyph_quad_t& q = quads[i];
      float uv[4];
      texels.apply(q.source, uv);
      // The centre is taken before the half-pixel shift, as the single quad draw does.
      const float cx = (q.left + q.right) * 0.5f, cy = (q.top + q.bottom) * 0.5f;
      const float xs[4] = {q.left, q.right, q.left, q.right};
      const float ys[4] = {q.top, q.top, q.bottom, q.bottom};
      const float us[4] = {uv[0], uv[2], uv[0], uv[2]};
      const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
      for (int k = 0; k < 4; ++k) {
        float x = xs[k] - 0.5f, y = ys[k] - 0.5f;
        if (angle != 0.0f) {
          const float rx = x - cx, ry = y - cy;
          x = rx * c - ry * s + cx;
          y = rx * s + ry * c + cy;
        }
        *out++ = {x, y, ScreenDepth, 1.0f, color, us[k], vs[k]};
      }
    }
    return hr;
  }

  // Draws every waiting batch except that of `keep` (null: all), oldest first.
  HRESULT flush_all(const D3DTexture* keep = nullptr) {
    HRESULT hr = S_OK;
    for (;;) {
      page_batch_t* oldest = nullptr;
      for (page_batch_t& b : batches_)
        if (b.used != 0 && b.page != keep && (!oldest || b.first < oldest->first)) oldest = &b;
      if (!oldest) return hr;
      const HRESULT flushed = flush(*oldest);
      if (SUCCEEDED(hr)) hr = flushed;
      if (FAILED(hr)) return hr;
    }
  }

  void discard() {
    for (page_batch_t& b : batches_) b.used = 0;
  }

 private:
  HRESULT flush(page_batch_t& batch) {
    if (batch.used == 0) return S_OK;
    states_->set(batch.page->format == D3DFMT_A8, batch.linear);
    HRESULT hr = device_->SetTexture(0, batch.page->texture);
    if (FAILED(hr)) LogD3DError("D3D_SetTexture", hr);
    hr = device_->SetFVF(kD3DTlVertexFvf);
    const int quads = static_cast<int>(batch.used / 4);
    for (int first = 0; first < quads && SUCCEEDED(hr); first += kMaxQuads) {
      const int n = std::min(quads - first, kMaxQuads);
      hr = device_->DrawIndexedPrimitiveUP(
          D3DPT_TRIANGLELIST, 0, static_cast<UINT>(n * 4), static_cast<UINT>(n * 2), quad_indices,
          D3DFMT_INDEX16, &batch.vertices[static_cast<size_t>(first) * 4], sizeof(d3d_tl_vertex_t));
    }
    batch.used = 0;
    return hr;
  }

  IDirect3DDevice9* device_;
  glyph_states_t* states_;
  // Kept between texts so their arrays are reused.
  static inline std::vector<page_batch_t> batches_;
  uint64_t sequence_ = 0;
  page_batch_t* last_ = nullptr;  // into batches_, which only grows while a text is drawn
};

// Renders the characters of a text that the cache lacks, from `token` on in
// text order, so that they reach each page in one upload. It stops before
// rendering as many characters as the cache has cells: a further one would
// take the cell of one rendered here before that one is drawn.
void render_missing(D3DFont::SSharedObject& object, markup_token_t token, markup_reader_t rest) {
  size_t rendered = 0;
  for (; token.kind != markup_token_t::end; token = rest.next()) {
    if (token.kind != markup_token_t::glyph || !UsesCache(object, GlyphCode(token), true)) continue;
    const auto code = static_cast<int32_t>(token.value);
    if (object.resident(code)) continue;
    if (rendered >= object.cells.size()) return;
    object.FindOrRender(code);
    ++rendered;
  }
}

// Whether texels without alpha leave every target untouched under the
// device's current states, so that glyph quads may skip them: the stage
// output's alpha is the texel's (or a product with it), and either the alpha
// test drops such pixels or blending keeps the target as it is and nothing
// writes depth or stencil. Sampling must be by nearest texel so that the
// texels drawn read the same.
bool transparent_texels_are_no_ops(IDirect3DDevice9* device) {
  auto render = [device](D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device->GetRenderState(state, &value);
    return value;
  };
  auto stage = [device](DWORD index, D3DTEXTURESTAGESTATETYPE state) {
    DWORD value = 0;
    device->GetTextureStageState(index, state, &value);
    return value;
  };
  IDirect3DVertexShader9* vertex_shader = nullptr;
  IDirect3DPixelShader9* pixel_shader = nullptr;
  device->GetVertexShader(&vertex_shader);
  device->GetPixelShader(&pixel_shader);
  const bool shaders = vertex_shader || pixel_shader;
  if (vertex_shader) vertex_shader->Release();
  if (pixel_shader) pixel_shader->Release();
  if (shaders) return false;
  DWORD min = 0, mag = 0;
  device->GetSamplerState(0, D3DSAMP_MINFILTER, &min);
  device->GetSamplerState(0, D3DSAMP_MAGFILTER, &mag);
  if (min != D3DTEXF_POINT || mag != D3DTEXF_POINT) return false;
  if (stage(0, D3DTSS_TEXTURETRANSFORMFLAGS) != D3DTTFF_DISABLE || stage(1, D3DTSS_COLOROP) != D3DTOP_DISABLE)
    return false;
  const DWORD op = stage(0, D3DTSS_ALPHAOP);
  const bool arg1 = stage(0, D3DTSS_ALPHAARG1) == D3DTA_TEXTURE;
  const bool arg2 = stage(0, D3DTSS_ALPHAARG2) == D3DTA_TEXTURE;
  const bool texel_alpha =
      (op == D3DTOP_SELECTARG1 && arg1) || (op == D3DTOP_SELECTARG2 && arg2) ||
      ((op == D3DTOP_MODULATE || op == D3DTOP_MODULATE2X || op == D3DTOP_MODULATE4X) && (arg1 || arg2));
  if (!texel_alpha) return false;
  if (render(D3DRS_ALPHATESTENABLE)) {
    const DWORD func = render(D3DRS_ALPHAFUNC), ref = render(D3DRS_ALPHAREF);
    if (func == D3DCMP_NEVER || func == D3DCMP_GREATER ||
        ((func == D3DCMP_GREATEREQUAL || func == D3DCMP_EQUAL) && ref > 0))
      return true;
  }
  return render(D3DRS_ALPHABLENDENABLE) && render(D3DRS_BLENDOP) == D3DBLENDOP_ADD &&
         render(D3DRS_SRCBLEND) == D3DBLEND_SRCALPHA &&
         (render(D3DRS_DESTBLEND) == D3DBLEND_INVSRCALPHA || render(D3DRS_DESTBLEND) == D3DBLEND_ONE) &&
         !render(D3DRS_SEPARATEALPHABLENDENABLE) && !render(D3DRS_SRGBWRITEENABLE) &&
         !render(D3DRS_STENCILENABLE) && !(render(D3DRS_ZENABLE) && render(D3DRS_ZWRITEENABLE));
}

// Heap space for the quads of texts with many offsets.
glyph_quad_t* quad_buffer(int count) {
  static std::vector<glyph_quad_t> buffer;
  if (static_cast<int>(buffer.size()) < count) buffer.resize(static_cast<size_t>(count));
  return buffer.data();
}

}  // namespace

HRESULT D3DFont::Draw(int32_t x, int32_t y, const float* offsets, int32_t offset_count, const char* text,
                      const char* end, const float* scale, uint32_t flags, D3DCOLOR default_color,
                      D3DCOLOR* pending, D3DCOLOR* current, const std::shared_ptr<D3DFont_UserIcon>& holder) {
  D3DCOLOR color = default_color;
  if (pending && *pending != 0) {
    color = *pending;
    *pending = 0;
  }
  if (current) *current = color;
  SSharedObject* object = glyph.get();
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!object || !device || !text) return S_OK;
  D3DCOLOR icon_color = IconColor(color, flags);
  const float font_height = static_cast<float>(object->desc.log_font.lfHeight);
  y += object->baseline_offset;
  if (object->desc.shift != 0.0f) y += static_cast<int32_t>(font_height * object->desc.shift);

  RECT clip{0, 0, 0, 0};
  IDirect3DSurface9* target = nullptr;
  if (SUCCEEDED(device->GetRenderTarget(0, &target)) && target) {
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    target->Release();
    clip.right = static_cast<LONG>(desc.Width);
    clip.bottom = static_cast<LONG>(desc.Height);
  }
  if (x > clip.right || y > clip.bottom) return S_OK;

  static const float kOrigin[2] = {0.0f, 0.0f};
  if (!offsets || offset_count <= 0) {
    offsets = kOrigin;
    offset_count = 1;
  }
  const float sx = scale ? scale[0] : 1.0f, sy = scale ? scale[1] : 1.0f;
  const bool unscaled = sx == 1.0f && sy == 1.0f;
  const float line_height = static_cast<float>(object->ascii[0].bottom - object->ascii[0].top);
  float cursor_x = static_cast<float>(x), cursor_y = static_cast<float>(y);
  tag_state_t tag;
  glyph_states_t states(device);
  page_batches_t batches(device, &states);
  glyph_quad_t* quads = quad_buffer(offset_count);
  HRESULT result = S_OK;
  // Unscaled glyphs drawn texel for pixel leave out their rows and columns
  // without alpha when that cannot change a pixel: less for the device to fill.
  bool trim = unscaled && transparent_texels_are_no_ops(device);

  markup_reader_t reader(text, end, (flags & kD3DFontTransformTags) != 0);
  // A glyph token's quads, from the character's code, bytes and length.
  auto draw_glyph = [&](glyph_code_t code, const char* bytes, int32_t length) {
    glyph_source_t source = ResolveGlyph(*object, code, flags, true, false);
    if (source.missing) {
      // The quads waiting on cache pages go out first; then this and the
      // later missing characters are rendered together.
      result = batches.flush_all(object->ascii_page);
      if (FAILED(result)) {
        LogD3DError("D3DFont::Draw", result);
        return;
      }
      markup_token_t token;
      token.kind = markup_token_t::glyph;
      token.bytes = bytes;
      token.length = length;
      token.value = code.value;
      render_missing(*object, token, reader);
      source = ResolveGlyph(*object, code, flags, true);
    }
    float draw_x = cursor_x;
    if (source.sound_mark) {
      cursor_x -= source.advance * sx;
      draw_x = cursor_x - 0.25f * source.advance * sx;
    }
    if (source.page && source.page->texture) {
      const float w = static_cast<float>(source.rect.right - source.rect.left);
      const float h = static_cast<float>(source.rect.bottom - source.rect.top);
      const bool linear = tag.active || !unscaled;
      int count = 0;
      for (int32_t i = 0; i < offset_count; ++i) {
        glyph_quad_t& q = quads[count];
        q.left = draw_x + offsets[2 * i] + tag.dx;
        q.top = cursor_y + offsets[2 * i + 1] + tag.dy;
        q.right = q.left + w * sx;
        q.bottom = q.top + h * sy;
        q.source[0] = static_cast<float>(source.rect.left);
        q.source[1] = static_cast<float>(source.rect.top);
        q.source[2] = static_cast<float>(source.rect.right);
        q.source[3] = static_cast<float>(source.rect.bottom);
        // Whole pixels move with whole texels only from a corner that
        // truncation keeps in place (not left of or above the target).
        if (trim && !linear && q.left >= 0.0f && q.top >= 0.0f) {
          const RECT& ink = source.ink;
          if (ink.right <= ink.left || ink.bottom <= ink.top) continue;
          q.left += static_cast<float>(ink.left - source.rect.left);
          q.top += static_cast<float>(ink.top - source.rect.top);
          q.right -= static_cast<float>(source.rect.right - ink.right);
          q.bottom -= static_cast<float>(source.rect.bottom - ink.bottom);
          q.source[0] = static_cast<float>(ink.left);
          q.source[1] = static_cast<float>(ink.top);
          q.source[2] = static_cast<float>(ink.right);
          q.source[3] = static_cast<float>(ink.bottom);
        }
        if (!clip_quad(&q, clip)) continue;
        if (unscaled) {
          q.left = std::trunc(q.left), q.top = std::trunc(q.top);
          q.right = std::trunc(q.right), q.bottom = std::trunc(q.bottom);
        }
        ++count;
      }
      if (count > 0) {
        HRESULT hr = batches.add(source.page, linear, quads, count, color, tag.angle);
        if (FAILED(hr)) {
          LogD3DError("D3DFont::Draw", hr);
          result = hr;
        }
      }
    }
    if (FAILED(result)) return;
    if (source.advance > 0.0f) cursor_x += source.advance * sx;
  };

  for (;;) {
    // Plain characters, most of a text, go straight to their quads.
    const char* bytes = reader.position();
    uint32_t value = 0;
    int32_t length = 0;
    if (reader.next_plain(&value, &length)) {
      draw_glyph(glyph_code_t{value, length == 1}, bytes, length);
      if (FAILED(result)) break;
      continue;
    }
    const markup_token_t token = reader.next();
    if (token.kind == markup_token_t::end) break;
    switch (token.kind) {
      case markup_token_t::line_break:
        cursor_x = static_cast<float>(x);
        cursor_y += line_height * sy;
        break;
      case markup_token_t::color:
        color = ColorFromCode(token.value, token.empty, default_color, flags);
        icon_color = IconColor(color, flags);
        break;
      case markup_token_t::tag:
        tag.active = !token.empty;
        tag.angle = token.empty ? 0.0f : token.angle;
        tag.dx = token.empty ? 0.0f : token.shift_x / 100.0f * font_height;
        tag.dy = token.empty ? 0.0f : token.shift_y / 100.0f * font_height;
        break;
      case markup_token_t::icon: {
        std::shared_ptr<D3DFont_UserIcon> sheet = holder ? holder : UserIconSheet();
        if (!sheet || !sheet->texture) break;
        if (!(flags & kD3DFontHideIcons)) {
          result = batches.flush_all();
          if (FAILED(result)) {
            LogD3DError("D3DFont::Draw", result);
            break;
          }
          states.restore();
          const float cw = static_cast<float>(object->cell_width),
                      ch = static_cast<float>(object->cell_height);
          const float size = std::min(cw, ch);
          const bool every_offset = (flags & kD3DFontIconsAtOffsets) != 0;
          const float lift = every_offset ? 0.85f * static_cast<float>(object->baseline_offset) : 0.0f;
          for (int32_t i = 0; i < (every_offset ? offset_count : 1); ++i) {
            const float ox = every_offset ? offsets[2 * i] : 0.0f,
                        oy = every_offset ? offsets[2 * i + 1] : 0.0f;
            const float x0 = std::floor((cw - size) * 0.5f + ox + cursor_x + 0.5f);
            const float y0 = std::floor((ch - size) * 0.5f + oy + lift + cursor_y + 0.5f);
            const float destination[4] = {x0, y0, x0 + size * sx, y0 + size * sy};
            sheet->DrawIcon(destination, static_cast<int32_t>(token.value), icon_color);
          }
          // An icon leaves its own sampling behind for the glyphs after it.
          trim = unscaled && transparent_texels_are_no_ops(device);
        }
        cursor_x += static_cast<float>(object->cell_width) * sx;
        break;
      }
      case markup_token_t::glyph:
        draw_glyph(GlyphCode(token), token.bytes, token.length);
        break;
      default:
        break;
    }
    if (FAILED(result)) break;
  }
  if (SUCCEEDED(result)) {
    result = batches.flush_all();
    if (FAILED(result)) LogD3DError("D3DFont::Draw", result);
  }
  batches.discard();
  if (current) *current = color;
  return result;
}

HRESULT D3DFont::DrawText(D3DFont* font, int32_t x, int32_t y, const char* text) {
  if (!font || !text) return E_POINTER;
  const float offsets[2] = {0.0f, 0.0f};
  const float scale[2] = {font->scale_x, font->scale_y};
  return font->Draw(x, y, offsets, 1, text, text + std::strlen(text), scale, font->draw_flags,
                    font->default_color, &font->pending_color, &font->current_color, font->icon_sheet);
}
