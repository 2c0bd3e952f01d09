// The sample's effect pictures and sounds from their lists:
//
//   make_content effect-textures content-src/effect/effect_textures.txt game/bmp/effect
//   make_content effect-sounds content-src/effect/effect_sounds.txt game/sound
//
// Each line names one file and how to make it (the lists' heads say how);
// the whole list is read before anything is written, so a damaged line
// leaves no file behind. Nothing random: every build writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "output.h"
#include "paint.h"
#include "picture.h"
#include "source_text.h"
#include "stroke_font.h"
#include "wave_file.h"

namespace content {

namespace {

constexpr uint32_t kEffectSoundRate = 22050;

enum class shape_t { glow, ring, cross, star, square, splashes, digits, text };

// The digit sheet's rows are this many pixels high (the last one takes what
// is left), its ten columns share the width.
constexpr int kDigitRowHeight = 40;
constexpr int kDigitColumns = 10;
constexpr int kMaxDigitRows = 5;

struct effect_picture_t {
  std::string name;
  int width = 0, height = 0;
  shape_t shape = shape_t::glow;
  rgba_t centre{}, rim{};
  std::vector<rgba_t> rows;  // digits: one colour a row
  std::string text;          // text: the word, '_' a blank
};

enum class sound_kind_t { chime, sweep, burst };

struct effect_sound_t {
  std::string name;
  sound_kind_t kind = sound_kind_t::chime;
  double frequency = 0, seconds = 0;
};

// A file name of letters, digits and '_' (no folders, no extension).
bool plain_name(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool parse_colour(const std::string& text, rgba_t* out) {
  if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  const auto v = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
  *out = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
          static_cast<uint8_t>(v >> 24)};
  return true;
}

bool parse_number(const std::string& text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(*out);
}

std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// A whole number of pixels from 8 to 512.
bool parse_side(const std::string& text, int* out) {
  double side = 0;
  if (!parse_number(text, &side) || side < 8 || side > 512 || side != std::floor(side)) return false;
  *out = static_cast<int>(side);
  return true;
}

// "N" (a power of two, the picture square) or "WxH".
bool read_size(const source_text_t& src, const std::string& text, bool sides_allowed, effect_picture_t* out) {
  const size_t x = text.find('x');
  if (x == std::string::npos) {
    if (!parse_side(text, &out->width) || (out->width & (out->width - 1)) != 0)
      return src.fail("the size '" + text + "' is not a power of two from 8 to 512");
    out->height = out->width;
    return true;
  }
  if (!sides_allowed) return src.fail("a width x height size is only for digits and text");
  if (!parse_side(text.substr(0, x), &out->width) || !parse_side(text.substr(x + 1), &out->height))
    return src.fail("the size '" + text + "' is not width x height, each from 8 to 512");
  return true;
}

// The shape token: a shape's name, or "text:" and the word it shows.
bool read_shape(const source_text_t& src, const std::string& token, effect_picture_t* out) {
  if (token.rfind("text:", 0) == 0) {
    out->shape = shape_t::text;
    out->text = token.substr(5);
    const bool drawable = !out->text.empty() && std::all_of(out->text.begin(), out->text.end(), [](char c) {
      return c == '_' || HasStrokeGlyph(c);
    });
    if (!drawable) return src.fail("the text '" + out->text + "' is empty or has a letter the font lacks");
    return true;
  }
  static const struct {
    const char* name;
    shape_t shape;
  } shapes[] = {{"glow", shape_t::glow},    {"ring", shape_t::ring},     {"cross", shape_t::cross},
                {"star", shape_t::star},    {"square", shape_t::square}, {"splashes", shape_t::splashes},
                {"digits", shape_t::digits}};
  const auto shape =
      std::find_if(std::begin(shapes), std::end(shapes), [&](const auto& s) { return token == s.name; });
  if (shape == std::end(shapes))
    return src.fail("unknown shape '" + token +
                    "' (glow, ring, cross, star, square, splashes, digits, text:WORD)");
  out->shape = shape->shape;
  return true;
}

bool read_picture(const source_text_t& src, const std::string& line, effect_picture_t* out) {
  const std::vector<std::string> t = tokens(line);
  if (t.size() < 4) return src.fail("expected: name size shape colour [rim colour]");
  if (!plain_name(t[0])) return src.fail("the name '" + t[0] + "' is not a plain file name");
  out->name = t[0];
  if (!read_shape(src, t[2], out)) return false;
  const bool sheet = out->shape == shape_t::digits || out->shape == shape_t::text;
  if (!read_size(src, t[1], sheet, out)) return false;
  if (out->shape == shape_t::digits) {
    if (t.size() > 3 + kMaxDigitRows) return src.fail("a digit sheet has at most five row colours");
    for (size_t i = 3; i < t.size(); ++i) {
      rgba_t row{};
      if (!parse_colour(t[i], &row)) return src.fail("the colour '" + t[i] + "' is not AARRGGBB");
      out->rows.push_back(row);
    }
    if (out->width < kDigitColumns ||
        out->height <= kDigitRowHeight * (static_cast<int>(out->rows.size()) - 1))
      return src.fail("the size '" + t[1] + "' cannot hold ten columns and the rows given");
    return true;
  }
  if (t.size() > 5) return src.fail("expected: name size shape colour [rim colour]");
  if (!parse_colour(t[3], &out->centre)) return src.fail("the colour '" + t[3] + "' is not AARRGGBB");
  out->rim = out->centre;
  out->rim.a = 0;
  if (t.size() == 5 && !parse_colour(t[4], &out->rim))
    return src.fail("the colour '" + t[4] + "' is not AARRGGBB");
  return true;
}

bool read_sound(const source_text_t& src, const std::string& line, effect_sound_t* out) {
  const std::vector<std::string> t = tokens(line);
  if (t.size() != 4) return src.fail("expected: name kind frequency seconds");
  if (!plain_name(t[0])) return src.fail("the name '" + t[0] + "' is not a plain file name");
  out->name = t[0];
  if (t[1] == "chime") {
    out->kind = sound_kind_t::chime;
  } else if (t[1] == "sweep") {
    out->kind = sound_kind_t::sweep;
  } else if (t[1] == "burst") {
    out->kind = sound_kind_t::burst;
  } else {
    return src.fail("unknown kind '" + t[1] + "' (chime, sweep, burst)");
  }
  if (!parse_number(t[2], &out->frequency) || out->frequency < 20 || out->frequency > 8000)
    return src.fail("the frequency '" + t[2] + "' is not from 20 to 8000 Hz");
  if (!parse_number(t[3], &out->seconds) || out->seconds < 0.05 || out->seconds > 4)
    return src.fail("the length '" + t[3] + "' is not from 0.05 to 4 seconds");
  return true;
}

// Reads every line of a list with `read`; false when a line is refused, a
// name repeats or the list is empty.
template <class T, class Read>
bool read_list(const char* source_path, Read read, std::vector<T>* out) {
  source_text_t src;
  if (!src.open(source_path)) return false;
  std::vector<int> lines;
  for (std::string line; src.next(line);) {
    T item;
    if (!read(src, line, &item)) return false;
    for (size_t i = 0; i < out->size(); ++i)
      if ((*out)[i].name == item.name)
        return src.fail("'" + item.name + "' is already made on line " + std::to_string(lines[i]));
    out->push_back(item);
    lines.push_back(src.line());
  }
  if (out->empty()) return src.fail_at(0, "the list names nothing");
  return true;
}

// The picture's colour at distance `d` (0 centre, 1 rim) and coverage.
void paint_radial(picture_t& p, const effect_picture_t& e, double (*coverage)(double u, double v)) {
  const double half = p.width / 2.0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double u = (x + 0.5 - half) / half, v = (y + 0.5 - half) / half;
      const double c = coverage(u, v);
      if (c <= 0) continue;
      const double d = std::min(1.0, std::hypot(u, v));
      rgba_t colour = mixed_colour(e.centre, e.rim, d);
      colour.a = static_cast<uint8_t>(std::lround(e.centre.a + (e.rim.a - e.centre.a) * d));
      paint_over(p, x, y, colour, c);
    }
}

// A sprite sheet of 4 × 4 cells: each row is a four-frame splash, a ragged
// blob (lobes by row) that swells and thins frame by frame.
void paint_splashes(picture_t& p, const effect_picture_t& e) {
  const int cell = e.width / 4;
  const double half = cell / 2.0;
  for (int frame = 0; frame < 16; ++frame) {
    const int row = frame / 4, step = frame % 4;
    const double reach = 0.45 + 0.15 * step, lobes = 3 + row;
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x) {
        const double u = (x + 0.5 - half) / half, v = (y + 0.5 - half) / half;
        const double r =
            std::hypot(u, v) / (reach * (0.85 + 0.15 * std::cos(lobes * std::atan2(v, u) + row)));
        if (r >= 1) continue;
        rgba_t colour = mixed_colour(e.centre, e.rim, r);
        colour.a =
            static_cast<uint8_t>(std::lround((e.centre.a + (e.rim.a - e.centre.a) * r) * (1 - 0.2 * step)));
        paint_over(p, (frame % 4) * cell + x, row * cell + y, colour, 1.0);
      }
  }
}

