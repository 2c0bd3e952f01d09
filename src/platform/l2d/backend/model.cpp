// The model's parameters and the key-form evaluation of its drawables.
#include <algorithm>

#include "platform/l2d/backend/formats.h"
#include "platform/l2d/l2d_model.h"

namespace live2d {

// Holds the changing state of one model over shared, constant model data, and turns parameter
// values into vertex positions. Callers set parameters and part opacities by index, then call
// update(), which recomputes the points and opacities that the getters return; until then the
// getters show the previous result. The constructor gives each state vector the size of its
// definition list, and the rest of the code relies on those sizes never changing. It ends with an
// update() so the points are valid at once.
ALive2DModel::ALive2DModel(std::shared_ptr<const format::ModelData> data) : data_(std::move(data)) {
  const format::ModelData& d = *data_;
  for (size_t i = 0; i < d.params.size(); ++i) {
    paramIndex_.emplace(d.params[i].id, static_cast<int>(i));
    values_.push_back(d.params[i].def);
  }
  saved_ = values_;
  for (size_t i = 0; i < d.parts.size(); ++i) {
    partIndex_.emplace(d.parts[i].id, static_cast<int>(i));
    opacities_.push_back(d.parts[i].opacity);
  }
  for (size_t i = 0; i < d.drawables.size(); ++i) {
    drawIndex_.emplace(d.drawables[i].id, static_cast<int>(i));
    points_.push_back(d.drawables[i].vertices);
  }
  drawOpacity_.assign(d.drawables.size(), 1.0f);
  update();
}

ALive2DModel::~ALive2DModel() = default;

float ALive2DModel::getCanvasWidth() const { return data_->width; }
float ALive2DModel::getCanvasHeight() const { return data_->height; }

namespace {
// Answers -1 for a null or unknown id. The index-based getters and setters accept -1 and return 0
// or do nothing.
int find(const IdMap& map, const char* id) {
  if (!id) return -1;
  const auto found = map.find(std::string_view(id));
  return found == map.end() ? -1 : found->second;
}
}  // namespace

int ALive2DModel::getParamIndex(const char* id) const { return find(paramIndex_, id); }
int ALive2DModel::getPartsDataIndex(const char* id) const { return find(partIndex_, id); }
int ALive2DModel::getDrawDataIndex(const char* id) const { return find(drawIndex_, id); }

float ALive2DModel::getParamFloat(int index) const {
  return index < 0 || index >= getParamCount() ? 0.0f : values_[static_cast<size_t>(index)];
}

namespace {
void store(std::vector<float>& values, const std::vector<format::ParamDef>& defs, int index, float v) {
  // The self-comparison is true only for NaN, which std::clamp would let through into the
  // vertices.
  if (index < 0 || static_cast<size_t>(index) >= values.size() || v != v) return;
  const format::ParamDef& def = defs[static_cast<size_t>(index)];
  values[static_cast<size_t>(index)] = std::clamp(v, def.min, def.max);
}
}  // namespace

// Moves from the current value toward v by the weight: from 0.2 toward 1 with weight 0.5 gives
// 0.6. The result is then clamped to the parameter's range.
void ALive2DModel::setParamFloat(int index, float v, float weight) {
  const float cur = getParamFloat(index);
  store(values_, data_->params, index, cur + (v - cur) * weight);
}

void ALive2DModel::addToParamFloat(int index, float v, float weight) {
  store(values_, data_->params, index, getParamFloat(index) + v * weight);
}

// The weight fades the factor in from 1: v 0.5 at weight 0.5 multiplies by 0.75, and weight 0
// changes nothing.
void ALive2DModel::multParamFloat(int index, float v, float weight) {
  store(values_, data_->params, index, getParamFloat(index) * (1.0f + (v - 1.0f) * weight));
}

void ALive2DModel::setPartsOpacity(int index, float opacity) {
  if (index < 0 || index >= getPartsCount() || opacity != opacity) return;
  opacities_[static_cast<size_t>(index)] = std::clamp(opacity, 0.0f, 1.0f);
}

float ALive2DModel::getPartsOpacity(int index) const {
  return index < 0 || index >= getPartsCount() ? 0.0f : opacities_[static_cast<size_t>(index)];
}

// Saves parameter values only, not part opacities. Both vectors have the same length, so the copy
// here and the one back need no resize.
void ALive2DModel::saveParam() { std::copy(values_.begin(), values_.end(), saved_.begin()); }
void ALive2DModel::loadParam() { std::copy(saved_.begin(), saved_.end(), values_.begin()); }

void ALive2DModel::update() {
  const format::ModelData& d = *data_;
  for (size_t i = 0; i < d.drawables.size(); ++i) {
    const format::DrawableDef& def = d.drawables[i];
    std::vector<float>& out = points_[i];
    // Starts from the base vertices each time; otherwise the offsets would pile up from one update
    // to the next.
    std::copy(def.vertices.begin(), def.vertices.end(), out.begin());
    for (const format::KeyForm& form : def.keyforms) {
      const float v = values_[static_cast<size_t>(form.param)];
      const std::vector<float>& keys = form.values;
      // The neighbouring keys around v and the share of the upper one;
      // outside the keys the nearest key holds.
      size_t hi = std::upper_bound(keys.begin(), keys.end(), v) - keys.begin();
      size_t lo = hi == 0 ? 0 : hi - 1;
      if (hi >= keys.size()) hi = keys.size() - 1;
      const float t = hi == lo ? 0.0f : (v - keys[lo]) / (keys[hi] - keys[lo]);
      const std::vector<float>& a = form.offsets[lo];
      const std::vector<float>& b = form.offsets[hi];
      for (size_t k = 0; k < out.size(); ++k) out[k] += a[k] + (b[k] - a[k]) * t;
    }
    drawOpacity_[i] = def.opacity * (def.part < 0 ? 1.0f : opacities_[static_cast<size_t>(def.part)]);
  }
}

// pointCount receives vertices, not floats; the array holds two floats for each. The pointer stays
// owned by the model, and the next update() overwrites what it points to.
const float* ALive2DModel::getTransformedPoints(int drawIndex, int* pointCount) const {
  if (drawIndex < 0 || drawIndex >= getDrawDataCount()) {
    if (pointCount) *pointCount = 0;
    return nullptr;
  }
  const std::vector<float>& p = points_[static_cast<size_t>(drawIndex)];
  if (pointCount) *pointCount = static_cast<int>(p.size() / 2);
  return p.data();
}

float ALive2DModel::getDrawOpacity(int drawIndex) const {
  return drawIndex < 0 || drawIndex >= getDrawDataCount() ? 0.0f
                                                          : drawOpacity_[static_cast<size_t>(drawIndex)];
}

}  // namespace live2d
