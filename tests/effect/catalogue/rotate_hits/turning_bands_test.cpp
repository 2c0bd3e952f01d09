// The turning bands the rotating hit and the whirling blow share: the width
// factor sets how far they widen, and only a row easing colours their rows.
#include <gtest/gtest.h>

#include "../../meshes/mesh_test_support.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "rotate_fixture.h"

namespace turning_bands_test {

// Spawns the pair of bands once without a row easing and once with EaseLinear, then reads the
// scale and rotation targets of both models and the first and last vertices of their meshes. The
// effects are cleared before a spawn, so models() returns just the new pair.
class TurningBands : public rotate_test::rotate_fixture_t {};

TEST_F(TurningBands, WidthScalesTheBandsAndOnlyARowEasingColoursTheRows) {
  const struct {
    const char* name;
    float width;
    EaseFunc rows;
  } cases[] = {{"the rotating hit's", 1.4f, nullptr}, {"the whirling blow's", 1.2f, EaseLinear}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    rotate_hits::SpawnTurningBands(D3DXVECTOR3(1, 2, 3), 10.0f, c.width, 0x11C83232u, 0.5f, c.rows);
    const auto bands = models();
    ASSERT_EQ(bands.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const CEffectModel& band = *bands[i];
      expect_vec(band.channels.scale.a, D3DXVECTOR3(10.0f * c.width, 1.5f, 10.0f * c.width));
      // The two bands turn opposite ways by the same amount, 0.5 and -0.5.
      EXPECT_EQ(band.channels.rotation.a[0], i == 0 ? 0.5f : -0.5f);
      const auto vertices = mesh_test_support::vertices_of(band.model);
      ASSERT_FALSE(vertices.empty());
      const MeshVertex& top = vertices.front();
      const MeshVertex& bottom = vertices.back();
      if (c.rows) {
        // With an easing the alpha goes from FF at the first vertex to 32 at the last; the 0x11
        // passed in shows up in neither.
        EXPECT_EQ(top.diffuse, 0xFFC83232u);
        EXPECT_EQ(bottom.diffuse, 0x32C83232u);
      } else {
        EXPECT_EQ(top.diffuse, band.model.colour());
        EXPECT_EQ(bottom.diffuse, band.model.colour());
      }
    }
  }
}

}  // namespace turning_bands_test
