/*
 * Lays out, hit-tests and draws three stock control looks: an arrow button cut from a frame
 * picture, a scroll bar thumb made of quads, and a solid rectangle that can pulse. The scroll
 * bar's setters and the rectangle's SetSize mark the look dirty only on a real change, and Rebuild
 * then turns the stored values into local corners. Draw maps those through the context. Hit tests
 * do not need a rebuild: they compute bounds from the current values, map them through the context
 * they are given and ask InsideRect.
 */
#include "menu2/control_appearances.h"

#include <algorithm>
#include <cmath>

#include "core/graphic/graphic_device.h"
#include "framework/graphics/d3d_texture.h"
#include "menu2/main_frame.h"
#include "menu2/render_guards.h"

namespace menu2 {

// Left and top edges count as inside, right and bottom do not, so a point on a shared edge belongs
// to one neighbour and an empty rectangle is never hit.
bool InsideRect(const float r[4], float x, float y) { return r[0] <= x && x < r[2] && r[1] <= y && y < r[3]; }

bool CButtonAppearance::HitTest(float x, float y, const SDrawContext& context) const {
  float r[4];
  Bounds(r, context);
  return InsideRect(r, x, y);
}

CStandardButtonAppearance::CStandardButtonAppearance(int kind) {
  if (kind < 0 || kind > 3) return;
  const bool vertical = kind == 0 || kind == 2;  // up and down arrows are in "frame4"
  texture_ptr_t picture = LoadStandardFrames(vertical ? 4 : 5);
  if (!picture) return;
  const float w = static_cast<float>(picture->source_width);
  const float h = static_cast<float>(picture->source_height);
  float rect[4];
  // Kinds 0 and 2 take the lower right and lower left quarter, 1 and 3 the left and right half,
  // each one pixel in from its borders. In a 32 by 32 picture kind 0 is {17, 17, 31, 31}, which
  // matches a cut size of 14 by 14.
  switch (kind) {
    case 0:
      rect[0] = w / 2 + 1, rect[1] = h / 2 + 1, rect[2] = w - 1, rect[3] = h - 1;
      break;
    case 1:
      rect[0] = 1, rect[1] = 1, rect[2] = w / 2 - 1, rect[3] = h - 1;
      break;
    case 2:
      rect[0] = 1, rect[1] = h / 2 + 1, rect[2] = w / 2 - 1, rect[3] = h - 1;
      break;
    default:
      rect[0] = w / 2 + 1, rect[1] = 1, rect[2] = w - 1, rect[3] = h - 1;
      break;
  }
  cut_width = w / 2 - 2;
  cut_height = vertical ? h / 2 - 2 : h - 2;
  // Each state has its own image, centred on the origin and then nudged. With a 14 by 14 cut the
  // images start at (-7, -7), (-6, -5) and (-8, -9).
  const float offsets[3][2] = {{0, 0}, {1, 2}, {-1, -2}};
  for (int i = 0; i < 3; ++i) {
    images[i].SetImage(picture, rect);
    images[i].SetPosition(-cut_width / 2 + offsets[i][0], -cut_height / 2 + offsets[i][1]);
  }
}

void CStandardButtonAppearance::Draw(const SDrawContext& context) {
  DrawAppearance(images[std::clamp(state, 0, 2)], context);
}

void CStandardButtonAppearance::Bounds(float out[4], const SDrawContext& context) const {
  // Image 0 is used whatever the state, so the hit area stays put while the drawn image shifts.
  const float r[4] = {images[0].x(), images[0].y(), images[0].x() + cut_width, images[0].y() + cut_height};
  context.MapRect(r, out);
}

bool CScrollBarAppearance::HitThumb(float x, float y, const SDrawContext& c) const {
  float r[4];
  ThumbBounds(r, c);
  return InsideRect(r, x, y);
}
bool CScrollBarAppearance::HitBar(float x, float y, const SDrawContext& c) const {
  float r[4];
  BarBounds(r, c);
  return InsideRect(r, x, y);
}
// With the thumb at the start this zone has no length, and the half-open test then answers false.
bool CScrollBarAppearance::HitBeforeThumb(float x, float y, const SDrawContext& c) const {
  float r[4];
  BeforeThumbBounds(r, c);
  return InsideRect(r, x, y);
}
bool CScrollBarAppearance::HitAfterThumb(float x, float y, const SDrawContext& c) const {
  float r[4];
  AfterThumbBounds(r, c);
  return InsideRect(r, x, y);
}

CStandardScrollBarAppearance::CStandardScrollBarAppearance(int32_t orientation, float origin_x,
                                                           float origin_y, const float margins[4])
    : orientation_(orientation), origin_{origin_x, origin_y} {
  std::copy(margins, margins + 4, margins_);
  quads.image = LoadStandardFrames(4);
}

float CStandardScrollBarAppearance::picture_width() const {
  return quads.image ? static_cast<float>(quads.image->source_width) : 16.0f;
}
float CStandardScrollBarAppearance::picture_height() const {
  return quads.image ? static_cast<float>(quads.image->source_height) : 16.0f;
}

void CStandardScrollBarAppearance::SetRange(int32_t minimum, int32_t maximum) {
  if (maximum < minimum) std::swap(minimum, maximum);
  if (minimum == minimum_ && maximum == maximum_) return;
  minimum_ = minimum;
  maximum_ = maximum;
  // Keeps the position within the range, which ThumbOffset relies on to stay between 0 and the
  // travel.
  position_ = std::clamp(position_, minimum_, maximum_);
  MarkDirty();
}

void CStandardScrollBarAppearance::SetPosition(int32_t position) {
  position = std::clamp(position, minimum_, maximum_);
  if (position == position_) return;
  position_ = position;
  MarkDirty();
}

void CStandardScrollBarAppearance::SetThumbRatio(float ratio) {
  ratio = std::clamp(ratio, 0.0f, 1.0f);
  if (ratio == thumb_ratio_) return;
  thumb_ratio_ = ratio;
  MarkDirty();
}

void CStandardScrollBarAppearance::SetLength(float length) {
  if (length == length_) return;
  length_ = length;
  MarkDirty();
}

void CStandardScrollBarAppearance::SetOrientation(int32_t orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  MarkDirty();
}

float CStandardScrollBarAppearance::ThumbOffset() const {
  // An empty range or a bar with no travel puts the thumb at the start.
  const float travel = length_ - thumb_ratio_ * length_;
  if (maximum_ <= minimum_ || travel <= 0.0f) return 0.0f;
  // For range 0..10, position 5, length 200 and ratio 0.25, the travel is 150 and the thumb starts
  // at 75.
  return static_cast<float>(position_ - minimum_) * travel / static_cast<float>(maximum_ - minimum_);
}

// Geometry is worked out for a vertical bar and turned last: (0, 100) becomes (100, 0), so a bar
// running down then runs to the right.
void CStandardScrollBarAppearance::Rotate(float x, float y, float* ox, float* oy) const {
  if (orientation_ == 1) {  // rotation about Z by -pi/2 (row vectors)
    *ox = y;
    *oy = -x;
  } else {
    *ox = x;
    *oy = y;
  }
}

void CStandardScrollBarAppearance::Area(float top, float bottom, float out[4],
                                        const SDrawContext& context) const {
  const float iw = picture_width();
  // Margins count in halves of the picture size: with a width of 32, a margin of 1 reaches 16
  // pixels to that side of the axis.
  const float x0 = -margins_[0] * iw / 2, x1 = margins_[2] * iw / 2;
  float ax, ay, bx, by;
  Rotate(x0, top, &ax, &ay);
  Rotate(x1, bottom, &bx, &by);
  context.Map(ax, ay, &ax, &ay);
  context.Map(bx, by, &bx, &by);
  // Turning swaps which corner is the smaller one, so the edges are sorted again. A vertical span
  // 0..100 with x from -16 to 16 turns into {0, -16, 100, 16}.
  out[0] = std::min(ax, bx);
  out[1] = std::min(ay, by);
  out[2] = std::max(ax, bx);
  out[3] = std::max(ay, by);
}

void CStandardScrollBarAppearance::BarBounds(float out[4], const SDrawContext& c) const {
  const float ih = picture_height();
  Area(-margins_[1] * ih / 2, length_ + margins_[3] * ih / 2, out, c);
}

void CStandardScrollBarAppearance::BeforeThumbBounds(float out[4], const SDrawContext& c) const {
  const float ih = picture_height();
  // Ends where ThumbBounds begins, and AfterThumbBounds begins where that one ends, so the three
  // zones fill the bar without gap or overlap. Change the margin terms in all of them together.
  Area(-margins_[1] * ih / 2, ThumbOffset() - margins_[1] * ih / 2, out, c);
}

void CStandardScrollBarAppearance::ThumbBounds(float out[4], const SDrawContext& c) const {
  const float ih = picture_height();
  const float offset = ThumbOffset();
  Area(offset - margins_[1] * ih / 2, offset + thumb_ratio_ * length_ + margins_[3] * ih / 2, out, c);
}

void CStandardScrollBarAppearance::AfterThumbBounds(float out[4], const SDrawContext& c) const {
  const float ih = picture_height();
  Area(ThumbOffset() + thumb_ratio_ * length_ + margins_[3] * ih / 2, length_ + margins_[3] * ih / 2, out, c);
}

// Builds the stretched body first and the two end pieces after it, all for a vertical bar, then
// turns the result if needed. Without a picture the batch stays empty and Draw skips it.
void CStandardScrollBarAppearance::Rebuild() {
  quads.Clear();
  if (!quads.image) return;
  const float iw = picture_width(), ih = picture_height();
  if (iw <= 0.0f || ih <= 0.0f) return;
  const float qw = iw / 2;
  const float x = origin_[0] - static_cast<int32_t>(iw / 4);
  const float y = origin_[1];
  const float thumb = thumb_ratio_ * length_;
  const float offset = ThumbOffset();
  // The far edge is computed from the rounded near edge, so a piece does not change size as the
  // thumb moves. A top of 10.3 and a height of 8 give 10 and 18, and the half-pixel shift makes
  // them 9.5 and 17.5.
  const auto add = [&](float qy, float height, float u, float v, float us, float vs) {
    const int32_t x0 = static_cast<int32_t>(x + 0.5f);
    const int32_t x1 = static_cast<int32_t>(x0 + qw + 0.5f);
    const int32_t y0 = static_cast<int32_t>(qy + 0.5f);
    const int32_t y1 = static_cast<int32_t>(y0 + height + 0.5f);
    quads.Add(x0 - 0.5f, y0 - 0.5f, x1 - 0.5f, y1 - 0.5f, u, v, u + us, v + vs);
  };
  int32_t rounded = 0;
  if (thumb > 0.0f && (rounded = static_cast<int32_t>(thumb + 0.5f)) > 0) {
    // The body stretches at most trunc(ih/2 - 2.5) rows of the picture.
    const float rows = std::min(rounded / ih, std::trunc(ih / 2 - 2.5f) / ih);
    // Uses the right half of the picture. At a picture height of 32, a body of 40 pixels is capped
    // at 13 rows, so v runs from 1/32 to 15/32 and stays in the upper half.
    add(y + offset, static_cast<float>(rounded), 0.5f, 1 / ih, 0.5f, rows + 1 / ih);
  } else {
    rounded = 0;
  }
  add(y + offset - ih / 4, ih / 4, 0.0f, 0.0f, 0.5f, 0.25f);
  // Placed after the rounded body height, not the exact one, so the end piece meets the body. With
  // no body the two end pieces touch.
  add(y + offset + rounded, ih / 4, 0.0f, 0.25f, 0.5f, 0.25f);
  if (orientation_ == 1) {
    // Turn the finished quads: rebuild them from their rotated corners.
    quad_batch_t turned(3);
    turned.image = quads.image;
    for (size_t q = 0; q < quads.count(); ++q) {
      float p[4][2];
      for (int i = 0; i < 4; ++i)
        Rotate(quads.position(q, i)[0], quads.position(q, i)[1], &p[i][0], &p[i][1]);
      // Corners 0 and 2 are opposite, so together they hold the full u and v ranges. The corner
      // order is kept, which turns the image along with the quad.
      turned.AddCorners(p, quads.vertex(q, 0).u, quads.vertex(q, 0).v, quads.vertex(q, 2).u,
                        quads.vertex(q, 2).v);
    }
    quads = std::move(turned);
  }
}

void CStandardScrollBarAppearance::Draw(const SDrawContext& context) {
  if (quads.count() == 0 || context.opacity <= 0.0f || !quads.image || !quads.image->texture) return;
  quads.Draw(context, quads.image->texture);
}

CStandardCursorAppearance::CStandardCursorAppearance(float w, float h) : width(w), height(h) {
  for (auto& v : vertices) v = {0, 0, 0, 1.0f, 0};
}

void CStandardCursorAppearance::SetSize(float w, float h) {
  if (w == width && h == height) return;
  width = w;
  height = h;
  MarkDirty();
}

void CStandardCursorAppearance::Rebuild() {
  // A width of 2 gives edges at -0.5 and 1.5, which cover exactly two pixel columns.
  const float r = static_cast<int32_t>(width + 0.5f) - 0.5f;
  const float b = static_cast<int32_t>(height + 0.5f) - 0.5f;
  const float corners[4][2] = {{-0.5f, -0.5f}, {r, -0.5f}, {r, b}, {-0.5f, b}};
  for (int i = 0; i < 4; ++i) {
    positions[i][0] = corners[i][0];
    positions[i][1] = corners[i][1];
  }
}

void CStandardCursorAppearance::Restart() {
  time = 0.0;
  // Draw does not refresh these colours while steady is set, so a steady look shows what was
  // stored here.
  for (D3DCOLOR& c : corner_colours) c = colours[std::clamp(state, 0, 2)];
}

D3DCOLOR CStandardCursorAppearance::PulseColor() const {
  const D3DCOLOR base = colours[std::clamp(state, 0, 2)];
  // The sine scales the state colour's own alpha: an alpha of 255 pulses between 0 and 255, and at
  // time pi/12 it is 128.
  if (steady) return base;
  // Period pi/2 seconds, invisible right after a restart.
  return WithAlpha(base, static_cast<float>((base >> 24) / 255.0 * std::fabs(std::sin(2.0 * time))));
}

void CStandardCursorAppearance::Draw(const SDrawContext& context) {
  IDirect3DDevice9* device = plovik::graphic::device();
  const D3DCOLOR base = colours[std::clamp(state, 0, 2)];
  if (!device || context.opacity <= 0.0f || (base >> 24) == 0) return;
  if (!steady)
    for (D3DCOLOR& c : corner_colours) c = PulseColor();
  // Restart and the pulse give the four corners one colour, so the first can speak for all of
  // them.
  if ((corner_colours[0] >> 24) == 0) return;
  render_state_guard_t blend(D3DRS_DESTBLEND, dest_blend);
  fvf_guard_t fvf(kColoredFvf);
  texture_guard_t no_texture(static_cast<IDirect3DBaseTexture9*>(nullptr));
  for (int i = 0; i < 4; ++i) {
    vertices[i].z = 0.0f;
    vertices[i].rhw = 1.0f;
    context.Map(positions[i][0], positions[i][1], &vertices[i].x, &vertices[i].y);
    // Opacity goes into the vertex and not into corner_colours; otherwise a steady look would fade
    // further with each draw.
    vertices[i].color = ApplyOpacity(corner_colours[i], context.opacity);
  }
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(colored_vertex_t));
}

}  // namespace menu2
