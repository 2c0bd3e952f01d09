#include "stratum/scene/scene_hook.h"

namespace plovik::stratum {

namespace {

bool no_scene(core::has_3d_t::view_t&, const core::has_3d_t::implement_t::field_ptr&,
              std::vector<core::has_3d_t::implement_t::model_ptr>&, const scene_request_t&) {
  return true;
}

}  // namespace

scene_loader_t& scene_loader() {
  static scene_loader_t loader = &no_scene;
  return loader;
}

}  // namespace plovik::stratum
