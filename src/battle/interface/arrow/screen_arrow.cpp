// The facade's aiming arrow: made under the camera of the moment and listed,
// weakly, in the scene's render container, so that dropping the handle
// removes it.
#include <cmath>
#include <memory>
#include <vector>

#include "battle/interface/arrow/arrow.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "core/layer3d/layer3d.h"

namespace plovik::Interface {

namespace screen_arrow_local {

constexpr D3DCOLOR kArrowColour = 0xFFFF0000u;
// The least rise of the arc; also taken when the caller gives none.
constexpr float kLeastRise = 0.01f;

}  // namespace screen_arrow_local
using namespace screen_arrow_local;

std::shared_ptr<void> screen_t::arrow_between(world_point_t from, world_point_t to,
                                              const std::vector<float>& values) {
  core::has_3d_t::implement_t* scene = body().layer3d;
  if (!scene) return {};
  const float rise = values.empty() || std::isnan(values[0]) ? kLeastRise : values[0];
  std::shared_ptr<arrow_t> made =
      arrow_t::make(kArrowColour, D3DXVECTOR3(from.x, from.y, from.z), D3DXVECTOR3(to.x, to.y, to.z), rise);
  if (made) scene->renders.add(made);
  return made;
}

}  // namespace plovik::Interface
