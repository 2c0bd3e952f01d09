/*
 * Draws the operation guide as three translucent quads over a blur, with grid lines and cell texts
 * on top. The constructor reads the scene's scale and rectangle once and builds the geometry from
 * them; each text is fetched and measured when first drawn. An owner that fades the guide calls
 * step to move the fade and draw to show the result, and hide turns the fade round. Quad, line and
 * text colours follow one fade value through apply_fade, which must run after each change of it.
 */
#include "battle/interface/manual/manual_draw.h"

#include <cmath>
#include <limits>

#include "battle/interface/key_texts/key_texts.h"
#include "core/graphic/graphic_device.h"
#include "core/graphic/state_keepers.h"
#include "core/input/input.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font.h"
#include "menu2/bokeh.h"
#include "menu2/font.h"
#include "platform/d3dx9/d3dx9line.h"
#include "plib/clock.h"

namespace plovik::Interface {

namespace {

// Sizes at scene scale 1.
constexpr double kLabelWidth = 200;
constexpr double kColumnWidth = 275;
constexpr double kRowHeight = 40;
constexpr double kThickLine = 3;
constexpr double kThinLine = 1;
constexpr double kGuideFontSize = 16;
// Lines and fonts are drawn 125 percent of their nominal size.
constexpr double kEnlarge = 125.0 / 100.0;
// The font face preset of the guide.
constexpr int32_t kFacePreset = 2;
constexpr uint32_t kTextFlags = kD3DFontIconsAtOffsets | kD3DFontGreyIcons | kD3DFontExtentCountsIcons;
// Texts centre on 55 percent of the row's height and fit 97 percent of the
// cell's width.
constexpr double kTextCentre = 55.0 / 100.0;
constexpr double kTextFit = 0.97;
// Faster changes than a frame are not animated.
constexpr double kShortestFade = 1.0 / 60;
constexpr float kViewportFar = 2000.0f;

// Header band, label column, body: unfaded colours.
constexpr D3DCOLOR kQuadColors[manual_draw_t::kQuads] = {0xB300000Eu, 0xB3113172u, 0xB3222121u};
// Two triangles per quad over its corners (top-left, top-right,
// bottom-right, bottom-left).
constexpr uint16_t kQuadIndices[manual_draw_t::kQuads * 6] = {0, 1, 2, 0, 2, 3,  4, 5,  6,
                                                              4, 6, 7, 8, 9, 10, 8, 10, 11};

int32_t round_half_away(double value) { return static_cast<int32_t>(std::lround(value)); }

// The result is odd: at scale 1 a nominal 3 gives floor(1.875) * 2 + 1 = 3 and a nominal 1 gives
// floor(0.625) * 2 + 1 = 1; at scale 2 they become 7 and 3.
float line_width(double scale, double nominal) {
  return static_cast<float>(std::floor(scale * nominal * kEnlarge * 0.5) * 2 + 1);
}

// Scales only the alpha byte and truncates: 0xB3 is 179, and a fade of 0.5 makes it 89 (0x59). The
// fade must stay within 0 to 1, or the alpha could spill out of its eight bits.
D3DCOLOR faded(D3DCOLOR color, double fade) {
  const auto alpha = static_cast<uint32_t>(static_cast<double>(color >> 24) * fade);
  return alpha << 24 | (color & 0xFFFFFFu);
}

// Null without a device or when creation fails; draw and the reset handler skip null lines, so the
// rest of the guide still shows. The caller owns the line and gives it back through release.
ID3DXLine* make_line(IDirect3DDevice9* device, float width) {
  ID3DXLine* line = nullptr;
  if (!device || FAILED(D3DXCreateLine(device, &line)) || !line) return nullptr;
  line->SetWidth(width);
  line->SetAntialias(TRUE);
  return line;
}

void release(ID3DXLine*& line) {
  if (line) line->Release();
  line = nullptr;
}

}  // namespace

// Members initialise in declaration order and later ones read earlier ones, so the struct's order
// must hold. At scale 1 in a 1280 by 720 scene at the origin, the table is 200 + 3 * 275 = 1025
// wide and 11 * 40 = 440 high; left is 127.5 rounded to 128, top is 280 * 0.55 = 154, right 1153
// and bottom 594.
guide_layout_t::guide_layout_t(double scale, const RECT& scene, float vertical)
    : label_width(static_cast<int32_t>(std::floor(kLabelWidth * scale))),
      column_width(static_cast<int32_t>(std::floor(kColumnWidth * scale))),
      row_height(static_cast<int32_t>(std::floor(kRowHeight * scale))),
      table_width(label_width + (kColumns - 1) * column_width),
      table_height(kRows * row_height),
      left(round_half_away(scene.left + (scene.right - scene.left - table_width) * 0.5)),
      top(round_half_away(scene.top +
                          (scene.bottom - scene.top - table_height) *
                              static_cast<double>(std::isnan(vertical) ? kDefaultVertical : vertical))),
      right(left + table_width),
      bottom(top + table_height),
      blur_rect{left, top, right, bottom},
      thick_width(line_width(scale, kThickLine)),
      thin_width(line_width(scale, kThinLine)),
      font_height(static_cast<int32_t>(scale * kGuideFontSize * kEnlarge)) {}

manual_draw_t::manual_draw_t(float vertical, double fade_seconds)
    : clock(ReadMonotonicClock),
      skip_held([] { return input::skip_pressed(); }),
      layout_(SceneScale, SceneRect, vertical) {
  IDirect3DDevice9* device = graphic::device();
  thick_line_ = make_line(device, layout_.thick_width);
  thin_line_ = make_line(device, layout_.thin_width);
  header_font_ = menu2::MakeFont(layout_.font_height, kFacePreset, true);
  body_font_ = menu2::MakeFont(layout_.font_height, kFacePreset, false);
  for (D3DFont* font : {header_font_.get(), body_font_.get()})
    if (font) font->draw_flags = kTextFlags;
  set_fade(true, fade_seconds);
  AddDeviceResetHandler(&on_device_reset, this);
  // The geometry stores unfaded colours, so the fade is applied after it; the other way round, a
  // guide that fades in would start with its quads at full strength.
  build_geometry();
  apply_fade();
}

manual_draw_t::~manual_draw_t() {
  RemoveDeviceResetHandler(&on_device_reset, this);
  release(thick_line_);
  release(thin_line_);
}

// Showing starts from 0, or at 1 when there is no fade. A fading hide leaves fade_ where it
// stands, so a guide hidden halfway through its fade-in sinks from 0.5 without a jump. The NaN
// makes the next step restart the clock, so time before this call does not count.
void manual_draw_t::set_fade(bool show, double fade_seconds) {
  shown_ = show;
  fading_ = fade_seconds > kShortestFade;
  fade_rate_ = fading_ ? 1.0 / fade_seconds : std::numeric_limits<double>::max();
  if (show) fade_ = fading_ ? 0.0 : 1.0;
  if (!show && !fading_) fade_ = 0.0;
  last_clock_ = std::numeric_limits<double>::quiet_NaN();
}

void manual_draw_t::hide(double fade_seconds) {
  set_fade(false, fade_seconds);
  apply_fade();
}

bool manual_draw_t::step() {
  const double now = clock();
  // The first reading only starts the clock.
  if (std::isnan(last_clock_)) last_clock_ = std::nextafter(now, -std::numeric_limits<double>::infinity());
  // A fade of 0.5 seconds has a rate of 2, so 0.1 seconds add 0.2, or 1.0 while skip is held. On
  // the first step the difference is tiny but above 0, so the fade branch still runs.
  const double dt = (now - last_clock_) * (skip_held() ? kSkipMultiplier : 1.0);
  last_clock_ = now;
  if (fading_ && dt > 0) {
    if (shown_) {
      fade_ += fade_rate_ * dt;
      if (fade_ >= 1.0) {
        fade_ = 1.0;
        fading_ = false;
      }
    } else {
      fade_ -= fade_rate_ * dt;
      if (fade_ <= 0.0) {
        fade_ = 0.0;
        fading_ = false;
      }
    }
    apply_fade();
  }
  return shown_ || fading_;
}

void manual_draw_t::apply_fade() {
  // Worked from the stored unfaded colours, since scaling the current vertex colours again would
  // make the quads fainter with every call.
  for (size_t i = 0; i < vertices_.size(); ++i) vertices_[i].color = faded(colors_[i], fade_);
  fade_color_ = static_cast<D3DCOLOR>(static_cast<uint32_t>(fade_ * 255) << 24 | 0xFFFFFFu);
  for (D3DFont* font : {header_font_.get(), body_font_.get()}) {
    if (!font) continue;
    font->default_color = fade_color_;
    font->pending_color = 0;
  }
}

void manual_draw_t::build_geometry() {
  const auto x = [](int32_t value) { return static_cast<float>(value); };
  const guide_layout_t& g = layout_;
  const RECT quads[kQuads] = {
      {g.left, g.top, g.right, g.top + g.row_height},
      {g.left, g.top + g.row_height, g.left + g.label_width, g.bottom},
      {g.left + g.label_width, g.top + g.row_height, g.right, g.bottom},
  };
  for (size_t q = 0; q < kQuads; ++q) {
    const RECT& r = quads[q];
    const float corners[4][2] = {
        {x(r.left), x(r.top)}, {x(r.right), x(r.top)}, {x(r.right), x(r.bottom)}, {x(r.left), x(r.bottom)}};
    for (size_t c = 0; c < 4; ++c) {
      vertices_[q * 4 + c] = {corners[c][0], corners[c][1], 0.0f, 1.0f, kQuadColors[q]};
      colors_[q * 4 + c] = kQuadColors[q];
    }
  }
  frame_points_ = {D3DXVECTOR2(x(g.left), x(g.top)), D3DXVECTOR2(x(g.right), x(g.top)),
                   D3DXVECTOR2(x(g.right), x(g.bottom)), D3DXVECTOR2(x(g.left), x(g.bottom)),
                   D3DXVECTOR2(x(g.left), x(g.top))};
  // One polyline per set: each separator is drawn in turn, the connecting
  // segments lying on the outline (down, across the bottom, up, across the
  // top, ...; right, down, left, down, ...).
  column_points_.clear();
  bool down = true;
  // With left at 128 the separators fall at 328, 603 and 878, and the loop ends at right, 1153:
  // six points, the first line running down, the second up, the third down.
  for (int32_t at = g.left + g.label_width; at < g.right; at += g.column_width, down = !down) {
    column_points_.emplace_back(x(at), x(down ? g.top : g.bottom));
    column_points_.emplace_back(x(at), x(down ? g.bottom : g.top));
  }
  row_points_.clear();
  bool rightwards = true;
  for (int32_t at = g.top + g.row_height; at < g.bottom; at += g.row_height, rightwards = !rightwards) {
    row_points_.emplace_back(x(rightwards ? g.left : g.right), x(at));
    row_points_.emplace_back(x(rightwards ? g.right : g.left), x(at));
  }
}

// Filled on first use and kept for the object's life, so a text that changes later does not show
// in a guide already drawn. The font must exist: draw_texts passes over rows whose font is null
// before calling this.
const manual_draw_t::cell_text_t* manual_draw_t::cell_text(int32_t row, int32_t column) {
  std::optional<cell_text_t>& cell = texts_[static_cast<size_t>(row * guide_layout_t::kColumns + column)];
  if (!cell) {
    D3DFont* font = row == 0 ? header_font_.get() : body_font_.get();
    // Each column names the command's keys for one input kind (column 0:
    // the command's own text).
    string_t text = command_key_text({column, 0, false}, kFirstTextId + row);
    SIZE extent{0, 0};
    font->GetTextExtent(&extent, text.c_str(), nullptr, kTextFlags, font->icon_sheet);
    cell = cell_text_t{std::move(text), extent};
  }
  return &*cell;
}

void manual_draw_t::draw_texts() {
  const guide_layout_t& g = layout_;
  for (int32_t row = 0; row < guide_layout_t::kRows; ++row) {
    D3DFont* font = row == 0 ? header_font_.get() : body_font_.get();
    if (!font) continue;
    const double row_top = g.top + row * g.row_height;
    for (int32_t column = 0; column < guide_layout_t::kColumns; ++column) {
      const double cell_left = column == 0 ? g.left : g.left + g.label_width + (column - 1) * g.column_width;
      const double cell_width = column == 0 ? g.label_width : g.column_width;
      const cell_text_t& cell = *cell_text(row, column);
      const double width = cell.extent.cx;
      const double height = cell.extent.cy;
      // Shrinks only texts wider than 97 percent of the cell: 400 pixels in a 275 cell give k =
      // 266.75 / 400 = 0.667 and a height factor of 0.817, its square root. An empty text of width
      // 0 divides to infinity, and the minimum yields 1.
      const double k = std::min(cell_width * kTextFit / width, 1.0);
      const float scale[2] = {static_cast<float>(k), static_cast<float>(std::sqrt(k))};
      const auto x = static_cast<int32_t>(cell_left + cell_width * 0.5 - width * 0.5 * k);
      const auto y = static_cast<int32_t>(row_top + g.row_height * kTextCentre - height * 0.5 * std::sqrt(k));
      font->Draw(x, y, nullptr, 0, cell.text.c_str(), nullptr, scale, font->draw_flags, font->default_color,
                 &font->pending_color, &font->current_color, font->icon_sheet);
    }
  }
}

void manual_draw_t::draw() {
  IDirect3DDevice9* device = graphic::device();
  if (!device || !g_D3DApp) return;
  const D3DPRESENT_PARAMETERS& back = g_D3DApp->presentation;
  graphic::viewport_keeper_t viewport(
      D3DVIEWPORT9{0, 0, back.BackBufferWidth, back.BackBufferHeight, 0.0f, kViewportFar});
  graphic::world_transform_keeper_t world;
  // Later calls paint over earlier ones: the blur, the quads blended on it, the grid, the frame,
  // the texts. The frame follows the grid so that it covers the segments joining the separators
  // along the outline.
  menu2::bokeh_t::apply(blur_, layout_.blur_rect, static_cast<float>(fade_));
  {
    graphic::stage0_texture_clearer_t texture;
    graphic::fvf_keeper_t fvf(kFvf);
    graphic::render_state_keeper_t blend(D3DRS_ALPHABLENDENABLE, TRUE);
    graphic::render_state_keeper_t source(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    graphic::render_state_keeper_t destination(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices_.size()), kQuads * 2,
                                   kQuadIndices, D3DFMT_INDEX16, vertices_.data(), sizeof(vertex_t));
  }
  if (thin_line_) {
    thin_line_->Draw(column_points_.data(), static_cast<DWORD>(column_points_.size()), fade_color_);
    thin_line_->Draw(row_points_.data(), static_cast<DWORD>(row_points_.size()), fade_color_);
  }
  if (thick_line_)
    thick_line_->Draw(frame_points_.data(), static_cast<DWORD>(frame_points_.size()), fade_color_);
  draw_texts();
}

// Runs before and after a reset. D3DX lines must let go of their device resources before it and
// may take them again only once it has succeeded; after a failed reset they wait for a call that
// reports success.
void manual_draw_t::on_device_reset(bool after, bool succeeded, void* context) {
  auto* self = static_cast<manual_draw_t*>(context);
  for (ID3DXLine* line : {self->thick_line_, self->thin_line_}) {
    if (!line) continue;
    if (!after)
      line->OnLostDevice();
    else if (succeeded)
      line->OnResetDevice();
  }
}

}  // namespace plovik::Interface
