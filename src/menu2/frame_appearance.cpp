/*
 * Builds a window frame as four batches of textured quads around an inner area whose top-left
 * corner is the origin, then draws them through a context. Metrics merges overrides, record and
 * picture sizes. Rebuild turns the result into quads and OuterBounds into a rectangle, so both
 * follow the same margins. The size, scale and opacity setters mark the look dirty only on a real
 * change, while an override written to its field reaches the quads at the next Rebuild.
 */
#include "menu2/frame_appearance.h"

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "menu2/bokeh.h"
#include "menu2/render_guards.h"

namespace menu2 {

namespace {

// A missing picture measures 0, which the size checks in Rebuild and the fallbacks in Metrics rely
// on.
float image_width(const texture_ptr_t& t) { return t ? static_cast<float>(t->source_width) : 0.0f; }
float image_height(const texture_ptr_t& t) { return t ? static_cast<float>(t->source_height) : 0.0f; }
int32_t trunc_half(float v) { return static_cast<int32_t>(v + 0.5f); }

// A quad between whole pixels, shifted by -0.5 onto pixel centres.
void add_pixel_quad(quad_batch_t& batch, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float u0, float v0,
                    float u1, float v1) {
  batch.Add(x0 - 0.5f, y0 - 0.5f, x1 - 0.5f, y1 - 0.5f, u0, v0, u1, v1);
}

}  // namespace

CFrameAppearance::CFrameAppearance(float w, float h)
    : width(w), height(h), frame_scale(static_cast<float>(SceneScale)) {}

void CFrameAppearance::SetFrameScale(float scale) {
  if (scale == frame_scale) return;
  frame_scale = scale;
  MarkDirty();
}

void CFrameAppearance::SetOpacityFactor(float factor) {
  if (factor == opacity_factor) return;
  opacity_factor = factor;
  MarkDirty();
}

void CFrameAppearance::InnerBounds(float out[4], const SDrawContext& context) const {
  const float inner[4] = {0.0f, 0.0f, width, height};
  context.MapRect(inner, out);
}

void CFrameAppearance::SetSize(float w, float h) {
  if (w == width && h == height) return;
  width = w;
  height = h;
  MarkDirty();
}

CStandardFrameAppearance::CStandardFrameAppearance(float w, float h) : CFrameAppearance(w, h) {
  background.image = LoadStandardFrames(0);
  sides.image = LoadStandardFrames(1);
  top_bottom.image = LoadStandardFrames(2);
  corners.image = LoadStandardFrames(3);
}

frame_metrics_t CStandardFrameAppearance::Metrics() const {
  const SMainFrame& r = record();
  frame_metrics_t m{};
  const auto corner = [](int32_t override_value, int32_t record_value, bool* defined) {
    // An override counts as defined even when it is 0, while a 0 in the record leaves the size to
    // the picture.
    if (override_value != kUnset) {
      *defined = true;
      return static_cast<float>(override_value);
    }
    *defined = record_value != 0;
    return static_cast<float>(record_value);
  };
  m.corner_x = corner(corner_width, r.corner_width, &m.corner_x_defined);
  m.corner_y = corner(corner_height, r.corner_height, &m.corner_y_defined);
  const int32_t overrides[4] = {inset_left, inset_top, inset_right, inset_bottom};
  const int32_t recorded[4] = {r.inset_left, r.inset_top, r.inset_right, r.inset_bottom};
  // Insets have no picture default, so a recorded 0 is used as it is.
  for (int i = 0; i < 4; ++i)
    m.inset[i] = static_cast<float>(overrides[i] != kUnset ? overrides[i] : recorded[i]);
  // Half a picture is one corner's share. Without a corner picture the edge picture decides, and
  // without either the size is 0.
  if (!m.corner_x_defined)
    m.corner_x = (corners.image ? image_width(corners.image) : image_width(sides.image)) / 2.0f;
  if (!m.corner_y_defined)
    m.corner_y = (corners.image ? image_height(corners.image) : image_height(top_bottom.image)) / 2.0f;
  const float s = frame_scale;
  // With corner 16, inset 4 and scale 2 the left margin is 23 and the right one 24. The pixel less
  // on the left and top matches trunc_half, which starts those pieces one pixel further in for
  // whole sizes.
  m.margin[0] = (m.corner_x - m.inset[0]) * s - 1.0f;
  m.margin[1] = (m.corner_y - m.inset[1]) * s - 1.0f;
  m.margin[2] = (m.corner_x - m.inset[2]) * s;
  m.margin[3] = (m.corner_y - m.inset[3]) * s;
  return m;
}

void CStandardFrameAppearance::Rebuild() {
  const frame_metrics_t m = Metrics();
  const int32_t W = RoundAway(width);
  const int32_t H = RoundAway(height);
  const float s = frame_scale;
  // Emptied first, so quads of the last build do not pile up and a layer without a picture stays
  // empty.
  for (quad_batch_t* b : {&background, &sides, &top_bottom, &corners}) b->Clear();

  // Background: the picture repeats at the frame scale.
  if (background.image) {
    const float iw = image_width(background.image), ih = image_height(background.image);
    const float lw = W + m.margin[0] + m.margin[2];
    const float lh = H + m.margin[1] + m.margin[3];
    // Insets larger than the corners can make the margins negative and leave a small frame with no
    // background area.
    if (lw > 0 && lh > 0 && iw > 0 && ih > 0) {
      const int32_t x0 = trunc_half(-m.margin[0]), y0 = trunc_half(-m.margin[1]);
      // Coordinates above 1 count repeats: a 200 pixel span over a 32 pixel picture at scale 2
      // gives 3.125, which needs the wrap addressing set in Draw.
      add_pixel_quad(background, x0, y0, trunc_half(x0 + lw), trunc_half(y0 + lh), 0, 0, lw / (iw * s),
                     lh / (ih * s));
    }
  }
  // Left and right edges: the picture repeats along them at its own size.
  if (sides.image && H > 0) {
    const float iw = image_width(sides.image), ih = image_height(sides.image);
    if (iw > 0 && ih > 0) {
      // The fallback is this picture's own half, as the default in Metrics may come from the
      // corner picture.
      const float e = m.corner_x_defined ? m.corner_x : iw / 2.0f;
      // t is the drawn thickness and f the share of the picture it shows. With e 8 and a width of
      // 32, f is 0.25: the left edge shows 0 to 0.25 and the right edge 0.75 to 1.
      const float t = s * e, f = e / iw;
      const int32_t left = trunc_half(-t);
      // Starts at 1 because the top corners end there: with a thickness of 16 they run from -15 to
      // 1.
      add_pixel_quad(sides, left, 1, trunc_half(t + left), trunc_half(H), 0, 0, f, H / ih);
      add_pixel_quad(sides, W, 1, trunc_half(t + W), trunc_half(H), 1 - f, 0, 1, H / ih);
    }
  }
  // Top and bottom edges.
  if (top_bottom.image && W > 0) {
    const float iw = image_width(top_bottom.image), ih = image_height(top_bottom.image);
    if (iw > 0 && ih > 0) {
      const float e = m.corner_y_defined ? m.corner_y : ih / 2.0f;
      const float t = s * e, f = e / ih;
      const int32_t top = trunc_half(-t);
      add_pixel_quad(top_bottom, 1, top, trunc_half(W), trunc_half(t + top), 0, 0, W / iw, f);
      add_pixel_quad(top_bottom, 1, H, trunc_half(W), trunc_half(t + H), 0, 1 - f, W / iw, 1);
    }
  }
  // Corners: the matching quarter of the picture outside the inner area.
  if (corners.image) {
    const float iw = image_width(corners.image), ih = image_height(corners.image);
    if (iw > 0 && ih > 0) {
      const float ex = m.corner_x_defined ? m.corner_x : iw / 2.0f;
      const float ey = m.corner_y_defined ? m.corner_y : ih / 2.0f;
      const float fx = ex / iw, fy = ey / ih;
      const float sx = s * ex, sy = s * ey;
      const float xs[2] = {-sx, static_cast<float>(W)};
      const float ys[2] = {-sy, static_cast<float>(H)};
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
          // Column 0 lies left of the inner area and column 1 starts at W; rows work the same way
          // with H. The far side is measured from the rounded start, so a whole size keeps its
          // full extent.
          const int32_t x0 = trunc_half(xs[col]), y0 = trunc_half(ys[row]);
          add_pixel_quad(corners, x0, y0, trunc_half(x0 + sx), trunc_half(y0 + sy), col ? 1 - fx : 0,
                         row ? 1 - fy : 0, col ? 1 : fx, row ? 1 : fy);
        }
    }
  }
}

