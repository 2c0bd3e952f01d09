// The inline markup reader: line breaks, colour and icon codes, transform
// tags, escapes and glyphs of a CP932 text.
#include "framework/graphics/font/d3d_font_detail.h"
#include "platform/base/mbcs.h"

namespace d3d_font_detail {
namespace {

// Splits a byte range into tokens, one for each call, with at_ as the reading position.
// next_marked chooses the kind from the first byte and leaves codes to read_hex and tags to
// read_tag, which also consume the closing character. Running out of text simply ends a code or
// tag, so unfinished markup still gives a token.
constexpr float kDegreesToRadians = 0.017453292f;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A lead byte that is the last byte of the range counts as one byte, so the position never passes
// end_.
const char* markup_reader_t::step(const char* at) const {
  if (at + 1 < end_ && IsCp932LeadByte(static_cast<unsigned char>(*at))) return at + 2;
  return at + 1;
}

// "[FF8000]" gives 0xFF8000, "[]" sets empty, and "[12x" gives 0x12 with the x dropped. Beyond
// eight digits the highest ones are shifted out.
uint32_t markup_reader_t::read_hex(char close, bool* empty) {
  uint32_t value = 0;
  *empty = true;
  while (at_ < end_) {
    const char c = *at_;
    if (c == close) {
      ++at_;
      break;
    }
    const int digit = IsCp932LeadByte(static_cast<unsigned char>(c)) ? -1 : hex_digit(c);
    if (digit < 0) {
      // Any other character ends the code and is dropped.
      at_ = step(at_);
      break;
    }
    value = value * 16 + static_cast<uint32_t>(digit);
    *empty = false;
    ++at_;
  }
  return value;
}

// "<>" sets empty. "<90:4>" turns by about 1.57 radians and sets shift_y to 4; with "<90:4,2>" the
// 4 becomes shift_x and the 2 shift_y.
void markup_reader_t::read_tag(markup_token_t* token) {
  if (at_ < end_ && *at_ == '>') {
    ++at_;
    token->empty = true;
    return;
  }
  // Reads an optional sign, digits and a fraction; where there is no number it leaves 0.
  auto number = [this](float* out) {
    bool negative = false;
    if (at_ < end_ && (*at_ == '-' || *at_ == '+')) negative = *at_++ == '-';
    float value = 0.0f;
    while (at_ < end_ && *at_ >= '0' && *at_ <= '9') value = value * 10.0f + static_cast<float>(*at_++ - '0');
    if (at_ < end_ && *at_ == '.') {
      float unit = 0.1f;
      for (++at_; at_ < end_ && *at_ >= '0' && *at_ <= '9'; unit *= 0.1f)
        value += unit * static_cast<float>(*at_++ - '0');
    }
    *out = negative ? -value : value;
  };
  float degrees = 0.0f, first = 0.0f, second = 0.0f;
  number(&degrees);
  int shifts = 0;
  if (at_ < end_ && *at_ == ':') {
    ++at_;
    number(&first);
    shifts = 1;
    if (at_ < end_ && *at_ == ',') {
      ++at_;
      number(&second);
      shifts = 2;
    }
  }
  while (at_ < end_ && *at_ != '>') at_ = step(at_);
  if (at_ < end_) ++at_;
  token->angle = degrees * kDegreesToRadians;
  if (shifts == 1) token->shift_y = first;
  if (shifts == 2) {
    token->shift_x = first;
    token->shift_y = second;
  }
}

markup_token_t markup_reader_t::next_marked() {
  markup_token_t token;
  while (at_ < end_ && *at_ == '\0') ++at_;
  if (at_ >= end_) return token;
  const char c = *at_;
  if (c == '\r' || c == '\n') {
    token.kind = markup_token_t::line_break;
    token.bytes = at_;
    // A CR LF pair makes one break, as does either byte alone.
    at_ += (c == '\r' && at_ + 1 < end_ && at_[1] == '\n') ? 2 : 1;
    token.length = static_cast<int32_t>(at_ - token.bytes);
    return token;
  }
  if (c == '[' || c == '{') {
    ++at_;
    token.kind = c == '[' ? markup_token_t::color : markup_token_t::icon;
    token.value = read_hex(c == '[' ? ']' : '}', &token.empty);
    return token;
  }
  if (c == '<' && tags_) {
    ++at_;
    token.kind = markup_token_t::tag;
    read_tag(&token);
    return token;
  }
  // The escaped character becomes a glyph whatever it is, so "\[" shows a bracket. A backslash at
  // the very end yields no glyph.
  if (c == '\\') {
    ++at_;
    if (at_ >= end_) return token;
  }
  token.kind = markup_token_t::glyph;
  token.bytes = at_;
  at_ = step(at_);
  token.length = static_cast<int32_t>(at_ - token.bytes);
  const auto* bytes = reinterpret_cast<const uint8_t*>(token.bytes);
  // The lead byte goes into the low half: bytes 0x82 0xA0 become 0xA082.
  token.value = token.length == 2 ? static_cast<uint32_t>(bytes[0] | bytes[1] << 8) : bytes[0];
  return token;
}

}  // namespace d3d_font_detail
