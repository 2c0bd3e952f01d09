// Model figures in tests: the application on the recording device and a
// small .x model with named frames and three animation sets, written into the
// test's home and loaded through the holder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../framework/graphics/xobject/xobject_fixture.h"
#include "field/model.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "puppet/holder/model_holder.h"

namespace puppet_model_test {

// Root holds a plate mesh, Body (lifted 1) with Head_Top (scaled 2, lifted
// 3 more) and Hand_Top beside Body. Sets: "Wave" moves Body's sibling Hand
// along x from 1 to 3 in 1 s, "Nod" lifts Head_Top from 3 to 7 in 0.5 s,
// "Bow" moves Hand along z from 0 to 2 in 1 s.
inline const char kFigure[] = R"(
AnimTicksPerSecond { 4800; }
Frame Root {
  Frame Body {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; }
    Frame Head_Top { FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,3,0,1;; } }
  }
  Frame Hand_Top { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; } }
  Frame Hand { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; } }
  Mesh Plate {
    4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;0;;
    2; 3;0,2,1;, 3;2,3,1;;
    MeshMaterialList { 1; 2; 0,0;; Material Grey { 0.5;0.5;0.5;1;; 0; 0;0;0;; 0;0;0;; } }
  }
}
AnimationSet Wave {
  Animation { { Hand } AnimationKey { 2; 2; 0;3;1,0,0;;, 4800;3;3,0,0;;; } }
}
AnimationSet Nod {
  Animation { { Head_Top } AnimationKey { 2; 2; 0;3;0,3,0;;, 2400;3;0,7,0;;; } }
}
AnimationSet Bow {
  Animation { { Hand } AnimationKey { 2; 2; 0;3;1,0,0;;, 4800;3;1,0,2;;; } }
}
)";

class ModelFigureTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(1280, 720);
    path_ = write_file("figure.x", std::string(xobject_test::kTemplates) + kFigure);
  }
  void TearDown() override {
    figure_.reset();
    EXPECT_TRUE(ModelList().empty());
    EXPECT_TRUE(D3DObjectList().empty());
    app_fixture_t::TearDown();
  }

  // The figure's holder over the model file (quick turning when asked).
  plovik::puppet::model_t& figure(bool quick_turn = false) {
    figure_ = std::make_unique<plovik::puppet::model_t>(plovik::puppet::name_t(path_.c_str()), 0, quick_turn);
    return *figure_;
  }

  // The frame of that exact name.
  D3DObjectFrame* frame(const char* name) {
    return static_cast<D3DObjectFrame*>(FindFrame(figure_->object()->frame_root, name, false));
  }
  D3DXVECTOR3 place_of(const char* name) {
    const D3DXMATRIX& m = frame(name)->combined;
    return D3DXVECTOR3(m._41, m._42, m._43);
  }

  std::string path_;
  std::unique_ptr<plovik::puppet::model_t> figure_;
};

}  // namespace puppet_model_test
