/*
 * Checks Pow2 at and beyond the ends of its range, and the tests for 2.0 shaders, which combine
 * the device caps with the user's switch.
 */
#include "app/device/shader_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace shader_support_test {

// 2^-1 is 0.5 and truncates to 0. 2^31 is one more than int32_t can hold, so 31 and above stop at
// its maximum.
TEST(Pow2, PowersTruncateAndNegativeExponentsGiveZero) {
  struct case_t {
    int32_t n;
    int32_t expected;
  };
  const case_t cases[] = {
      {0, 1},
      {1, 2},
      {2, 4},
      {3, 8},
      {10, 1024},
      {30, 1 << 30},
      {-1, 0},
      {-2, 0},
      {31, std::numeric_limits<int32_t>::max()},
      {200, std::numeric_limits<int32_t>::max()},
      {std::numeric_limits<int32_t>::min(), 0},
  };
  for (const case_t& c : cases) EXPECT_EQ(Pow2(c.n), c.expected) << "n = " << c.n;
}

TEST(ShaderSupport, VersionThresholdsAndTheUserSetting) {
  struct case_t {
    DWORD vertex;
    DWORD pixel;
    bool enabled;
    bool vs2;
    bool ps2;
  };
  // 0xFFFE01FF lies just below the 2.0 threshold. The last row shows that vertex and pixel
  // versions are judged separately.
  const case_t cases[] = {
      {0xFFFE0200, 0xFFFF0200, true, true, true},     // both exactly 2.0
      {0xFFFE01FF, 0xFFFF01FF, true, false, false},   // 1.x on both
      {0xFFFE0300, 0xFFFF0300, false, false, false},  // 3.0 but the user said no
      {0xFFFE0101, 0xFFFF0300, true, false, true},
  };
  for (const case_t& c : cases) {
    D3DCAPS9 caps{};
    caps.VertexShaderVersion = c.vertex;
    caps.PixelShaderVersion = c.pixel;
    EXPECT_EQ(SupportsVertexShader2(c.enabled, caps), c.vs2) << std::hex << c.vertex;
    EXPECT_EQ(SupportsPixelShader2(c.enabled, caps), c.ps2) << std::hex << c.pixel;
  }
}

}  // namespace shader_support_test
