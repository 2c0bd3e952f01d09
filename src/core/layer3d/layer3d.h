// A core's 3-D scene: the view, an optional field with its models, the render
// container of 3-D nodes, blob shadows and the effect passes, drawn in a fixed
// pass sequence between and around the core's two 2-D layers. It advances
// the view, the field and the effects, offers a developer free camera and
// describes the camera for the debug overlay.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/containers.h"
#include "core/core.h"
#include "core/debug/debug.h"
#include "core/layer3d/scene_services.h"
#include "core/shadow/shadow.h"
#include "core/view/render_pass.h"
#include "core/view/view.h"

namespace plovik::core {

class has_3d_t::implement_t : public has_3d_t,
                              public advancer::node_t,
                              public inputter::node_t,
                              public quillomex::supplier_t,
                              public std::enable_shared_from_this<has_3d_t::implement_t> {
 public:
  using field_ptr = std::shared_ptr<layer3d::field_t>;
  using model_ptr = std::shared_ptr<layer3d::model_t>;
  using loader_t = std::function<bool(view_t& view, const field_ptr& field, std::vector<model_ptr>& models)>;

  implement_t();
  ~implement_t() override;

  // Joins the core's advancers and input receivers.
  void attach_to_core(core_t& core) override;
  void draw(const std::function<void()>& predraw, const std::function<void(int)>& layer) override;
  void advance(const inputter::state_t& state) override;
  // The developer free camera.
  void input(inputter::state_t& state) override;

  // A new empty field filled by the loader (false without one); the view
  // takes the field's environment and every model starts its first animation.
  bool load_field(const loader_t& loader);
  const std::vector<model_ptr>& models() const { return models_; }

  // The point on the ground plane y = `height` under a screen point; the far
  // end of the pick ray when the ray runs parallel to the ground.
  D3DXVECTOR3 pick(float x, float y, float height = 0.0f);

  // The debug overlay's camera lines: the text of line `index`, null past
  // the last.
  const char* line(int32_t index) override;

  // Called by a drawing field at its stages; always true.
  bool field_stage(int32_t stage, bool skip);

  core_t* core = nullptr;
  field_ptr field;
  bool fog = false;
  // How the field is drawn: 1 normally, 5 for a field whose record asks for
  // its special mode (set by the battle's floor loading).
  int32_t field_mode = 0;
  std::function<void(int)> layer_draw;
  int32_t frame = 0;
  std::list<std::weak_ptr<SHADOW::shadow_t>> shadows;
  int32_t opaque_stage = 1;
  render::container_t renders;
  std::unique_ptr<view_t> view;
  // How often the pick plane was rebuilt.
  int32_t plane_builds = 0;

 private:
  void render_pass(int32_t pass);
  void effect_pass(int32_t pass);

  std::vector<model_ptr> models_;
  std::string lines_[4];
  D3DVIEWPORT9 field_viewport_{};
  bool viewport_fixed_ = false;
  float plane_height_ = std::nanf("");
  D3DXPLANE plane_{};
};

// A shared camera or perspective record.
std::shared_ptr<graphic::raw_camera_t> make_camera(const D3DXVECTOR3& at, float axis, float angle,
                                                   float distance);
std::shared_ptr<_FLDPERS> make_perspective(float fov, float aspect, float near_plane, float far_plane);

}  // namespace plovik::core