void CStandardFrameAppearance::Draw(const SDrawContext& context) {
  sampler_state_guard_t address_u(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  sampler_state_guard_t address_v(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  fvf_guard_t fvf(kTexturedFvf);
  const bool smooth = frame_scale * context.scale != 1.0f;
  SDrawContext c = context;
  // The factor goes into the copy, leaving the caller's context unchanged for whatever is drawn
  // next.
  if (opacity_factor != 1.0f) c.opacity = context.opacity * opacity_factor;

  if (blur_behind && blur_suppressed == 0) {
    // The blur must come before the background that covers it. With no background quad or no
    // opacity the rectangle stays empty, and apply is still called with it.
    int32_t r[4] = {0, 0, 0, 0};
    if (background.count() > 0 && c.opacity > 0.0f) background.ScreenBounds(c, r);
    bokeh_t::apply(blur_, RECT{r[0], r[1], r[2], r[3]}, c.opacity);
  }
  const auto device_texture = [](const quad_batch_t& b) { return b.image ? b.image->texture : nullptr; };
  background.Draw(c, device_texture(background));
  // Placed after the background, so this filter choice governs only the edges and corners. Point
  // sampling is kept for a combined scale of exactly 1.
  filter_guard_t filter(smooth ? D3DTEXF_LINEAR : D3DTEXF_POINT);
  sides.Draw(c, device_texture(sides));
  top_bottom.Draw(c, device_texture(top_bottom));
  corners.Draw(c, device_texture(corners));
}

void CStandardFrameAppearance::OuterBounds(float out[4], const SDrawContext& context) const {
  // Computed afresh, so the bounds are right even before a pending Rebuild.
  const frame_metrics_t m = Metrics();
  const float outer[4] = {-m.margin[0], -m.margin[1], width + m.margin[2], height + m.margin[3]};
  context.MapRect(outer, out);
}

}  // namespace menu2
