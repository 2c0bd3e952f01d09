// An attachment point standing at a fixed place, or one that cannot tell its
// place, for the shadow and smoke tests.
#pragma once

#include "platform/d3dx9/d3dx9math.h"
#include "puppet/holder/locater.h"

namespace puppet_table_test {

struct fixed_point_t : plovik::puppet::locater_t {
  explicit fixed_point_t(D3DXVECTOR3 at, bool missing = false) : at(at), missing(missing) {}
  D3DXMATRIX matrix() override {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, at.x, at.y, at.z);
    return m;
  }
  const D3DXVECTOR3* position() override { return missing ? nullptr : &at; }
  const D3DXVECTOR3* normal() override { return &at; }
  const D3DXVECTOR3* scale() override { return &at; }
  const D3DXQUATERNION* rotation() override { return &turn; }
  const D3DXVECTOR3* translation() override { return &at; }
  bool decompose(D3DXVECTOR3&, D3DXQUATERNION&, D3DXVECTOR3&) override { return false; }
  D3DXVECTOR3 at;
  bool missing;
  D3DXQUATERNION turn = {0, 0, 0, 1};
};

}  // namespace puppet_table_test