// Strokes of `colour` darkening toward their foot, with a dark rim.
stroke_style_t lettering(rgba_t colour, double stroke) {
  const rgba_t foot = mixed_colour(colour, rgba_t{0, 0, 0, colour.a}, 0.35);
  return {stroke, std::max(1.0, stroke / 3), colour, foot, rgba_t{24, 16, 32, colour.a}};
}

// Ten columns of the digits 0 to 9, one row a colour.
void paint_digits(picture_t& p, const effect_picture_t& e) {
  const int cell = e.width / kDigitColumns;
  for (size_t row = 0; row < e.rows.size(); ++row) {
    const int top = static_cast<int>(row) * kDigitRowHeight;
    const int height = std::min(kDigitRowHeight, e.height - top);
    const stroke_style_t style = lettering(e.rows[row], std::max(1.5, cell / 7.0));
    for (int d = 0; d < kDigitColumns; ++d)
      DrawStrokeGlyph(p, static_cast<char>('0' + d), d * cell + cell / 8, top + 2, cell - cell / 4,
                      height - 4, style);
  }
}

// The word centred in the picture, as large as fits: cells of 2 × 3, a
// quarter of a cell apart; '_' leaves a cell blank.
void paint_text(picture_t& p, const effect_picture_t& e) {
  const auto count = static_cast<int>(e.text.size());
  int height = e.height * 4 / 5;
  int width = height * 2 / 3;
  const int room = e.width * 9 / 10;
  if (count * width * 5 / 4 > room) {
    width = std::max(3, room * 4 / (5 * count));
    height = width * 3 / 2;
  }
  const int advance = width * 5 / 4;
  const int left = (e.width - (count - 1) * advance - width) / 2, top = (e.height - height) / 2;
  stroke_style_t style = lettering(e.centre, std::max(1.5, width / 6.0));
  style.bottom = e.rim.a != 0 ? e.rim : style.bottom;
  for (int i = 0; i < count; ++i)
    DrawStrokeGlyph(p, e.text[static_cast<size_t>(i)], left + i * advance, top, width, height, style);
}

