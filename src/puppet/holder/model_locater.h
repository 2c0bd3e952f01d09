// An attachment point of a model: one frame of its frame hierarchy.
#pragma once

#include <memory>

#include "platform/d3dx9/d3dx9anim.h"
#include "puppet/holder/locater.h"

class CModel;
class D3DObject;

namespace plovik::puppet {

class model_locater_t : public locater_t {
 public:
  model_locater_t(const std::shared_ptr<CModel>& model, D3DXFRAME* frame);

  // The frame's world matrix while the model lives with the object the frame
  // came from; else the identity.
  D3DXMATRIX matrix() override;
  const D3DXVECTOR3* position() override;
  const D3DXVECTOR3* normal() override;
  const D3DXVECTOR3* scale() override;
  const D3DXQUATERNION* rotation() override;
  const D3DXVECTOR3* translation() override;
  // Scale, rotation and translation of the frame; false, with no scale, no
  // rotation and no translation, when the model is gone or the matrix does
  // not decompose.
  bool decompose(D3DXVECTOR3& scale, D3DXQUATERNION& rotation, D3DXVECTOR3& translation) override;

  std::weak_ptr<CModel> model;
  D3DXFRAME* frame;
  D3DXVECTOR3 position_ = {0, 0, 0}, normal_ = {0, 0, 0}, scale_ = {1, 1, 1}, translation_ = {0, 0, 0};
  D3DXQUATERNION rotation_ = {0, 0, 0, 1};

 private:
  // False when the frame no longer belongs to a live model.
  bool world(D3DXMATRIX& out) const;
  // Decomposes into the cached copies.
  bool refresh();
  // The object the frame belongs to: a model given another object has lost
  // the frame.
  const D3DObject* object_;
};

}  // namespace plovik::puppet
