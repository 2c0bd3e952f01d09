// A small model with two parameters keyed on one triangle, built from text,
// and the kit's clock set by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/l2d/l2d_kit.h"
#include "platform/l2d/l2d_model_d3d.h"

namespace l2d_test {

// Triangle "TRI" on part "BODY": "PARAM_X" moves x by +10 at 1 (and -10
// at -1), "PARAM_Y" moves y by +4 at 1; both add. Square "SQ" on part "ARM_B".
inline const char* const kModel = R"({
  "canvas": {"width": 100, "height": 50},
  "parameters": [{"id": "PARAM_X", "min": -1, "max": 1},
                 {"id": "PARAM_Y", "min": 0, "max": 1},
                 {"id": "PARAM_EYE_L_OPEN", "min": 0, "max": 1, "default": 1},
                 {"id": "PARAM_EYE_R_OPEN", "min": 0, "max": 1, "default": 1},
                 {"id": "PARAM_HAIR", "min": -90, "max": 90}],
  "parts": [{"id": "BODY", "opacity": 0.5}, {"id": "ARM_A"}, {"id": "ARM_B"}],
  "drawables": [
    {"id": "TRI", "part": "BODY", "opacity": 0.8, "vertices": [0,0, 10,0, 0,10], "uvs": [0,0, 1,0, 0,1],
     "triangles": [0,1,2],
     "keyforms": [
       {"param": "PARAM_X", "keys": [{"value": -1, "offsets": [-10,0, -10,0, -10,0]},
                                    {"value": 0, "offsets": [0,0, 0,0, 0,0]},
                                    {"value": 1, "offsets": [10,0, 10,0, 10,0]}]},
       {"param": "PARAM_Y", "keys": [{"value": 0, "offsets": [0,0, 0,0, 0,0]},
                                    {"value": 1, "offsets": [0,4, 0,4, 0,4]}]}]},
    {"id": "SQ", "part": "ARM_B", "texture": 1, "vertices": [20,20, 40,20, 20,40, 40,40],
     "uvs": [0,0, 1,0, 0,1, 1,1], "triangles": [0,1,2, 2,1,3]}
  ]})";

inline std::unique_ptr<live2d::Live2DModelD3D> load_model(const std::string& text = kModel) {
  return std::unique_ptr<live2d::Live2DModelD3D>(
      live2d::Live2DModelD3D::loadModel(text.data(), static_cast<int>(text.size())));
}

class clock_fixture_t : public ::testing::Test {
 protected:
  void SetUp() override { at(0); }
  void TearDown() override { live2d::UtSystem::resetUserTimeMSec(); }
  static void at(int64_t msec) { live2d::UtSystem::setUserTimeMSec(msec); }
};

}  // namespace l2d_test