picture_t draw_picture(const effect_picture_t& e) {
  picture_t p(e.width, e.height);
  const double s = e.width, half = s / 2.0;
  switch (e.shape) {
    case shape_t::glow:
      // Bright in the middle, fading to nothing at the rim.
      paint_radial(p, e, [](double u, double v) {
        const double r = std::hypot(u, v);
        return r >= 1 ? 0.0 : (1 - r) * (1 - r);
      });
      break;
    case shape_t::star:
      // A soft core with four thin rays along the axes.
      paint_radial(p, e, [](double u, double v) {
        const double r = std::hypot(u, v);
        if (r >= 1) return 0.0;
        const double ray = std::max(std::exp(-std::fabs(u) * 24), std::exp(-std::fabs(v) * 24)) * (1 - r);
        return std::min(1.0, 0.8 * (1 - r) * (1 - r) * (1 - r) + ray);
      });
      break;
    case shape_t::ring:
      paint_fill(p, 0, 0, e.width, e.height, e.centre, [half](double x, double y) {
        const double r = std::hypot(x - half, y - half) / half;
        return r >= 0.72 && r <= 0.94;
      });
      break;
    case shape_t::cross: {
      const double width = s * 0.12;
      paint_bar(p, half, s * 0.08, half, s * 0.92, width, e.centre);
      paint_bar(p, s * 0.08, half, s * 0.92, half, width, e.centre);
      paint_radial(p, e, [](double u, double v) {
        const double r = std::hypot(u, v);
        return r >= 0.6 ? 0.0 : 0.5 * (1 - r / 0.6);
      });
      break;
    }
    case shape_t::square:
      // A square whose colour runs from the centre colour to the rim colour.
      paint_radial(
          p, e, [](double u, double v) { return std::max(std::fabs(u), std::fabs(v)) <= 0.8 ? 1.0 : 0.0; });
      break;
    case shape_t::splashes:
      paint_splashes(p, e);
      break;
    case shape_t::digits:
      paint_digits(p, e);
      break;
    case shape_t::text:
      paint_text(p, e);
      break;
  }
  return p;
}

