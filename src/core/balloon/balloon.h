// The tooltip and speech balloon of the whole program: a box drawn from a
// nine-part frame image with an optional tail pointing at an anchor, holding
// Shift-JIS text lines, an optional title line and an optional icon. Every
// balloon is listed in one global list that DrawAll draws once a frame; the
// list never owns a balloon, its creator does.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "core/balloon/balloon_layout.h"
#include "platform/base/win_rect.h"
#include "platform/d3d9/d3d9types.h"
#include "plib/noncopyable.h"

class D3DFont;
class D3DTexture;

class CBalloon : private plovik::noncopyable {
 public:
  // Callback codes.
  static constexpr int kCallbackCreated = 0;  // end of CreateFramed; non-zero fails it
  static constexpr int kCallbackDraw = 1;     // start of every draw; non-zero replaces it
  static constexpr int kCallbackDrawn = 2;    // end of every draw, with the text origin
  static constexpr int kCallbackDestroy = 3;  // destruction
  using callback_t = int (*)(CBalloon* balloon, int code, POINT* point, void* user_data);
  using list_t = std::list<CBalloon*>;

  // An empty balloon in the global list, frame colour white.
  CBalloon();
  ~CBalloon();

  // A balloon around content of the caller's own (size in pixels); null when
  // the frame image cannot be loaded or the callback refuses code 0.
  static CBalloon* CreateFramed(int32_t anchor_x, int32_t anchor_y, int32_t content_width,
                                int32_t content_height, callback_t callback, void* user_data, uint32_t flags);
  // A balloon showing `text` in lines ("/" or a line feed starts one) in the
  // default font; null when the frame image cannot be loaded. The frame image
  // is loaded at its size divided by `size_divisor` (0: the current setting).
  static CBalloon* CreateText(int32_t anchor_x, int32_t anchor_y, const char* text,
                              uint32_t size_divisor = 0);

  // New content size; the box is sized and placed on the anchor again.
  void SetSize(int32_t content_width, int32_t content_height);
  // Draws the balloon now (also when hidden) and marks it drawn for this frame.
  int Draw();
  // A text line with a one-pixel shadow, in this balloon's font.
  void DrawShadowedText(int32_t x, int32_t y, const char* text, D3DCOLOR color);

  // Draws every listed balloon that is neither hidden nor already drawn.
  static void DrawAll();
  // The frame calls this before drawing starts so every balloon may be drawn
  // once more.
  static void ClearDrawnFlags();
  // The global list, in creation order.
  static const list_t& List();

  // The title line, copied; null clears it.
  void SetTitle(const char* title);

  D3DTexture* frame = nullptr;  // one reference owned
  D3DTexture* icon = nullptr;   // one reference owned; null = no icon
  D3DFont* font = nullptr;      // one reference owned
  double text_threshold = 0.0;  // title, text and icon only while not below 0
  int32_t no_tail = 0;
  int32_t slash_is_text = 0;  // non-zero: "/" is drawn, not a line break
  uint32_t flags = 0;
  int32_t anchor_x = 0, anchor_y = 0;
  // Framed: pixels. Text: bytes of the longest line and the line count.
  int32_t content_width = 0, content_height = 0;
  RECT box{};
  int32_t line_height = 0;
  std::unique_ptr<char[]> title;
  std::unique_ptr<char[]> text;
  D3DCOLOR frame_color = 0xFFFFFFFFu;
  callback_t callback = nullptr;
  void* user_data = nullptr;

 private:
  // Loads the shared frame image; false when it cannot be had.
  bool LoadFrame(uint32_t size_divisor = 0);
  plovik::balloon::cell_size_t Cell() const;
  void PlaceOnAnchor(SIZE size);
  void DrawFrame(const RECT& shown);
  void DrawContent(const RECT& shown);
  void DrawTextPieces(int32_t x, int32_t* y);
};
