/*
 * Checks the Live2D manager's clock, projection and offscreen targets, and the platform manager
 * that loads files for the models. The fixture opens a D3D device and fills g_PortraitModelOps
 * with lambdas that count calls on fakes, so the manager can walk g_Live2DModels without a real
 * model. Tests register fakes, drive the manager and then read the counters and the global
 * offscreen record. SetupProjection has to come before GetOffscreenTexture, because it supplies
 * the size of the textures. The ops table and the model list are globals, so TearDown puts both
 * back.
 */
#include "script/l2d/live2d_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../framework/graphics/app_fixture.h"
#include "platform/l2d/l2d_model_d3d.h"
#include "script/l2d/platform_manager.h"

namespace live2d_manager_test {

// Stand-ins for models: the manager only passes their pointers back.
struct fake_model_t {
  // The answer the fake gives through the owned op; true keeps ReleaseOffscreen from destroying
  // it.
  bool owned = false;
  int updates = 0, releases = 0, destroyed = 0;
};
std::vector<int>* g_update_order = nullptr;

// The result is a mere token and must not be used as a real model. It works because SetUp routes
// the four model operations to lambdas that cast it back with as_fake.
CLive2DModel* as_model(fake_model_t& m) { return reinterpret_cast<CLive2DModel*>(&m); }
fake_model_t* as_fake(CLive2DModel* m) { return reinterpret_cast<fake_model_t*>(m); }

// Holds one manager with a fresh view per test, over a 1280 x 720 scene and the counting ops.
class Live2DManagerTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(1280, 720);
    SceneRect = {0, 0, 1280, 720};
    g_PortraitModelOps.update = [](CLive2DModel* m) {
      ++as_fake(m)->updates;
      if (g_update_order) g_update_order->push_back(as_fake(m)->updates);
    };
    g_PortraitModelOps.release_device = [](CLive2DModel* m) { ++as_fake(m)->releases; };
    g_PortraitModelOps.owned = [](CLive2DModel* m) { return as_fake(m)->owned; };
    g_PortraitModelOps.destroy = [](CLive2DModel* m) { ++as_fake(m)->destroyed; };
    manager_ = new Live2DManager();
    manager_->CreateView();
  }
  void TearDown() override {
    delete manager_;
    // The fakes were locals of the test body and are gone by now, so no pointer to them may stay
    // in the list for the next test.
    g_Live2DModels.clear();
    g_PortraitModelOps = PortraitModelOps{};
    app_fixture_t::TearDown();
  }
  Live2DManager* manager_ = nullptr;
};

// Speed 2 times 1/60 s is 33.33 ms, read as 33. The second step brings 66.67 ms, read as 66, so
// the clock cuts the fraction and does not round it.
TEST_F(Live2DManagerTest, ClockAdvancesBySpeedTimesStepAndUpdatesEveryModel) {
  fake_model_t a, b;
  RegisterPortraitModel(as_model(a));
  RegisterPortraitModel(as_model(b));
  EXPECT_EQ(live2d::UtSystem::getUserTimeMSec(), 0);

  // A step of zero leaves the clock alone and also skips the models.
  manager_->AdvanceLive2D(0.0);
  EXPECT_EQ(a.updates, 0);
  EXPECT_EQ(live2d::UtSystem::getUserTimeMSec(), 0);

  manager_->speed = 2.0;
  manager_->AdvanceLive2D(1.0 / 60.0);
  EXPECT_EQ(live2d::UtSystem::getUserTimeMSec(), 33);
  EXPECT_EQ(a.updates, 1);
  EXPECT_EQ(b.updates, 1);

  // Once taken off the list, a keeps its count of 1 while b goes on to 2.
  UnregisterPortraitModel(as_model(a));
  manager_->AdvanceLive2D(1.0 / 60.0);
  EXPECT_EQ(live2d::UtSystem::getUserTimeMSec(), 66);
  EXPECT_EQ(a.updates, 1);
  EXPECT_EQ(b.updates, 2);

  // A new view starts the clock and the speed again.
  manager_->CreateView();
  EXPECT_EQ(manager_->speed, 1.0);
  EXPECT_EQ(manager_->totalTime, 0.0);
  EXPECT_EQ(live2d::UtSystem::getUserTimeMSec(), 0);
}