std::vector<int16_t> synthesise(const effect_sound_t& e) {
  const auto count = static_cast<uint32_t>(kEffectSoundRate * e.seconds);
  std::vector<int16_t> samples(count);
  noise_t noise;
  double low = 0;
  // A one-pole low-pass at about the frequency shapes the burst's noise.
  const double smoothing = 1 - std::exp(-2 * M_PI * e.frequency / kEffectSoundRate);
  for (uint32_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kEffectSoundRate;
    const double attack = std::min(1.0, t / 0.003);
    double v = 0;
    switch (e.kind) {
      case sound_kind_t::chime: {
        const double decay = std::exp(-t * 5 / e.seconds);
        const double phase = 2 * M_PI * e.frequency * t;
        v = 0.6 * attack * decay *
            (std::sin(phase) + 0.3 * std::sin(2.76 * phase) + 0.15 * std::sin(5.4 * phase));
        break;
      }
      case sound_kind_t::sweep: {
        // The frequency doubles over the sound: the phase integrates f0 2^(t/T).
        const double phase =
            2 * M_PI * e.frequency * e.seconds / std::log(2.0) * (std::exp2(t / e.seconds) - 1);
        v = 0.5 * attack * std::sin(M_PI * t / e.seconds) * std::sin(phase);
        break;
      }
      case sound_kind_t::burst:
        low += smoothing * (noise.next() - low);
        v = 1.6 * attack * std::exp(-t * 4 / e.seconds) * low;
        break;
    }
    samples[i] = static_cast<int16_t>(std::lround(std::tanh(v) * 30000.0));
  }
  const uint32_t fade = std::min<uint32_t>(count, kEffectSoundRate / 100);
  for (uint32_t i = 0; i < fade; ++i)
    samples[count - 1 - i] = static_cast<int16_t>(samples[count - 1 - i] * static_cast<double>(i) / fade);
  return samples;
}

bool make_folder(const char* folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) std::fprintf(stderr, "%s: cannot make the folder: %s\n", folder, error.message().c_str());
  return !error;
}

}  // namespace

int DrawEffectTextures(const char* source_path, const char* folder) {
  std::vector<effect_picture_t> pictures;
  if (!read_list(source_path, read_picture, &pictures) || !make_folder(folder)) return 1;
  for (const effect_picture_t& e : pictures)
    if (!WriteContentFile(std::string(folder) + "/" + e.name + ".png", EncodePng(draw_picture(e)))) return 1;
  return 0;
}

int MakeEffectSounds(const char* source_path, const char* folder) {
  std::vector<effect_sound_t> sounds;
  if (!read_list(source_path, read_sound, &sounds) || !make_folder(folder)) return 1;
  for (const effect_sound_t& e : sounds)
    if (!WriteContentFile(std::string(folder) + "/" + e.name + ".wav",
                          MakeWaveFile(1, kEffectSoundRate, synthesise(e))))
      return 1;
  return 0;
}

}  // namespace content
