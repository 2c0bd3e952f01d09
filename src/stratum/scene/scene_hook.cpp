#include "stratum/scene/scene_hook.h"

#include <string>

#include "stratum/scene/floor_scene.h"

namespace plovik::stratum {

namespace {

// The floor scene of the request's folder, dressed on the request's floor.
bool floor_scene(core::has_3d_t::view_t& view, const core::has_3d_t::implement_t::field_ptr& field,
                 std::vector<core::has_3d_t::implement_t::model_ptr>& models, const scene_request_t& request) {
  if (!request.floor || !request.seeds) return false;
  return make_scene_loader(*request.floor, *request.seeds, request.mode, std::string(request.folder),
                           request.flag)(view, field, models);
}

}  // namespace

scene_loader_t& scene_loader() {
  static scene_loader_t loader = &floor_scene;
  return loader;
}

}  // namespace plovik::stratum
