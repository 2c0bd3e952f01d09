#include "stratum/scene/tile_placer.h"

#include "field/field_map.h"
#include "field/releaser.h"

namespace plovik::stratum {

D3DXVECTOR3 tile_placer_t::tile_position(int x, int y) const {
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  return D3DXVECTOR3((static_cast<float>(x) - w / 2.0f) * 5.0f, -0.05f,
                     (static_cast<float>(y) - (h / 2.0f - 1.0f)) * -5.0f);
}

const CXFileExtend* tile_placer_t::extension(const std::string& file) {
  auto found = extensions_.find(file);
  if (found == extensions_.end()) found = extensions_.emplace(file, LoadXFileExtend(file.c_str())).first;
  return found->second.get();
}

bool tile_placer_t::place_at(const std::string& file, const D3DXVECTOR3& at) {
  if (!work_.map || file.empty()) return false;
  D3DXMATRIX matrix;
  D3DXMatrixTranslation(&matrix, at.x, at.y, at.z);
  CModel* model = work_.map->Load(file.c_str(), extension(file), &work_.environment, &matrix, false);
  if (!model) return false;
  // The list holds a reference of its own; the map lets go of its one when
  // it loads the next model.
  model->AddRef();
  work_.models.emplace_back(model, smart_ptr::t_releaser_t<CModel>());
  return true;
}

}  // namespace plovik::stratum
