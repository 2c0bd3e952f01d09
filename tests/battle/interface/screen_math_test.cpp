// The battle screen's math: yaw and pitch, orbits, interpolation, shared
// matrices, the bounded formatter and the silent effect spawn.
#include "battle/interface/screen_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/graphic/defaults.h"
#include "core/layer3d/scene_services.h"
#include "framework/sound/volume.h"

namespace screen_math_test {

using namespace plovik::Interface;
// Checks the screen's helpers in three ways. The angle, orbit and interpolation functions run over
// small inputs with known answers, exact where no rounding may creep in and within a tolerance
// elsewhere. The shared matrices are compared as pointers, so reuse is tested as well as value.
// The effect spawn scope is watched through a fixture that swaps the layer's service hooks for
// recorders and puts the global hooks and sound levels back after each test.
constexpr float kPi = std::numbers::pi_v<float>;

TEST(ScreenMath, CosineAndSineRoundTheDoubleResult) {
  for (float r : {0.0f, 0.5f, 1.0f, kPi, -2.5f, 100.0f}) {
    // Exact equality holds only if the helper computes in double and rounds once at the end; a
    // float cosine could differ in the last bit.
    EXPECT_EQ(cos_f(r), static_cast<float>(std::cos(static_cast<double>(r))));
    EXPECT_EQ(sin_f(r), static_cast<float>(std::sin(static_cast<double>(r))));
  }
}

TEST(ScreenMath, YawPitchOfVectors) {
  struct case_t {
    D3DXVECTOR3 v;
    float yaw, pitch, length;
  };
  // Yaw turns from +z towards +x, and pitch is positive below the horizon: (0, 1, 1) looks up, so
  // its pitch is -pi/4. The zero vector has no direction and must still give yaw 0 and the pitch
  // of straight down.
  const case_t cases[] = {
      {{0, 0, 0}, 0.0f, kPi / 2, 0.0f},
      {{1, 0, 0}, kPi / 2, 0.0f, 1.0f},
      {{0, 0, 2}, 0.0f, 0.0f, 2.0f},
      {{0, -3, 0}, 0.0f, kPi / 2, 3.0f},  // straight down: pitch up from -y
      {{0, 1, 1}, 0.0f, -kPi / 4, std::sqrt(2.0f)},
      {{-1, 0, 0}, -kPi / 2, 0.0f, 1.0f},
  };
  for (const case_t& c : cases) {
    const yaw_pitch_t r = yaw_pitch_of(c.v);
    EXPECT_NEAR(r.yaw, c.yaw, 1e-6f) << c.v.x << "," << c.v.y << "," << c.v.z;
    EXPECT_NEAR(r.pitch, c.pitch, 1e-6f) << c.v.x << "," << c.v.y << "," << c.v.z;
    EXPECT_NEAR(r.length, c.length, 1e-6f);
  }
}

TEST(ScreenMath, OrbitPointsAndTheirInverse) {
  struct case_t {
    float yaw, pitch, distance;
    D3DXVECTOR3 expected;
  };
  const case_t cases[] = {
      {kPi / 2, 0.0f, 2.0f, {2, 0, 0}}, {0.0f, 0.0f, 3.0f, {0, 0, 3}}, {0.0f, kPi / 2, 1.0f, {0, -1, 0}},
      {kPi, 0.0f, 1.0f, {0, 0, -1}},    {1.0f, 0.5f, 0.0f, {0, 0, 0}},
  };
  for (const case_t& c : cases) {
    const D3DXVECTOR3 p = orbit_point(c.yaw, c.pitch, c.distance);
    EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
  }
  // yaw_pitch_of gives back the angles of an orbit point.
  const yaw_pitch_t back = yaw_pitch_of(orbit_point(0.7f, -0.3f, 4.0f));
  // The angles survive only because the distance is not zero; at distance 0 each orbit point is
  // the origin. Here y is 4 x sin(0.3), about 1.18, which reads back as a negative pitch.
  EXPECT_NEAR(back.yaw, 0.7f, 1e-5f);
  EXPECT_NEAR(back.pitch, -0.3f, 1e-5f);
  EXPECT_NEAR(back.length, 4.0f, 1e-5f);
  // Zero parts are left out: the identity for an orbit of nothing.
  const D3DXMATRIX none = orbit_matrix(0.0f, 0.0f, 0.0f);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The sixteen floats lie in a row from _11. They are compared without tolerance, so no trace of
  // a computed sine or cosine may remain.
  for (int i = 0; i < 16; ++i) EXPECT_EQ((&none._11)[i], (&identity._11)[i]) << i;
}

TEST(ScreenMath, LerpKeepsEqualEnds) {
  const D3DXVECTOR3 a(1, 2, 3), b(3, 2, -1);
  const D3DXVECTOR3 mid = lerp_point(0.25f, a, b);
  // x is 1 + 0.25 x (3 - 1) = 1.5 and z is 3 + 0.25 x (-1 - 3) = 2.
  EXPECT_FLOAT_EQ(mid.x, 1.5f);
  EXPECT_FLOAT_EQ(mid.y, 2.0f);
  EXPECT_FLOAT_EQ(mid.z, 2.0f);
  // Equal ends give a even for a fraction that is not a number.
  const D3DXVECTOR3 same = lerp_point(std::nanf(""), a, a);
  // Not-a-number times a zero difference is still not a number, so equal ends must bypass the
  // arithmetic.
  EXPECT_EQ(same.x, 1.0f);
  EXPECT_EQ(same.z, 3.0f);
}

TEST(SharedMatrices, IdentityIsSharedAndProductsSkipIt) {
  const auto& identity = plovik::graphic::identity_matrix();
  // This compares pointers, not elements: a unit scale must return the shared identity itself,
  // which is how a product can recognise and skip it.
  EXPECT_EQ(scaling_matrix(1.0f, 1.0f), identity);
  const auto scale = scaling_matrix(2.0f, 1.0f);
  ASSERT_NE(scale, identity);
  EXPECT_EQ(scale->_11, 2.0f);
  EXPECT_EQ(scale->_22, 1.0f);
  EXPECT_EQ(scale->_33, 1.0f);

  using plovik::graphic::shared_matrix_product;
  EXPECT_EQ(shared_matrix_product(identity, scale), scale);
  EXPECT_EQ(shared_matrix_product(scale, identity), scale);
  EXPECT_EQ(shared_matrix_product(plovik::graphic::identity_matrix_global, scale), scale);
  auto move = std::make_shared<D3DXMATRIXA16>();
  D3DXMatrixTranslation(move.get(), 5.0f, 0.0f, 0.0f);
  const auto product = shared_matrix_product(scale, move);
  ASSERT_NE(product, scale);
  ASSERT_NE(product, move);
  // D3DXMATRIXA16 promises 16-byte alignment, and a product allocated behind a shared pointer must
  // keep it.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(product.get()) % 16, 0u);
  // Row vectors: scale first, then move.
  D3DXVECTOR3 p(1, 0, 0), out;
  D3DXVec3TransformCoord(&out, &p, product.get());
  // 1 x 2 + 5 = 7; the opposite order would give (1 + 5) x 2 = 12.
  EXPECT_FLOAT_EQ(out.x, 7.0f);
}

TEST(Sprintf256, CutsToTheBuffer) {
  char buffer[256];
  EXPECT_EQ(sprintf256(buffer, "%d-%s", 42, "x"), 4);
  EXPECT_STREQ(buffer, "42-x");
  const std::string long_text(400, 'a');
  // 255 characters and the terminator fill the buffer. The result counts what was stored, not the
  // 400 characters that snprintf would report.
  EXPECT_EQ(sprintf256(buffer, "%s", long_text.c_str()), 255);
  EXPECT_EQ(std::string(buffer), long_text.substr(0, 255));
}

TEST(ScreenMath, SecondValue) { EXPECT_EQ(second_value({3, -9}), -9); }

class EffectSpawnScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = plovik::core::layer3d::services();
    saved_levels_[0] = SoundEffectLevel;
    saved_levels_[1] = VoiceLevel;
    auto& s = plovik::core::layer3d::services();
    s.setup_effect_camera = [this] { record("camera"); };
    s.apply_effect_lights = [this] { record("lights"); };
    s.update_effects = [this](double step) { record("update " + std::to_string(step)); };
    s.clear_effect_camera_changed = [this] { record("clear"); };
    // Two different nonzero levels make silence visible in the record and would expose a restore
    // that swapped them.
    SoundEffectLevel = 7000;
    VoiceLevel = 6000;
  }
  void TearDown() override {
    // The recorders capture this fixture, so they must leave the global services before it is
    // destroyed.
    plovik::core::layer3d::services() = saved_;
    SoundEffectLevel = saved_levels_[0];
    VoiceLevel = saved_levels_[1];
  }
  // The levels are read at the moment of the call, so each entry shows both the order and whether
  // the sound was still off.
  void record(const std::string& call) {
    calls_.push_back(call + " " + std::to_string(SoundEffectLevel) + "/" + std::to_string(VoiceLevel));
  }

  std::vector<std::string> calls_;

 private:
  plovik::core::layer3d::services_t saved_;
  int32_t saved_levels_[2] = {0, 0};
};

