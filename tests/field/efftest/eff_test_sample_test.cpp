// The road to the sample's model character: the effect-test scene on the
// sample field of the game folder, drawn on the offscreen GL backend, shows
// the character standing at the centre of the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../field_fixture.h"
#include "field/efftest/eff_test.h"
#include "field/efftest/eff_test_script.h"
#include "field/objects/model_object.h"
#include "framework/graphics/d3d_application.h"

namespace eff_test_sample_test {

const std::string kGame = OSTRAWEN_GAME_FOLDER;

class SampleCharacterTest : public field_test::FieldFixture {
 protected:
  void open_device() override { open(640, 360, true); }
  void SetUp() override {
    FieldFixture::SetUp();
    set_stencil(false);  // the GL device's depth buffer is D16
    script_ = new CProcess("Script");
    saved_rect_ = SceneRect;
    SceneRect = RECT{0, 0, 640, 360};
  }
  void TearDown() override {
    dravel::Script_EFFTEST_Release();
    script_->Release();
    SceneRect = saved_rect_;
    dravel::SceneFieldEnvironment() = SFieldEnvironment();
    FieldFixture::TearDown();
  }
  std::vector<D3DCOLOR> draw() {
    device_->BeginScene();
    dravel::EffTestProcess()->Draw();
    device_->EndScene();
    return back_buffer_pixels(&width_);
  }
  static int channel(D3DCOLOR c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

  UINT width_ = 0;

 private:
  CProcess* script_ = nullptr;
  RECT saved_rect_{};
};

TEST_F(SampleCharacterTest, TheModelCharacterStandsOnTheSampleField) {
  ASSERT_TRUE(
      dravel::Script_EFFTEST_Create((kGame + "/mesh/map/sample").c_str(), (kGame + "/mesh/hero").c_str()));
  ASSERT_TRUE(dravel::Script_EFFTEST_Begin());
  dravel::CEffTest& test = *static_cast<dravel::CEffTest*>(dravel::EffTestProcess()->scene.get());
  ASSERT_NE(test.collision, nullptr);  // samplewayB
  const auto hero = std::static_pointer_cast<dravel::CModelObj>(test.character.lock());
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->motion, "STAND");
  EXPECT_NEAR(hero->GetPosition().y, 0.0f, 1e-3f);
  dravel::EffTestProcess()->Update(1.0 / 60);

  const std::vector<D3DCOLOR> with = draw();
  hero->model()->flags &= static_cast<uint8_t>(~kModelDrawn);
  const std::vector<D3DCOLOR> without = draw();
  ASSERT_EQ(with.size(), without.size());
  // The tunic where the body's middle lands, the face where the head's
  // does; the field there without the character is neither.
  const auto pixel = [&](const std::vector<D3DCOLOR>& pixels, const D3DXVECTOR3& world) {
    D3DXVECTOR3 screen;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVec3Project(&screen, &world, &g_D3DApp->viewport, &g_D3DApp->projection, &g_D3DApp->view, &identity);
    return pixels.at(static_cast<size_t>(screen.y) * width_ + static_cast<size_t>(screen.x));
  };
  const auto tunic = [](D3DCOLOR c) { return channel(c, 16) > 60 && channel(c, 16) > 2 * channel(c, 8); };
  const auto face = [&tunic](D3DCOLOR c) {
    return channel(c, 16) > channel(c, 0) + 15 && channel(c, 8) >= channel(c, 0) && !tunic(c);
  };
  const D3DXVECTOR3 at = hero->GetPosition();
  const D3DXVECTOR3 body = at + D3DXVECTOR3(0, 2.0f, 0), head = at + D3DXVECTOR3(0, 6.4f, 0);
  EXPECT_TRUE(tunic(pixel(with, body))) << std::hex << pixel(with, body);
  EXPECT_FALSE(tunic(pixel(without, body))) << std::hex << pixel(without, body);
  EXPECT_TRUE(face(pixel(with, head))) << std::hex << pixel(with, head);
  EXPECT_NE(pixel(without, head), pixel(with, head));
}

}  // namespace
