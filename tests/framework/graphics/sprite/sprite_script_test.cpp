// The animation script compiler: the exact code words of scripts, the
// discard rule, numbers and the limits.
#include "framework/graphics/sprite/sprite_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/graphics/sprite/sprite_definition.h"

namespace sprite_script_test {

constexpr uint16_t S = kSpriteCodeSpeed, P = kSpriteCodePattern, E = kSpriteCodePatternEnd,
                   M = kSpriteCodeMove, V = kSpriteCodeEvent, W = kSpriteCodeSound;

struct script_case_t {
  const char* script;
  std::vector<uint16_t> code;
  uint32_t duration_ms;
  uint32_t frames;
  sprite_script_status_t status = sprite_script_status_t::ok;
};

// A resolver that numbers the sound names it is given in order of first use.
struct sounds_t {
  std::vector<std::string> names;
  sprite_sound_resolver_t resolver() {
    return [this](std::string_view name) {
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int32_t>(i);
      names.emplace_back(name);
      return static_cast<int32_t>(names.size() - 1);
    };
  }
};

TEST(SpriteScript, CompilesTwoDimensionalScriptsToTheirCodeWords) {
  const script_case_t cases[] = {
      {"s100 p1-4 m40,0", {S, 100, P, 1, 2, 3, 4, E, M, 40, 0}, 400, 4},
      // The number must follow the letter directly: "s" alone reads 0, then
      // the digit in command position drops everything.
      {"s 100 p1", {}, 0, 0, sprite_script_status_t::discarded},
      {"p1,2,a,3", {P, 1, 2, V, 0, 3, E}, 60, 3},
      // "n" ends the pattern and, read as a command, drops the code; the
      // totals keep what was counted.
      {"p1,2n", {}, 40, 2, sprite_script_status_t::discarded},
      {"p-3", {P, 1, 2, 3, E}, 60, 3},
      {"p2-4,7", {P, 2, 3, 4, 7, E}, 80, 4},
      {"p3-1", {P, 3, E}, 20, 1},
      {"p1p2", {P, 1, E, P, 2, E}, 40, 2},
      {"P1Z", {P, 1, V, 25, E}, 20, 1},
      {"s12.5p2.7", {S, 12, P, 2, E}, 12, 1},
      {"m-1.5,2", {M, 0xFFFF, 2}, 0, 0},
      {"m7 ,, 9", {M, 7, 9}, 0, 0},
      {"p1,,  2", {P, 1, 2, E}, 40, 2},
      // Only "," and " " separate items: a new line ends the pattern and the
      // digit after it is an unknown command.
      {"p1\n2", {}, 20, 1, sprite_script_status_t::discarded},
      {"\t\r\n,s30\n p1", {S, 30, P, 1, E}, 30, 1},
      {"s40p1;", {}, 40, 1, sprite_script_status_t::discarded},
      {"", {}, 0, 0},
      {"p", {P, E}, 0, 0},
      {"p65279", {P, 65279, E}, 20, 1},
      {"p65280", {}, 0, 0, sprite_script_status_t::frame_out_of_range},
      {"p-65280", {}, 0, 0, sprite_script_status_t::frame_out_of_range},
      // 70000 kept to 16 bits is 4464.
      {"p70000", {P, 4464, E}, 20, 1},
  };
  for (const script_case_t& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<uint16_t> code = {0xAAAA};  // words already in the buffer stay
    sprite_script_totals_t totals;
    EXPECT_EQ(CompileSpriteScript(c.script, false, code, 1024, totals, nullptr), c.status);
    std::vector<uint16_t> expected = {0xAAAA};
    expected.insert(expected.end(), c.code.begin(), c.code.end());
    EXPECT_EQ(code, expected);
    if (c.status == sprite_script_status_t::ok || c.status == sprite_script_status_t::discarded) {
      EXPECT_EQ(totals.duration_ms, c.duration_ms);
      EXPECT_EQ(totals.frame_count, c.frames);
    }
  }
}

TEST(SpriteScript, ThreeDimensionalMovesCarryThreeFloats) {
  std::vector<uint16_t> code;
  sprite_script_totals_t totals;
  ASSERT_EQ(CompileSpriteScript("p1 m1.5 -2,0.25", true, code, 1024, totals, nullptr),
            sprite_script_status_t::ok);
  ASSERT_EQ(code.size(), 3u + 7u);
  EXPECT_EQ(code[3], M);
  float values[3];
  std::memcpy(values, &code[4], sizeof values);
  EXPECT_FLOAT_EQ(values[0], 1.5f);
  EXPECT_FLOAT_EQ(values[1], -2.0f);
  EXPECT_FLOAT_EQ(values[2], 0.25f);
}

TEST(SpriteScript, SoundCuesTakeTheResolversIndexOrMakeNoItem) {
  sounds_t sounds;
  std::vector<uint16_t> code;
  sprite_script_totals_t totals;
  const std::string long_name(kSpriteSoundNameMax + 1, 'x');
  const std::string script = "p1(step)2(" + long_name + ")(bell)(step)3(open";
  ASSERT_EQ(CompileSpriteScript(script, false, code, 1024, totals, sounds.resolver()),
            sprite_script_status_t::ok);
  // The over-long name and the unclosed one make no item.
  EXPECT_EQ(code, (std::vector<uint16_t>{P, 1, W, 0, 2, W, 1, W, 0, 3, E}));
  EXPECT_EQ(sounds.names, (std::vector<std::string>{"step", "bell"}));

  // A resolver that refuses leaves no item.
  code.clear();
  ASSERT_EQ(CompileSpriteScript("p(none)1", false, code, 1024, totals,
                                [](std::string_view) { return int32_t{-1}; }),
            sprite_script_status_t::ok);
  EXPECT_EQ(code, (std::vector<uint16_t>{P, 1, E}));
}

TEST(SpriteScript, CodeNeverPassesTheWordLimit) {
  std::vector<uint16_t> code = {1, 2};
  sprite_script_totals_t totals;
  EXPECT_EQ(CompileSpriteScript("p-60000", false, code, 100, totals, nullptr),
            sprite_script_status_t::too_long);
  EXPECT_EQ(code, (std::vector<uint16_t>{1, 2}));
  // Exactly at the limit still fits.
  code.clear();
  EXPECT_EQ(CompileSpriteScript("p1-3", false, code, 5, totals, nullptr), sprite_script_status_t::ok);
  EXPECT_EQ(code.size(), 5u);
}

TEST(SpriteScript, NumbersReadSignDigitsAndOnePoint) {
  struct number_case_t {
    const char* text;
    double value;
    size_t end;
  } cases[] = {
      {"-12.5x", -12.5, 5}, {"1.2.3", 1.2, 3}, {"", 0.0, 0},    {"-", 0.0, 1},
      {".25", 0.25, 3},     {"007", 7.0, 3},   {"1 2", 1.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    size_t pos = 0;
    EXPECT_DOUBLE_EQ(ReadSpriteNumber(c.text, pos), c.value);
    EXPECT_EQ(pos, c.end);
  }
  // A run of digits past 32 bits wraps instead of growing without end.
  size_t pos = 0;
  const double huge = ReadSpriteNumber("99999999999999999999999", pos);
  EXPECT_GE(huge, 0.0);
  EXPECT_LT(huge, 4294967296.0);
}

}  // namespace
