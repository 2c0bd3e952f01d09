// The picture the content compiler draws into, its PNG encoding and the
// picture sets it draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct rgba_t {
  uint8_t r, g, b, a;
};

struct picture_t {
  int width, height;
  std::vector<rgba_t> pixels;
  picture_t(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, rgba_t{0, 0, 0, 0}) {}
  rgba_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  const rgba_t& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct named_picture_t {
  const char* name;  // the file name without ".png"
  picture_t picture;
};

// The picture as a PNG file: 8-bit RGBA, no filter, deflated by zlib.
std::vector<uint8_t> EncodePng(const picture_t& picture);

// UTF-8 text centred in a box, in a bold face of `size` pixels; nothing when
// no face can be found (the picture keeps its ground).
void DrawPictureText(picture_t& picture, const std::string& utf8, int left, int top, int width, int height,
                     int size, rgba_t colour);
void FillPicture(picture_t& picture, int left, int top, int width, int height, rgba_t colour);

// The drawn picture sets of the sample game.
std::vector<named_picture_t> FramePictures();
std::vector<named_picture_t> CursorPictures();

}  // namespace content
