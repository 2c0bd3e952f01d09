#include "puppet/holder/model_locater.h"

#include "field/model.h"

namespace plovik::puppet {

model_locater_t::model_locater_t(const std::shared_ptr<CModel>& m, D3DXFRAME* f) : model(m), frame(f) {}

D3DXMATRIX model_locater_t::matrix() {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  return identity;
}
const D3DXVECTOR3* model_locater_t::position() { return &position_; }
const D3DXVECTOR3* model_locater_t::normal() { return &normal_; }
const D3DXVECTOR3* model_locater_t::scale() { return &scale_; }
const D3DXQUATERNION* model_locater_t::rotation() { return &rotation_; }
const D3DXVECTOR3* model_locater_t::translation() { return &translation_; }
bool model_locater_t::decompose(D3DXVECTOR3& /*scale*/, D3DXQUATERNION& /*rotation*/,
                                D3DXVECTOR3& /*translation*/) {
  return false;
}

}  // namespace plovik::puppet