// All four hooks run while both levels are still 0, and the update gets a step of zero, which
// std::to_string prints with six decimals.
const std::vector<std::string> kSilentStep = {"camera 0/0", "lights 0/0", "update 0.000000 0/0", "clear 0/0"};

TEST_F(EffectSpawnScopeTest, SpawnsInSilenceThenStepsOnceAndRestores) {
  {
    effect_spawn_scope_t scope;
    EXPECT_EQ(SoundEffectLevel, 0);
    EXPECT_EQ(VoiceLevel, 0);
    EXPECT_TRUE(calls_.empty());
  }
  EXPECT_EQ(calls_, kSilentStep);
  EXPECT_EQ(SoundEffectLevel, 7000);
  EXPECT_EQ(VoiceLevel, 6000);
}

TEST_F(EffectSpawnScopeTest, AFailedSpawnEndsTheScopeAlike) {
  EXPECT_THROW(
      {
        effect_spawn_scope_t scope;
        throw std::runtime_error("spawn failed");
      },
      std::runtime_error);
  // Unwinding destroys the scope before EXPECT_THROW catches the exception, so the closing calls
  // are already recorded here.
  EXPECT_EQ(calls_, kSilentStep);
  EXPECT_EQ(SoundEffectLevel, 7000);
  EXPECT_EQ(VoiceLevel, 6000);
}

}  // namespace screen_math_test