// The logical screen is 2 units wide whatever its height: x runs from -1 to 1, and y reaches 720 /
// 1280 = 0.5625 up and down.
TEST_F(Live2DManagerTest, ProjectionCoversTheLogicalScreenAndIsSetUpOnce) {
  manager_->SetupProjection();
  const auto& v = manager_->view->view;
  EXPECT_FLOAT_EQ(v.getScreenLeft(), -1.0f);
  EXPECT_FLOAT_EQ(v.getScreenRight(), 1.0f);
  EXPECT_FLOAT_EQ(v.getScreenTop(), 0.5625f);
  EXPECT_FLOAT_EQ(v.getScreenBottom(), -0.5625f);
  EXPECT_EQ(g_Live2DOffscreen.width, 1280);
  EXPECT_EQ(g_Live2DOffscreen.height, 720);

  // The projection sends the screen rectangle's corners to the clip corners.
  D3DMATRIX p;
  device_->GetTransform(D3DTS_PROJECTION, &p);
  // D3D multiplies row vectors, so x is scaled by m[0][0] and moved by m[3][0], and y likewise by
  // m[1][1] and m[3][1].
  EXPECT_NEAR(1.0f * p.m[0][0] + p.m[3][0], 1.0f, 1e-6);
  EXPECT_NEAR(0.5625f * p.m[1][1] + p.m[3][1], 1.0f, 1e-6);
  EXPECT_NEAR(-0.5625f * p.m[1][1] + p.m[3][1], -1.0f, 1e-6);

  // The device-to-screen matrix maps the scene's pixel corners to the rectangle.
  const auto& d = manager_->view->deviceToScreen;
  EXPECT_NEAR(d.transformX(0.0f), -1.0f, 1e-6);
  EXPECT_NEAR(d.transformX(1280.0f), 1.0f, 1e-6);
  // Pixel row 0 lands on +0.5625: pixels count downwards while the logical y points up.
  EXPECT_NEAR(d.transformY(0.0f), 0.5625f, 1e-6);

  // A changed scene size counts only after ReleaseOffscreen.
  SceneRect = {0, 0, 640, 720};
  // The size in g_Live2DOffscreen is still set, so this call changes nothing. After the release
  // the width of 640 is read, and the right edge moves from 1.0 to 2.0.
  manager_->SetupProjection();
  EXPECT_FLOAT_EQ(manager_->view->view.getScreenRight(), 1.0f);
  ReleaseOffscreen(manager_->view);
  manager_->SetupProjection();
  EXPECT_FLOAT_EQ(manager_->view->view.getScreenRight(), 2.0f);
}

// The textures are made at the first request after the view has a size, and later requests return
// the same object. One request makes the mask and its surface as well.
TEST_F(Live2DManagerTest, OffscreenTexturesAreMadeOnceAndKeptAcrossAReset) {
  EXPECT_EQ(GetOffscreenTexture(), nullptr);  // no view size yet: not a failure
  EXPECT_FALSE(g_Live2DOffscreen.failed);
  manager_->SetupProjection();
  D3DTexture* offscreen = GetOffscreenTexture();
  ASSERT_NE(offscreen, nullptr);
  EXPECT_EQ(GetOffscreenTexture(), offscreen);
  ASSERT_NE(g_Live2DOffscreen.mask, nullptr);
  EXPECT_STREQ(g_Live2DOffscreen.mask->log_name(""), "Live2D Mask");
  EXPECT_STREQ(offscreen->log_name(""), "Live2D Offscreen");
  ASSERT_NE(g_Live2DOffscreen.maskSurface, nullptr);

  fake_model_t a;
  RegisterPortraitModel(as_model(a));
  // A D3D9 reset fails while default-pool resources are still held, so the models must let go of
  // theirs, and the mask surface must be dropped and fetched again. The texture object itself
  // stays the same, so pointers to it remain good.
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  EXPECT_EQ(a.releases, 1);                           // each listed model dropped its device objects
  EXPECT_NE(g_Live2DOffscreen.maskSurface, nullptr);  // taken again after the reset
  EXPECT_EQ(GetOffscreenTexture(), offscreen);
  UnregisterPortraitModel(as_model(a));

  // The render target changes for the pass and comes back after it.
  IDirect3DSurface9* before = nullptr;
  device_->GetRenderTarget(0, &before);
  BeginOffscreen();
  IDirect3DSurface9* during = nullptr;
  device_->GetRenderTarget(0, &during);
  EXPECT_NE(during, before);
  EndOffscreen();
  IDirect3DSurface9* after = nullptr;
  device_->GetRenderTarget(0, &after);
  EXPECT_EQ(after, before);
  // GetRenderTarget adds a reference on each call, so each of the three results needs its own
  // Release, even though before and after are the same surface.
  for (IDirect3DSurface9* s : {before, during, after}) s->Release();
}

