// A 3-D layer on a headless core with a recording device, and doubles for the
// field, its models and the effect framework that log what they are asked.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../framework/graphics/graphics_fixture.h"
#include "../core_fixture.h"
#include "core/layer3d/layer3d.h"
#include "core/layer3d/scene_services.h"
#include "framework/graphics/d3d_application.h"

namespace layer3d_test {

using namespace plovik::core;

// A log entry: a letter and a number ("S3"), grown in place (GCC 12 at -O3
// misreads "S" + std::to_string(n) as an oversized copy).
inline std::string tagged(char tag, int n) {
  std::string entry(1, tag);
  entry += std::to_string(n);
  return entry;
}

using log_t = std::vector<std::string>;

// Logs "pre" for its prerender and "R" plus the pass number for its render, so pass 3 gives "R3".
// The probe runs inside the pass, after the entry is logged, and can read the device state the
// layer has set for that pass.
struct logging_node_t : plovik::render::node_t {
  logging_node_t(log_t* log, std::function<void(const plovik::render::pass_t&)> probe = nullptr)
      : log(log), probe(std::move(probe)) {}
  void prerender(const plovik::graphic::device_snapshot_t&) override { log->push_back("pre"); }
  void render(const plovik::render::pass_t& pass) override {
    log->push_back(tagged('R', pass.pass));
    if (probe) probe(pass);
  }
  log_t* log;
  std::function<void(const plovik::render::pass_t&)> probe;
};

// Draws by calling the stage hook at the given stages.
struct stage_field_t : layer3d::field_t {
  explicit stage_field_t(log_t* log) : log(log) {}
  void draw(SFieldEnvironment&, const D3DVIEWPORT9& viewport) override {
    width = viewport.Width;
    // The hook is fetched anew on each draw, so the field calls whichever layer is registered at
    // that moment. Stages are logged even when no hook is set.
    const layer3d::stage_hook_t hook = layer3d::field_stage_hook();
    for (int32_t stage : stages) {
      log->push_back(tagged('S', stage));
      if (hook.call) hook.call(hook.object, stage, skip, nullptr);
    }
  }
  void advance(double step) override { advanced += step; }
  layer3d::model_t* model() override { return own_model.get(); }

  log_t* log;
  // The order is part of what the pass tests check: 32 comes between 14 and 15. Tests shorten the
  // list to isolate single stages.
  std::vector<int32_t> stages = {1, 5, 6, 8, 9, 10, 11, 12, 13, 14, 32, 15};
  bool skip = false;
  double advanced = 0;
  UINT width = 0;
  std::shared_ptr<layer3d::model_t> own_model;
};

struct animated_double_t : layer3d::animated_t {
  bool has_animation_controller() const override { return controller; }
  HRESULT SetAnimation(const char* name, double fade) override {
    ++selections;
    // The name itself is not kept, just whether it was null, which is how the layer asks for the
    // first animation.
    selected_null = name == nullptr;
    last_fade = fade;
    return result;
  }
  const char* name() const override { return object_name; }
  bool controller = true;
  HRESULT result = S_OK;
  const char* object_name = nullptr;
  int selections = 0;
  bool selected_null = false;
  // Starts at a value the tests do not expect, so a fade of 0 shows that the call really passed 0.
  double last_fade = -1;
};

struct model_double_t : layer3d::model_t {
  layer3d::animated_t* object() override { return &animated; }
  animated_double_t animated;
};

class Layer3dFixture : public core_test::core_fixture_t {
 protected:
  void SetUp() override {
    core_test::core_fixture_t::SetUp();
    // The services are global to the process. The copy is taken before the first assertion below,
    // because TearDown runs and restores it even when SetUp stops early.
    saved_services_ = layer3d::services();
    ASSERT_TRUE(CreateD3DApplication());
    PresentParameters = DefaultPresentParameters();
    ASSERT_EQ(g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING), D3D_OK);
    device_ = g_D3DApp->device;
    auto& s = layer3d::services();
    s.draw_effects = [this](int32_t pass, int32_t mask) {
      log.push_back(tagged('E', pass));
      // Effect draws are expected to use a mask with all bits set. A test that installs its own
      // draw_effects loses this check and the "E" entries.
      EXPECT_EQ(mask, -1);
    };
    s.update_effects = [this](double step) { effect_steps.push_back(step); };
    s.reset_effects = [this] { log.push_back("reset"); };
    s.debug_shown = [this](plovik::core::core_t&) { return debug_shown; };
    s.make_field = [this] {
      auto field = std::make_shared<stage_field_t>(&log);
      // Keeps the latest field reachable by its concrete type, so a test can change its stages
      // after load_field has made it.
      made_field = field;
      return field;
    };
    layer = std::make_shared<has_3d_t::implement_t>();
  }
  void TearDown() override {
    // The layer goes first: its teardown calls reset_effects, which must still be the logging
    // double, and the device application must still exist.
    layer.reset();
    layer3d::services() = saved_services_;
    DestroyD3DApplication();
    core_test::core_fixture_t::TearDown();
  }

  DWORD rs(D3DRENDERSTATETYPE state) {
    DWORD v = 0;
    device_->GetRenderState(state, &v);
    return v;
  }
  // The layer's draw with the core's two callbacks logged.
  void draw() {
    layer->draw([this] { log.push_back("P"); }, [this](int n) { log.push_back(tagged('L', n)); });
  }

  // One shared sequence for the whole scene: P and L are the core's callbacks, R the node's
  // passes, S the field's stages and E the effect passes. Tests compare it entry by entry, so
  // order matters as much as content.
  log_t log;
  std::vector<double> effect_steps;
  bool debug_shown = true;
  std::shared_ptr<has_3d_t::implement_t> layer;
  std::shared_ptr<stage_field_t> made_field;
  // Borrowed from the application, and not to be used after DestroyD3DApplication.
  IDirect3DDevice9* device_ = nullptr;

 private:
  layer3d::services_t saved_services_;
};

}  // namespace layer3d_test
