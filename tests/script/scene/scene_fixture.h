// The scenario scene on the recording backend or an offscreen GL window: the
// scene, its commands and the run state fresh per test, a 1280 x 720 scene.
#pragma once

#include <gtest/gtest.h>

#include "../../framework/graphics/app_fixture.h"
#include "app/app_globals.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene/scene_commands.h"
#include "script/scene/scene_steps.h"

namespace scene_test {

inline void reset_scene_state() {
  RemoveSceneObjects(nullptr);
  SceneCommands() = scene_command_state_t{};
  SceneState() = scene_state_t{};
  SceneHooks() = scene_hooks_t{};
  SceneCommandHooks() = scene_command_hooks_t{};
  Scenario() = ScenarioRunState{};
  StepTimeTotal() = 0;
}

class SceneFixture : public d3dapp_test::app_fixture_t {
 protected:
  void open_scene(bool gl = false) {
    open(1280, 720, gl);
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
    reset_scene_state();
    AppSettings.AdvEffectEnable = 1;
  }
  void TearDown() override {
    reset_scene_state();
    AppSettings = app_settings_t{};
    app_fixture_t::TearDown();
  }

  // A colour layer of the whole scene; the layer.
  CLayer* colour_layer(const char* name, D3DCOLOR colour, int32_t priority, int32_t w = 1280,
                       int32_t h = 720) {
    EXPECT_EQ(CreateColourLayer(name, colour, priority, w, h), S_OK);
    return FindLayer(name);
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : SceneList()) out.push_back(entry->name);
    return out;
  }
};

// A step as the commands queue it.
inline SceneStep step(uint32_t kind, double duration, float first = 0, float second = 0, int32_t curve = 0) {
  SceneStep made;
  made.Setup(kind, curve, duration, first, second);
  return made;
}
inline SceneStep int_step(uint32_t kind, double duration, int32_t first, int32_t second = 0) {
  SceneStep made = step(kind, duration);
  made.SetInts(first, second);
  return made;
}

}  // namespace scene_test
