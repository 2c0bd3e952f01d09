// The compiler of the animation scripts of sprite files: a small text of
// frame patterns ("p1-4,a,(step)"), frame times ("s100") and moves
// ("m40,0") turned into the 16-bit code words that sprites play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

enum class sprite_script_status_t {
  ok,
  discarded,           // an unknown command: the script's code was dropped
  frame_out_of_range,  // a frame number of 0xFF00 or more
  too_long,            // the code would pass the word limit
};

struct sprite_script_totals_t {
  uint32_t duration_ms = 0;
  uint32_t frame_count = 0;
};

// The index of a sound cue, or -1 when it makes no item.
using sprite_sound_resolver_t = std::function<int32_t(std::string_view name)>;

// Longest sound name in a script, in bytes.
constexpr size_t kSpriteSoundNameMax = 67;

// Appends the code of `script` to `code` (without the end code), never
// letting it grow past `max_words`. Every frame item adds the current frame
// time to the duration and 1 to the frame count. A discarded script leaves
// `code` as it was on entry (totals still count what was read); the error
// results leave it as it was too.
sprite_script_status_t CompileSpriteScript(std::string_view script, bool three_d, std::vector<uint16_t>& code,
                                           size_t max_words, sprite_script_totals_t& totals,
                                           const sprite_sound_resolver_t& sound);

// A number of a script at `pos`: an optional "-", then digits with at most one
// "." among them; `pos` moves past it. No digits read as 0.
double ReadSpriteNumber(std::string_view text, size_t& pos);
