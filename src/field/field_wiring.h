// The 3-D layer's field made over a CFieldMap: the owner of a core's field
// reaches the map through it to load the field.
#pragma once

#include "core/layer3d/scene_services.h"
#include "field/field_map.h"

class field_adapter_t final : public plovik::core::layer3d::field_t {
 public:
  field_adapter_t() : map_(new CFieldMap) {}
  ~field_adapter_t() override { map_->Release(); }
  field_adapter_t(const field_adapter_t&) = delete;
  field_adapter_t& operator=(const field_adapter_t&) = delete;

  // Draws into the back buffer within the viewport.
  void draw(SFieldEnvironment& environment, const D3DVIEWPORT9& viewport) override;
  // Advances every model; see-through materials fade on the way.
  void advance(double step) override;
  plovik::core::layer3d::model_t* model() override { return map_->model.get(); }

  CFieldMap* map() const { return map_; }

 private:
  CFieldMap* map_;
};

void register_field();
