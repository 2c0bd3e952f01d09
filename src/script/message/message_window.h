// The two message windows (0 lower, 1 upper): their record, the fonts their
// text is laid out and drawn with, and the small cache of further fonts that
// texts switch to.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/graphics/font/d3d_font.h"

class D3DPlane;
class D3DTexture;

// A LOGFONTA followed by the shift and the style of CreateD3DFont.
using MessageFontDesc = D3DFontDesc;

// A font as the layout sees it: widths, cell metrics and drawing.
class layout_font_t {
 public:
  explicit layout_font_t(const MessageFontDesc& desc) : desc_(desc) {}
  virtual ~layout_font_t() = default;
  layout_font_t(const layout_font_t&) = delete;
  layout_font_t& operator=(const layout_font_t&) = delete;

  const MessageFontDesc& desc() const { return desc_; }
  virtual int32_t TextWidth(std::string_view text) = 0;
  virtual int32_t CellHeight() const = 0;
  virtual int32_t BaselineOffset() const = 0;
  virtual bool Proportional() const = 0;
  // Draws `text`; `pending` and `current` carry the colour state as the
  // font's markup rules leave it (either may be null).
  virtual void Draw(int32_t x, int32_t y, std::string_view text, D3DCOLOR colour, D3DCOLOR* pending,
                    D3DCOLOR* current, uint32_t flags) = 0;

 private:
  MessageFontDesc desc_;
};
using font_ref_t = std::shared_ptr<layout_font_t>;

// Makes the fonts of the message text; tests install a maker of their own.
using font_maker_t = font_ref_t (*)(const MessageFontDesc& desc);
void SetMessageFontMaker(font_maker_t maker);  // null: the D3DFont maker
font_ref_t MakeMessageFont(const MessageFontDesc& desc);

// Planes and textures drop one reference when their holder goes.
struct plane_releaser_t {
  void operator()(D3DPlane* plane) const;
};
struct texture_releaser_t {
  void operator()(D3DTexture* texture) const;
};
using plane_ref_t = std::unique_ptr<D3DPlane, plane_releaser_t>;
using texture_ref_t = std::unique_ptr<D3DTexture, texture_releaser_t>;

struct MessageWindow {
  MessageWindow();

  std::string frame_name;  // "*" for none
  std::string second_frame_name;
  // Geometry of the frame: zero until it is set up.
  int32_t mark_x = 0, mark_y = 0, name_x = 0, name_y = 0, text_x = 0, text_y = 0, left = 0, bottom = 0;
  int32_t stored_x = -1, stored_y = -1;  // position of the back; -1 none
  bool centre_name = false;
  plane_ref_t back_plane;
  plane_ref_t shadow_plane, mask_plane, word_plane;
  texture_ref_t text_texture;
  plane_ref_t face_plane;
  int32_t face_shown = 0;
  int32_t face_mode = 0;
  font_ref_t font;
  font_ref_t ruby_font;
  font_ref_t name_font;
  MessageFontDesc font_desc{};  // the window font's description (the font request)
  D3DCOLOR text_colour = 0xFFFFFFFFu;
  int32_t line_count = -1;
  bool follow_default_font = true;  // the user's message font is used
  int32_t visibility = 0;           // 0 hidden, 1 hidden to be shown again, 2 shown
  std::vector<std::string> pending_texts;
  std::string name;  // speaker name; empty or "*..." shows none
};

// The two records; the current one by the run state's current_window.
std::array<MessageWindow, 2>& MessageWindows();
MessageWindow& CurrentWindow();

// The default description (from "MessageFont") with the height trunc(1.1 x
// the message font height).
MessageFontDesc WindowFontDesc();
int32_t LineHeight();  // trunc(1.1 x the message font height)

// Drops the fonts, planes and texture of a window.
void ReleaseResources(MessageWindow& window);
// Puts a window back to its defaults (the resources released).
void ResetState(MessageWindow& window);
void EnsureWindowFont();
void OnMessageFontChanged();

bool SameFont(const MessageFontDesc& desc, const MessageFontDesc& font_desc);
font_ref_t CreateFontIfNew(const MessageFontDesc& desc);
font_ref_t FindFont(const MessageFontDesc& desc);
void CacheFont(const MessageFontDesc& desc);
void TrimFontCache();
void ClearFontCache();
size_t FontCacheSize();
// The clock the cache's last-use times come from; tests set their own.
void SetFontCacheClock(double (*now)());
