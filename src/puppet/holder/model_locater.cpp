/*
 * Reads one frame's combined matrix out of a model and hands it out whole, as a point, as a
 * facing, or split into scale, rotation and translation. The queries go through world(), and the
 * pointers they return lead to members that the next call of the same kind overwrites.
 */
#include "puppet/holder/model_locater.h"

#include "field/model.h"
#include "framework/graphics/xobject/d3d_object.h"

namespace plovik::puppet {

model_locater_t::model_locater_t(const std::shared_ptr<CModel>& m, D3DXFRAME* f)
    : model(m), frame(f), object_(m ? m->d3d_object : nullptr) {}

bool model_locater_t::world(D3DXMATRIX& out) const {
  const std::shared_ptr<CModel> live = model.lock();
  // The frame is followed only after the model proves to hold the same object as at construction;
  // otherwise the pointer may be stale.
  if (!live || !frame || !live->d3d_object || live->d3d_object != object_) return false;
  out = static_cast<const D3DObjectFrame*>(frame)->combined;
  return true;
}

D3DXMATRIX model_locater_t::matrix() {
  D3DXMATRIX m;
  if (!world(m)) D3DXMatrixIdentity(&m);
  return m;
}

const D3DXVECTOR3* model_locater_t::position() {
  const D3DXMATRIX m = matrix();
  const D3DXVECTOR3 origin(0, 0, 0);
  D3DXVec3TransformCoord(&position_, &origin, &m);
  return &position_;
}

const D3DXVECTOR3* model_locater_t::normal() {
  const D3DXMATRIX m = matrix();
  // Transformed without translation and not normalised afterwards: a frame scaled by 2 gives a
  // vector of length 2.
  const D3DXVECTOR3 facing(0, 0, -1);
  D3DXVec3TransformNormal(&normal_, &facing, &m);
  return &normal_;
}

bool model_locater_t::refresh() {
  D3DXMATRIX m;
  // A failed decomposition may leave partial results, so all three members are reset below.
  if (world(m) && SUCCEEDED(D3DXMatrixDecompose(&scale_, &rotation_, &translation_, &m))) return true;
  scale_ = D3DXVECTOR3(1, 1, 1);
  rotation_ = D3DXQUATERNION(0, 0, 0, 1);
  translation_ = D3DXVECTOR3(0, 0, 0);
  return false;
}

const D3DXVECTOR3* model_locater_t::scale() {
  refresh();
  return &scale_;
}

const D3DXQUATERNION* model_locater_t::rotation() {
  refresh();
  return &rotation_;
}

const D3DXVECTOR3* model_locater_t::translation() {
  refresh();
  return &translation_;
}

bool model_locater_t::decompose(D3DXVECTOR3& scale, D3DXQUATERNION& rotation, D3DXVECTOR3& translation) {
  const bool ok = refresh();
  scale = scale_;
  rotation = rotation_;
  translation = translation_;
  return ok;
}

}  // namespace plovik::puppet
