// Figures' bodies over a holder that records what it is asked, on a headless
// core with a 3-D layer, with a camera that tests place.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../core/core_fixture.h"
#include "core/layer3d/layer3d.h"
#include "core/view/camera_snapshot.h"
#include "plib/pre_shared.h"
#include "puppet/body/puppet.h"
#include "puppet/holder/make_holder.h"
#include "support/snapshot_camera.h"

namespace body_fixture {

// An attachment point that only knows its name.
struct named_locater_t : plovik::puppet::locater_t {
  explicit named_locater_t(std::string n) : name(std::move(n)) {}
  D3DXMATRIX matrix() override {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }
  // The vector getters all hand out the same member, zero unless a test changes it, and their
  // pointers last only as long as this object.
  const D3DXVECTOR3* position() override { return &point; }
  const D3DXVECTOR3* normal() override { return &point; }
  const D3DXVECTOR3* scale() override { return &point; }
  const D3DXQUATERNION* rotation() override { return &turn; }
  const D3DXVECTOR3* translation() override { return &point; }
  bool decompose(D3DXVECTOR3&, D3DXQUATERNION&, D3DXVECTOR3&) override { return false; }
  std::string name;
  D3DXVECTOR3 point = {0, 0, 0};
  D3DXQUATERNION turn = {0, 0, 0, 1};
};

// One pose call, copied by value. Of the view only its presence is kept, as with_view.
struct pose_call_t {
  bool with_view = false;
  D3DXVECTOR3 position = {0, 0, 0};
  float scale[2] = {0, 0};
  float lean = 0;
  D3DCOLOR colour = 0;
};

// One render call. param is kept as the bare pointer, fit for comparing with the one passed in.
struct render_call_t {
  int32_t pass = 0;
  int32_t alpha = 0;
  const plovik::puppet::render_param_t* param = nullptr;
  int32_t sequence = 0;
};

// Plays nothing; records poses, advances, passes and attachment-point asks.
struct recorder_holder_t : plovik::puppet::holder_t {
  // sequence points at a counter owned elsewhere, which has to outlive this holder.
  explicit recorder_holder_t(bool model, int32_t* sequence) : model(model), sequence(sequence) {}
  void retain_data(plovik::puppet::retained_t&) override {}
  // Notes the name before deciding, so a failed ask is recorded too. MISSING plays a point the
  // figure lacks. The holder keeps no pointer to the locater it creates; the caller takes it over.
  plovik::puppet::locater_t* locater(const plovik::puppet::name_t& name) override {
    asked_points.emplace_back(name.c_str());
    if (name == "MISSING") return nullptr;
    return new named_locater_t(name.c_str());
  }
  // Lengths are 1 and plays succeed whatever the name, so no motion has to exist.
  double variant_length(const plovik::puppet::name_t&) override { return 1.0; }
  double anime_length(const plovik::puppet::name_t&) override { return 1.0; }
  bool play(const plovik::puppet::name_t&, bool) override { return true; }
  bool play_at(const plovik::puppet::name_t&, double) override { return true; }
  bool play_times(const plovik::puppet::name_t&, double, int32_t) override { return true; }
  void stop() override {}
  bool is_model() const override { return model; }
  void advance(double dt) override { steps.push_back(dt); }
  void pose(const plovik::render::pass_t* view, const D3DXVECTOR3& position, const float scale[2], float lean,
            D3DCOLOR colour) override {
    poses.push_back({view != nullptr, position, {scale[0], scale[1]}, lean, colour});
  }
  void render(const plovik::render::pass_t& pass, int32_t alpha,
              const plovik::puppet::render_param_t* param) override {
    // The counter is shared, so renders of several figures can be put in order: the first call
    // gets 0, the next 1, whichever holder it reaches.
    renders.push_back({pass.pass, alpha, param, (*sequence)++});
  }

  bool model;
  int32_t* sequence;
  std::vector<std::string> asked_points;
  std::vector<double> steps;
  std::vector<pose_call_t> poses;
  std::vector<render_call_t> renders;
};

// Replaces two global values, the camera snapshot and the holder factory, for the length of a test
// and puts them back in TearDown.
class BodyFixture : public core_test::core_fixture_t {
 protected:
  void SetUp() override {
    core_test::core_fixture_t::SetUp();
    saved_camera_ = plovik::graphic::camera_snapshot;
    saved_factory_ = plovik::puppet::holder_factory();
    // The lambda captures this fixture, so it must not stay installed once the test ends.
    plovik::puppet::holder_factory() = [this](const plovik::puppet::holder_recipe_t& recipe) {
      recipes.push_back(recipe);
      auto holder = std::make_unique<recorder_holder_t>(recipe.kind == 'M', &sequence);
      // The raw pointer is taken before ownership moves on, and dangles once the holder is
      // destroyed with its body.
      holders.push_back(holder.get());
      return std::unique_ptr<plovik::puppet::holder_t>(std::move(holder));
    };
    place_camera(D3DXVECTOR3(0, 0, -50), D3DXVECTOR3(0, 0, 0));
  }

  void TearDown() override {
    plovik::puppet::holder_factory() = saved_factory_;
    plovik::graphic::camera_snapshot = saved_camera_;
    // The core goes before the layer, because it was built on the layer's raw pointer.
    layer_core.reset();
    layer.reset();
    core_test::core_fixture_t::TearDown();
  }

  // A camera at `eye` looking at `at` over a 1280 x 720 viewport.
  static void place_camera(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
    test_support::place_snapshot_camera(eye, at);
  }

  // A core whose 3-D layer has a render container.
  plovik::core::core_t& core_with_layer() {
    // Built on first use and kept, so repeated calls in a test share one core.
    if (!layer_core) {
      layer = std::make_shared<plovik::core::has_3d_t::implement_t>();
      layer_core = plovik::pre_shared::make_pre_shared<plovik::core::core_t>(layer.get(), nullptr);
    }
    return *layer_core;
  }

  // A sprite figure (or a model figure) outside every container.
  std::unique_ptr<plovik::puppet::puppet_t> figure(const char* name, int32_t kind = 'S',
                                                   plovik::core::core_t* core = nullptr) {
    // The last argument keeps a figure out of the containers. It is true only without a core, so
    // passing one makes the figure join.
    return std::make_unique<plovik::puppet::puppet_t>(core, kind, plovik::puppet::name_t(name), 2.0f, false,
                                                      core == nullptr);
  }

  recorder_holder_t& holder_of(const plovik::puppet::puppet_t& puppet) {
    // The cast holds because SetUp's factory makes nothing but recorders.
    return *static_cast<recorder_holder_t*>(puppet.body->holder.get());
  }

  // Recipes and holders grow in step, one entry each per holder made, in order of creation.
  std::vector<plovik::puppet::holder_recipe_t> recipes;
  std::vector<recorder_holder_t*> holders;
  int32_t sequence = 0;
  std::shared_ptr<plovik::core::has_3d_t::implement_t> layer;
  std::shared_ptr<plovik::core::core_t> layer_core;

 private:
  plovik::graphic::camera_snapshot_t saved_camera_;
  plovik::puppet::holder_factory_t saved_factory_;
};

}  // namespace body_fixture
