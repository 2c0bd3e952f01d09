/*
 * Compiles an animation script in one pass into code words appended to the caller's vector. The
 * run loop skips blanks and commas, picks a command by its letter and passes on the shared read
 * position, which each command leaves at the first character it did not use. Output goes through
 * emit, which keeps the word limit, and any status but ok makes run cut the vector back to its
 * length on entry, while the totals keep what was counted.
 */
#include "framework/graphics/sprite/sprite_script.h"

#include <cstring>

#include "framework/graphics/sprite/sprite_definition.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Truncation toward zero kept to 16 bits. Numbers read are far inside the
// range of int64, so the conversion is always defined.
uint16_t to_word(double value) { return static_cast<uint16_t>(static_cast<int64_t>(value)); }

// Just comma and space count here, so a tab or line break ends a pattern and is then skipped by
// run.
void skip_separators(std::string_view text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ',' || text[pos] == ' ')) ++pos;
}

class compiler_t {
 public:
  compiler_t(std::vector<uint16_t>& code, size_t max_words, sprite_script_totals_t& totals)
      : code_(code), start_(code.size()), max_words_(max_words), totals_(totals) {}

  sprite_script_status_t run(std::string_view text, bool three_d, const sprite_sound_resolver_t& sound) {
    size_t pos = 0;
    while (pos < text.size()) {
      const char c = text[pos];
      // The cast matters where char is signed: a byte of 0x80 or more would turn negative and be
      // skipped as a blank instead of discarding the script.
      if (static_cast<unsigned char>(c) <= 0x20 || c == ',') {
        ++pos;
        continue;
      }
      sprite_script_status_t status = sprite_script_status_t::ok;
      switch (lower(c)) {
        case 's': {
          ++pos;
          frame_ms_ = to_word(ReadSpriteNumber(text, pos));
          status = emit({kSpriteCodeSpeed, frame_ms_});
          break;
        }
        case 'p':
          ++pos;
          status = pattern(text, pos, sound);
          break;
        case 'm':
          ++pos;
          status = move(text, pos, three_d);
          break;
        default:
          code_.resize(start_);
          return sprite_script_status_t::discarded;
      }
      if (status != sprite_script_status_t::ok) {
        code_.resize(start_);
        return status;
      }
    }
    return sprite_script_status_t::ok;
  }

 private:
  sprite_script_status_t emit(std::initializer_list<uint16_t> words) {
    if (code_.size() + words.size() > max_words_) return sprite_script_status_t::too_long;
    code_.insert(code_.end(), words);
    return sprite_script_status_t::ok;
  }

  // Counts before it emits, so a frame refused for length is still in the totals.
  sprite_script_status_t frame(uint32_t number) {
    if (number >= kSpriteFrameLimit) return sprite_script_status_t::frame_out_of_range;
    totals_.duration_ms += frame_ms_;
    totals_.frame_count += 1;
    return emit({static_cast<uint16_t>(number)});
  }

  // For "s100p1-4" the digit emits 1 and the range adds 2, 3 and 4, giving speed, 100, pattern, 1,
  // 2, 3, 4, end, with 400 ms and 4 frames in the totals.
  sprite_script_status_t pattern(std::string_view text, size_t& pos, const sprite_sound_resolver_t& sound) {
    if (auto status = emit({kSpriteCodePattern}); status != sprite_script_status_t::ok) return status;
    uint32_t previous = 0;
    for (;;) {
      skip_separators(text, pos);
      if (pos >= text.size()) break;
      const char c = text[pos];
      sprite_script_status_t status = sprite_script_status_t::ok;
      if (is_digit(c)) {
        previous = to_word(ReadSpriteNumber(text, pos));
        status = frame(previous);
      } else if (c == '-') {
        ++pos;
        const uint32_t last = to_word(ReadSpriteNumber(text, pos));
        if (last >= kSpriteFrameLimit) return sprite_script_status_t::frame_out_of_range;
        // Starts after the last number, which is already emitted; with none before it, "p-3" gives
        // 1, 2 and 3. A backward range such as "5-3" emits nothing and leaves 5 as the start of
        // the next range.
        for (uint32_t n = previous + 1; n <= last && status == sprite_script_status_t::ok; ++n)
          status = frame(n);
        if (last > previous) previous = last;
      } else if (const char l = lower(c);
                 l >= 'a' && l <= 'z' && l != 'm' && l != 'n' && l != 'p' && l != 's') {
        // Events count from a = 0, so "c" gives 2. The letters m, p and s start the next command
        // instead, and n makes run discard the script.
        ++pos;
        status = emit({kSpriteCodeEvent, static_cast<uint16_t>(l - 'a')});
      } else if (c == '(') {
        const size_t close = text.find(')', pos + 1);
        if (close == std::string_view::npos) {
          // An unclosed name takes the rest of the script and makes no item.
          pos = text.size();
          break;
        }
        const std::string_view name = text.substr(pos + 1, close - pos - 1);
        // Moves past the name before the checks, so a name that is too long or unknown is dropped
        // without ending the pattern.
        pos = close + 1;
        if (name.size() <= kSpriteSoundNameMax && sound) {
          const int32_t index = sound(name);
          if (index >= 0) status = emit({kSpriteCodeSound, static_cast<uint16_t>(index)});
        }
      } else {
        break;  // read again as the next command
      }
      if (status != sprite_script_status_t::ok) return status;
    }
    return emit({kSpriteCodePatternEnd});
  }

  sprite_script_status_t move(std::string_view text, size_t& pos, bool three_d) {
    // Numbers left out read as 0, so "m40" gives 40 and 0.
    double value[3] = {0.0, 0.0, 0.0};
    const int count = three_d ? 3 : 2;
    for (int i = 0; i < count; ++i) {
      if (i > 0) skip_separators(text, pos);
      value[i] = ReadSpriteNumber(text, pos);
    }
    if (!three_d) return emit({kSpriteCodeMove, to_word(value[0]), to_word(value[1])});
    uint16_t words[7] = {kSpriteCodeMove};
    for (int i = 0; i < 3; ++i) {
      const float f = static_cast<float>(value[i]);
      std::memcpy(&words[1 + 2 * i], &f, sizeof f);
    }
    return emit({words[0], words[1], words[2], words[3], words[4], words[5], words[6]});
  }

  std::vector<uint16_t>& code_;
  const size_t start_;
  const size_t max_words_;
  sprite_script_totals_t& totals_;
  uint16_t frame_ms_ = 20;
};

}  // namespace

double ReadSpriteNumber(std::string_view text, size_t& pos) {
  bool negative = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  // The digits wrap as a 32-bit integer would; the value stays finite.
  uint32_t digits = 0;
  // -1 means no point seen yet; from 0 on it counts the digits after the point. "1.5" collects 15
  // with one decimal, so 15 / 10 = 1.5, and a second point ends the number.
  int decimals = -1;
  while (pos < text.size()) {
    const char c = text[pos];
    if (is_digit(c)) {
      digits = digits * 10 + static_cast<uint32_t>(c - '0');
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      break;
    }
    ++pos;
  }
  double divisor = 1.0;
  for (int i = 0; i < decimals; ++i) divisor *= 10.0;
  const double value = static_cast<double>(digits) / divisor;
  return negative ? -value : value;
}

sprite_script_status_t CompileSpriteScript(std::string_view script, bool three_d, std::vector<uint16_t>& code,
                                           size_t max_words, sprite_script_totals_t& totals,
                                           const sprite_sound_resolver_t& sound) {
  return compiler_t(code, max_words, totals).run(script, three_d, sound);
}
