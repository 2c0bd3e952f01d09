// What a floor's 3-D scene is loaded into: the environment the 3-D layer's
// view takes afterwards, the field map that turns model files into placed
// models, and the layer's list of placed models, appended to in order.
#pragma once

#include <memory>
#include <vector>

#include "core/layer3d/scene_services.h"
#include "core/view/field_environment.h"

class CFieldMap;

namespace plovik::stratum {

struct field_work_t {
  SFieldEnvironment& environment;
  // Null when the program made no field map for the layer: then no model loads.
  CFieldMap* map = nullptr;
  std::vector<std::shared_ptr<core::layer3d::model_t>>& models;
};

}  // namespace plovik::stratum
