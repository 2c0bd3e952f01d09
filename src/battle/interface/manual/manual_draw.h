// The operation guide table: a header row and ten rows of the game's
// controls in four columns (the command, then its keys per input kind),
// centred in the scene over a blurred background and fading in and out on
// the monotonic clock. The manual panel shows it at once; the scripts'
// operation guide fades it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/win_rect.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/basic_string.h"

class CVirtual;
class D3DFont;
struct ID3DXLine;

namespace plovik::Interface {

// The table's place in back-buffer pixels for a scene scale and rectangle.
struct guide_layout_t {
  static constexpr int32_t kRows = 11;
  static constexpr int32_t kColumns = 4;
  // The vertical factor an unset (NaN) one means.
  static constexpr float kDefaultVertical = 0.55f;

  guide_layout_t(double scale, const RECT& scene, float vertical);

  int32_t label_width;
  int32_t column_width;
  int32_t row_height;
  int32_t table_width;
  int32_t table_height;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  // The area handed to the background blur.
  RECT blur_rect;
  // Line widths: the frame's and the grid's, odd so a line centres on its pixel.
  float thick_width;
  float thin_width;
  int32_t font_height;
};

class manual_draw_t {
 public:
  // The guide's vertices: screen position and colour.
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  static constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
  static constexpr int32_t kQuads = 3;
  // The first row's text id; row r shows text id kFirstTextId + r.
  static constexpr int32_t kFirstTextId = 341;
  // The fade's speed-up while the skip input is held.
  static constexpr double kSkipMultiplier = 5.0;

  // `vertical` places the table (NaN: kDefaultVertical); a `fade_seconds` of
  // 1/60 or less shows it at once.
  manual_draw_t(float vertical, double fade_seconds);
  virtual ~manual_draw_t();
  manual_draw_t(const manual_draw_t&) = delete;
  manual_draw_t& operator=(const manual_draw_t&) = delete;

  // Advances the fade by the clock; true while shown or still fading.
  bool step();
  // Starts the fade-out; at once with 1/60 second or less.
  void hide(double fade_seconds);
  // Draws the guide on the application's device; nothing without one.
  void draw();

  const guide_layout_t& layout() const { return layout_; }
  double fade() const { return fade_; }
  bool shown() const { return shown_; }
  bool fading() const { return fading_; }
  D3DCOLOR fade_color() const { return fade_color_; }
  const std::array<vertex_t, kQuads * 4>& vertices() const { return vertices_; }

  // The clock in seconds and the skip input (the monotonic clock and the
  // skip binding by default); tests put their own.
  std::function<double()> clock;
  std::function<bool()> skip_held;

 private:
  // One cell's text, laid out once.
  struct cell_text_t {
    string_t text;
    SIZE extent;
  };

  void set_fade(bool show, double fade_seconds);
  void apply_fade();
  void build_geometry();
  const cell_text_t* cell_text(int32_t row, int32_t column);
  void draw_texts();
  static void on_device_reset(bool after, bool succeeded, void* context);

  guide_layout_t layout_;
  ID3DXLine* thick_line_ = nullptr;
  ID3DXLine* thin_line_ = nullptr;
  std::shared_ptr<D3DFont> header_font_;
  std::shared_ptr<D3DFont> body_font_;
  std::array<vertex_t, kQuads * 4> vertices_{};
  std::array<D3DCOLOR, kQuads * 4> colors_{};
  std::array<D3DXVECTOR2, 5> frame_points_{};
  std::vector<D3DXVECTOR2> column_points_;
  std::vector<D3DXVECTOR2> row_points_;
  std::array<std::optional<cell_text_t>, guide_layout_t::kRows * guide_layout_t::kColumns> texts_;
  std::shared_ptr<CVirtual> blur_;
  bool shown_ = true;
  bool fading_ = false;
  double fade_rate_ = 0;
  double fade_ = 1;
  double last_clock_ = 0;
  D3DCOLOR fade_color_ = 0xFFFFFFFFu;
};

}  // namespace plovik::Interface