// The owned model stands between two loose ones, so removing entries while walking the list must
// neither skip a neighbour nor visit one twice.
TEST_F(Live2DManagerTest, ReleaseOffscreenDeletesOnlyModelsNobodyOwnsAndEachOnce) {
  fake_model_t owned, loose1, loose2;
  owned.owned = true;
  RegisterPortraitModel(as_model(loose1));
  RegisterPortraitModel(as_model(owned));
  RegisterPortraitModel(as_model(loose2));
  manager_->SetupProjection();
  ASSERT_NE(GetOffscreenTexture(), nullptr);
  ReleaseOffscreen(manager_->view);
  EXPECT_EQ(loose1.destroyed, 1);
  EXPECT_EQ(loose2.destroyed, 1);
  EXPECT_EQ(owned.destroyed, 0);
  ASSERT_EQ(g_Live2DModels.size(), 1u);
  EXPECT_EQ(g_Live2DModels[0], as_model(owned));
  // The size goes back to 0 along with the textures, which lets the next SetupProjection read the
  // scene again.
  EXPECT_EQ(g_Live2DOffscreen.offscreen, nullptr);
  EXPECT_EQ(g_Live2DOffscreen.mask, nullptr);
  EXPECT_EQ(g_Live2DOffscreen.width, 0);

  // The owner destroys it later; a second release has nothing to delete.
  UnregisterPortraitModel(as_model(owned));
  ReleaseOffscreen(manager_->view);
  EXPECT_EQ(loose1.destroyed, 1);
  // A capacity of 0 shows that the list gave back its storage as well as its entries.
  EXPECT_EQ(g_Live2DModels.capacity(), 0u);
}

TEST_F(Live2DManagerTest, PlatformManagerReadsFilesHandsCachedTexturesAndLogsVerbatim) {
  PlatformManager platform;
  // Starts at 99 so that the 0 written by a failed load can be told from an untouched value.
  size_t size = 99;
  EXPECT_EQ(platform.loadBytes((home_.path() / "none.json").string().c_str(), &size), nullptr);
  EXPECT_EQ(size, 0u);
  const std::string path = write_file("m.json", "{\"a\": 1}");
  unsigned char* bytes = platform.loadBytes(path.c_str(), &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "{\"a\": 1}");
  // The caller owns the loaded bytes and hands them back here; null is accepted too.
  platform.releaseBytes(bytes);
  platform.releaseBytes(nullptr);

  const std::string model_text = R"({"canvas": {"width": 4, "height": 4}})";
  const std::string model_path = write_file("m.model", model_text);
  std::unique_ptr<live2d::Live2DModelD3D> model(platform.loadLive2DModel(model_path.c_str()));
  ASSERT_TRUE(model);
  EXPECT_EQ(model->getCanvasWidth(), 4.0f);

  const std::string image =
      write_file("t.bmp", d3dapp_test::bmp32(2, 2, d3dapp_test::solid(2, 2, 0xFF00FF00)));
  // The texture is created from the file first, and loadTexture is then expected to find this one
  // and put it in the model's slot 1, not to make a second.
  auto* cached = new D3DTexture();
  ASSERT_EQ(cached->Create(image.c_str(), D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK);
  ASSERT_NE(cached->texture2d(), nullptr);
  std::unique_ptr<live2d::framework::L2DTextureDesc> desc(
      platform.loadTexture(model.get(), 1, image.c_str()));
  EXPECT_EQ(static_cast<LAppTextureDesc*>(desc.get())->texture, cached->texture2d());
  EXPECT_EQ(model->getTexture(1), cached->texture2d());
  // For a name that matches no texture the descriptor is still returned, with a null texture
  // inside, so callers must look at the texture and not at the descriptor.
  std::unique_ptr<live2d::framework::L2DTextureDesc> none(
      platform.loadTexture(model.get(), 2, "nothing.png"));
  EXPECT_EQ(static_cast<LAppTextureDesc*>(none.get())->texture, nullptr);
  // The descriptor and the model both point at the cached texture, so they are destroyed before
  // its reference is given up.
  desc.reset();
  model.reset();
  cached->Release();

  d3dapp_test::log_lines_t log;
  platform.log("100%s done %n");
  EXPECT_GE(log.count("100%s done %n"), 1u);  // printed, never read as a format
}

}  // namespace live2d_manager_test
