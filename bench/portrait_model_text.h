// The benchmarks' portrait model as our kit's files: a canvas of 200 x 200
// with twenty drawables of a 10 x 10 mesh (2,000 vertices), each keyed on
// three parameters, a looping motion, an expression, two pendulums and a
// pose group.
#pragma once

#include <string>
#include <vector>

namespace portrait_bench {

constexpr int kModels = 4;
constexpr int kDrawables = 20;
constexpr int kGrid = 10;  // kGrid x kGrid vertices per drawable: 2,000 a model

inline std::string numbers(const std::vector<float>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(v[i]);
  }
  return out;
}

// Drawables of a kGrid x kGrid mesh, each keyed on three parameters.
inline std::string model_text() {
  std::string params =
      R"({"id": "PARAM_ANGLE_X", "min": -30, "max": 30}, {"id": "PARAM_ANGLE_Y", "min": -30, "max": 30},
      {"id": "PARAM_HAIR", "min": -90, "max": 90}, {"id": "PARAM_EYE_L_OPEN", "min": 0, "max": 1, "default": 1},
      {"id": "PARAM_EYE_R_OPEN", "min": 0, "max": 1, "default": 1}, {"id": "PARAM_MOUTH", "min": 0, "max": 1})";
  std::string drawables;
  for (int d = 0; d < kDrawables; ++d) {
    std::vector<float> vertices, uvs, zero, shift;
    std::vector<float> tris;
    for (int y = 0; y < kGrid; ++y)
      for (int x = 0; x < kGrid; ++x) {
        vertices.push_back(static_cast<float>(x * 10 + d));
        vertices.push_back(static_cast<float>(y * 10 + d));
        uvs.push_back(x / float(kGrid - 1));
        uvs.push_back(y / float(kGrid - 1));
        zero.push_back(0), zero.push_back(0);
        shift.push_back(5), shift.push_back(float(y));
      }
    for (int y = 0; y + 1 < kGrid; ++y)
      for (int x = 0; x + 1 < kGrid; ++x) {
        const float i = float(y * kGrid + x);
        for (float t : {i, i + 1, i + kGrid, i + kGrid, i + 1, i + kGrid + 1}) tris.push_back(t);
      }
    std::string forms;
    for (const char* p : {"PARAM_ANGLE_X", "PARAM_ANGLE_Y", "PARAM_HAIR"})
      forms += std::string(forms.empty() ? "" : ",") + R"({"param": ")" + p +
               R"(", "keys": [{"value": -30, "offsets": [)" + numbers(zero) +
               R"(]}, {"value": 0, "offsets": [)" + numbers(zero) + R"(]}, {"value": 30, "offsets": [)" +
               numbers(shift) + "]}]}";
    drawables += std::string(d ? "," : "") + R"({"id": "D)" + std::to_string(d) + R"(", "part": ")" +
                 (d == 0   ? "ARM_A"
                  : d == 1 ? "ARM_B"
                           : "BODY") +
                 R"(", "vertices": [)" + numbers(vertices) + R"(], "uvs": [)" + numbers(uvs) +
                 R"(], "triangles": [)" + numbers(tris) + R"(], "keyforms": [)" + forms + "]}";
  }
  return R"({"canvas": {"width": 200, "height": 200}, "parameters": [)" + params +
         R"(], "parts": [{"id": "BODY"}, {"id": "ARM_A"}, {"id": "ARM_B"}], "drawables": [)" + drawables +
         "]}";
}

inline const char* const kMotion = R"({"loop": 1, "curves": [
  {"id": "PARAM_ANGLE_X", "keys": [{"time": 0, "value": -30}, {"time": 1000, "value": 30}, {"time": 2000, "value": -30}]},
  {"id": "PARAM_ANGLE_Y", "keys": [{"time": 0, "value": 10}, {"time": 500, "value": -10}, {"time": 2000, "value": 10}]},
  {"target": "part_opacity", "id": "ARM_B", "keys": [{"time": 0, "value": 0}, {"time": 1000, "value": 1}]}]})";
inline const char* const kExpression = R"({"params": [{"id": "PARAM_MOUTH", "val": 0.5}]})";
inline const char* const kPhysics = R"({"pendulums": [
  {"inputs": [{"id": "PARAM_ANGLE_X", "weight": 0.1}], "outputs": [{"id": "PARAM_HAIR", "kind": "angle"}]},
  {"inputs": [{"id": "PARAM_ANGLE_Y", "weight": 0.1}], "outputs": [{"id": "PARAM_HAIR", "kind": "angle", "weight": 0.5}]}]})";
inline const char* const kPose = R"({"groups": [["ARM_A", "ARM_B"]]})";

}  // namespace portrait_bench
