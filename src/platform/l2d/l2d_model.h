// The kit's model: parameters with ranges, parts with opacities, drawables
// whose vertices follow the parameters through blended key forms, and the
// saved parameter set that each frame starts from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace live2d {

namespace format {
struct ModelData;
}

// Id lookups by plain text without building a string each frame.
struct IdHash {
  using is_transparent = void;
  size_t operator()(std::string_view id) const { return std::hash<std::string_view>()(id); }
};
using IdMap = std::unordered_map<std::string, int, IdHash, std::equal_to<>>;

class ALive2DModel {
 public:
  virtual ~ALive2DModel();
  ALive2DModel(const ALive2DModel&) = delete;
  ALive2DModel& operator=(const ALive2DModel&) = delete;

  float getCanvasWidth() const;
  float getCanvasHeight() const;

  // -1 for an id the model lacks.
  int getParamIndex(const char* id) const;
  int getPartsDataIndex(const char* id) const;
  int getDrawDataIndex(const char* id) const;
  int getParamCount() const { return static_cast<int>(values_.size()); }
  int getPartsCount() const { return static_cast<int>(opacities_.size()); }
  int getDrawDataCount() const { return static_cast<int>(points_.size()); }

  // Parameter access by id or index. Values stay within the parameter's
  // range. An id the model lacks reads 0 and is written nowhere.
  float getParamFloat(const char* id) const { return getParamFloat(getParamIndex(id)); }
  float getParamFloat(int index) const;
  // value' = value + (v - value) * weight
  void setParamFloat(const char* id, float v, float weight = 1.0f) {
    setParamFloat(getParamIndex(id), v, weight);
  }
  void setParamFloat(int index, float v, float weight = 1.0f);
  // value' = value + v * weight
  void addToParamFloat(const char* id, float v, float weight = 1.0f) {
    addToParamFloat(getParamIndex(id), v, weight);
  }
  void addToParamFloat(int index, float v, float weight = 1.0f);
  // value' = value * (1 + (v - 1) * weight)
  void multParamFloat(const char* id, float v, float weight = 1.0f) {
    multParamFloat(getParamIndex(id), v, weight);
  }
  void multParamFloat(int index, float v, float weight = 1.0f);

  void setPartsOpacity(const char* id, float opacity) { setPartsOpacity(getPartsDataIndex(id), opacity); }
  void setPartsOpacity(int index, float opacity);
  float getPartsOpacity(const char* id) const { return getPartsOpacity(getPartsDataIndex(id)); }
  float getPartsOpacity(int index) const;

  // Keeps the parameter values; `loadParam` puts them back.
  void saveParam();
  void loadParam();

  // Moves every drawable's vertices and opacity to the current parameters.
  void update();

  // The drawable's vertices after the last `update` (x, y pairs in canvas
  // units), null for an index out of range.
  const float* getTransformedPoints(int drawIndex, int* pointCount) const;
  // Opacity of the drawable after the last update: its own times its part's.
  float getDrawOpacity(int drawIndex) const;
  const format::ModelData& data() const { return *data_; }

 protected:
  explicit ALive2DModel(std::shared_ptr<const format::ModelData> data);

  std::shared_ptr<const format::ModelData> data_;
  IdMap paramIndex_, partIndex_, drawIndex_;
  std::vector<float> values_, saved_, opacities_;
  std::vector<std::vector<float>> points_;
  std::vector<float> drawOpacity_;
};

}  // namespace live2d
