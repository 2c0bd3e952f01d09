// The 3-D layer's pass sequence with and without a field, the field stages,
// loading a field, advancing, and the layer's teardown.
#include "layer3d_fixture.h"

namespace layer3d_passes_test {

using namespace layer3d_test;

using strings = std::vector<std::string>;

// With no field loaded there are no stages to wait for, so the layer runs passes 0 to 7 itself in
// ascending order. The effect passes do not follow that order: E6 comes after R3, and E2 after R4.
TEST_F(Layer3dFixture, WithoutAFieldTheBackLayerSitsBetweenPass1AndPass2) {
  std::vector<std::pair<int32_t, DWORD>> dest_blend;
  auto node = std::make_shared<logging_node_t>(&log, [&](const plovik::render::pass_t& pass) {
    // The state has to be read while the pass is being drawn, since the next pass may set another
    // blend. The node renders once per pass from 0 upwards, so the index in dest_blend equals the
    // pass number.
    dest_blend.emplace_back(pass.pass, rs(D3DRS_DESTBLEND));
    if (pass.pass == 0) {
      EXPECT_EQ(rs(D3DRS_ZWRITEENABLE), TRUE);
      EXPECT_EQ(rs(D3DRS_ALPHATESTENABLE), FALSE);
    }
  });
  layer->renders.add(node);
  draw();
  EXPECT_EQ(log, (strings{"pre", "P", "R0", "R1", "E0", "L0", "R2", "R3", "E6", "R4", "E2", "R5", "E5", "R6",
                          "R7", "L1", "E8"}));
  // The blend of each pass: presets 4 (pass 2), 2 (pass 3) and 1 (pass 5).
  ASSERT_EQ(dest_blend.size(), 8u);
  EXPECT_EQ(dest_blend[2].second, static_cast<DWORD>(D3DBLEND_INVDESTCOLOR));
  EXPECT_EQ(dest_blend[3].second, static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(dest_blend[5].second, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(layer->frame, 1);
}

// The field now drives the order: stage 1 brings pass 1, stage 6 pass 2, stage 9 pass 4, stage 13
// pass 5, stage 14 pass 3 and stage 15 passes 6 and 7. Pass 3 therefore comes after pass 5, and
// pass 0 is not drawn at all. L1 and E8 follow once the field has returned.
TEST_F(Layer3dFixture, AFieldCallsThePassesBackAtItsStages) {
  auto node = std::make_shared<logging_node_t>(&log);
  layer->renders.add(node);
  ASSERT_TRUE(layer->load_field([](auto&, auto&, auto&) { return true; }));
  // Loading may log too, so the log is emptied to leave just the draw.
  log.clear();
  draw();
  EXPECT_EQ(
      log, (strings{"pre", "P",   "S1",  "R1", "E0", "L0",  "S5", "S6", "R2",  "S8",  "S9", "R4", "E2", "S10",
                    "S11", "S12", "S13", "R5", "E5", "S14", "R3", "E6", "S32", "S15", "R6", "R7", "L1", "E8"}));
  EXPECT_EQ(made_field->width, 1280u);
}

TEST_F(Layer3dFixture, TheOpaquePassFollowsOpaqueStageAndSkippedStagesDrawNothing) {
  auto node = std::make_shared<logging_node_t>(&log);
  layer->renders.add(node);
  layer->load_field([](auto&, auto&, auto&) { return true; });
  // Moves pass 1, with its effects and the back layer L0, from stage 1 to stage 5. Stage 1 then
  // draws nothing.
  layer->opaque_stage = 5;
  made_field->stages = {1, 5};
  log.clear();
  draw();
  EXPECT_EQ(log, (strings{"pre", "P", "S1", "S5", "R1", "E0", "L0", "L1", "E8"}));
  // With skip set, stages 5, 6 and 15 reach the hook but add no passes. L1 and E8 still appear
  // because they do not depend on a stage.
  made_field->skip = true;
  made_field->stages = {5, 6, 15};
  log.clear();
  draw();
  EXPECT_EQ(log, (strings{"pre", "P", "S5", "S6", "S15", "L1", "E8"}));
}

TEST_F(Layer3dFixture, TheOpaqueStageFlushesTheBlobShadowsFirst) {
  struct counting_shadow_t : SHADOW::shadow_t {
    explicit counting_shadow_t(log_t* log) : log(log) {}
    void flush(const plovik::render::pass_t& pass) override {
      // The number shows which pass the shadows are given: it is 0, although the opaque nodes at
      // this stage are drawn as pass 1.
      log->push_back("shadow" + std::to_string(pass.pass));
    }
    log_t* log;
  };
  auto shadow = std::make_shared<counting_shadow_t>(&log);
  layer->shadows.push_back(shadow);
  layer->load_field([](auto&, auto&, auto&) { return true; });
  made_field->stages = {1};
  log.clear();
  draw();
  // There is no node in this layer, so "pre" and the R entries are missing and the shadow flush
  // stands directly before the effects.
  EXPECT_EQ(log, (strings{"P", "S1", "shadow0", "E0", "L0", "L1", "E8"}));
}

// Pass 8 comes over everything: no depth test, blended by source alpha, no
// fog or lighting.
TEST_F(Layer3dFixture, Pass8IsDrawnLastOverEverythingBlended) {
  std::vector<DWORD> states;
  // Replaces the fixture's logging double for this test. The states are captured inside the
  // callback because the layer restores device state before draw returns, and reading them
  // afterwards would show the restored values.
  layer3d::services().draw_effects = [&](int32_t pass, int32_t) {
    if (pass == 8)
      states = {rs(D3DRS_ZENABLE), rs(D3DRS_ALPHABLENDENABLE), rs(D3DRS_SRCBLEND), rs(D3DRS_DESTBLEND),
                rs(D3DRS_FOGENABLE), rs(D3DRS_LIGHTING)};
  };
  draw();
  EXPECT_EQ(states, (std::vector<DWORD>{FALSE, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, FALSE, FALSE}));
}

TEST_F(Layer3dFixture, DrawingPutsBackWhatTheSceneChanges) {
  // Compared with the values found before the draw and not with fixed defaults, so the test holds
  // whatever state the device starts in.
  const DWORD lighting = rs(D3DRS_LIGHTING), z_write = rs(D3DRS_ZWRITEENABLE), fog = rs(D3DRS_FOGENABLE);
  draw();
  EXPECT_EQ(rs(D3DRS_LIGHTING), lighting);
  EXPECT_EQ(rs(D3DRS_ZWRITEENABLE), z_write);
  EXPECT_EQ(rs(D3DRS_FOGENABLE), fog);
}

// Covers four models in the list and one owned by the field: a normal one, a null entry, one
// without a controller and one whose selection fails. A failure is logged and does not stop the
// load or remove the model.
TEST_F(Layer3dFixture, LoadingAFieldSelectsTheFirstAnimationOfEveryModel) {
  auto with = std::make_shared<model_double_t>();
  auto without = std::make_shared<model_double_t>();
  without->animated.controller = false;
  auto failing = std::make_shared<model_double_t>();
  failing->animated.result = E_FAIL;
  auto own = std::make_shared<model_double_t>();
  graphics_test::log_capture_t capture;
  bool seen_view = false;
  const bool result = layer->load_field([&](has_3d_t::view_t& view, const auto& field, auto& models) {
    seen_view = &view == layer->view.get();
    // The field already exists when the loader runs, so the loader can give it a model. That model
    // gets its animation selected although it is not in the models list.
    std::static_pointer_cast<stage_field_t>(field)->own_model = own;
    view.field.camera.distance = 77.0f;
    models = {with, nullptr, without, failing};
    // A false answer is handed back to the caller, but the checks below show that the models,
    // animations and camera are still taken over.
    return false;
  });
  EXPECT_FALSE(result);  // the loader's answer
  EXPECT_TRUE(seen_view);
  ASSERT_EQ(layer->models().size(), 3u);  // the null entry is gone, the order kept
  EXPECT_EQ(layer->models()[1], without);
  EXPECT_EQ(with->animated.selections, 1);
  EXPECT_TRUE(with->animated.selected_null);
  EXPECT_EQ(with->animated.last_fade, 0.0);
  EXPECT_EQ(without->animated.selections, 0);
  EXPECT_EQ(own->animated.selections, 1);
  // Both placeholders come from null pointers: the object has no name, and the requested animation
  // name is null.
  EXPECT_TRUE(capture.contains("D3DObject::SetAnimation: E_FAIL \"(no name):(NULL)\""));
  // The view took the field's environment.
  EXPECT_EQ(layer->view->current.camera.distance, 77.0f);
  EXPECT_EQ(layer->view->target_camera->distance, 77.0f);
  EXPECT_EQ(plovik::core::layer3d::field_stage_hook().object, layer.get());
}

TEST_F(Layer3dFixture, WithoutALoaderTheFieldIsEmptyAndTheResultFalse) {
  auto model = std::make_shared<model_double_t>();
  // Leaves a model behind, so the empty list after the second load proves that the old models were
  // dropped.
  layer->load_field([&](auto&, auto&, auto& models) {
    models = {model};
    return true;
  });
  EXPECT_FALSE(layer->load_field(nullptr));
  EXPECT_TRUE(layer->models().empty());
  EXPECT_NE(layer->field, nullptr);
}

TEST_F(Layer3dFixture, AdvanceStepsTheViewTheFieldAndTheEffects) {
  auto core = make_core();
  layer->attach_to_core(*core);
  layer->load_field([](auto&, auto&, auto&) { return true; });
  layer->view->add_shake(1.0f, 10.0);
  // The clock is compared as a difference, so time added by earlier tests does not matter.
  const double clock = layer3d::field_clock();
  plovik::inputter::state_t state;
  state.step = 0.5;
  state.elapsed = 0.5;
  // Reaches the layer through the core's list, which works because attach_to_core registered it.
  // The held step below calls the layer directly.
  core->advancers->advance_all(state);
  // Held: the view runs on the frame time while the scene stands still.
  state.hold = true;
  state.step = 0.0;
  state.elapsed = 2.0;
  layer->advance(state);
  // The shake gets 0.5 from the first step and 2.0 from the held one, 2.5 in all. The field and
  // its clock stay at 0.5, while the effects are still called in the held step, with 0.
  EXPECT_DOUBLE_EQ(layer->view->shakes[0].elapsed, 2.5);
  EXPECT_DOUBLE_EQ(made_field->advanced, 0.5);
  EXPECT_DOUBLE_EQ(layer3d::field_clock() - clock, 0.5);
  EXPECT_EQ(effect_steps, (std::vector<double>{0.5, 0.0}));
}

TEST_F(Layer3dFixture, TeardownResetsTheEffectsAndReleasesTheStageHook) {
  layer->load_field([](auto&, auto&, auto&) { return true; });
  log.clear();
  // The fixture's TearDown resets the same pointer again, which does nothing once it is empty.
  layer.reset();
  EXPECT_EQ(log, strings{"reset"});
  EXPECT_EQ(layer3d::field_stage_hook().object, nullptr);
}

}  // namespace
