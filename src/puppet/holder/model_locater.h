// An attachment point of a model: one frame of its frame hierarchy.
#pragma once

#include <memory>

#include "platform/d3dx9/d3dx9anim.h"
#include "puppet/holder/locater.h"

class CModel;

namespace plovik::puppet {

class model_locater_t : public locater_t {
 public:
  model_locater_t(const std::shared_ptr<CModel>& model, D3DXFRAME* frame);

  D3DXMATRIX matrix() override;
  const D3DXVECTOR3* position() override;
  const D3DXVECTOR3* normal() override;
  const D3DXVECTOR3* scale() override;
  const D3DXQUATERNION* rotation() override;
  const D3DXVECTOR3* translation() override;
  bool decompose(D3DXVECTOR3& scale, D3DXQUATERNION& rotation, D3DXVECTOR3& translation) override;

  std::weak_ptr<CModel> model;
  D3DXFRAME* frame;
  D3DXVECTOR3 position_ = {0, 0, 0}, normal_ = {0, 0, 0}, scale_ = {1, 1, 1}, translation_ = {0, 0, 0};
  D3DXQUATERNION rotation_ = {0, 0, 0, 1};
};

}  // namespace plovik::puppet
