/*
 * Loads a small test model and checks how parameters and part opacities turn into vertex positions
 * and drawable opacities, how a failed load is reported, and how the kit's vector grows and
 * removes. Parameters and opacities are inputs that reach the drawables at update(), so the tests
 * set, update and then read. Each model test loads its own model, but the error state belongs to
 * Live2D as a whole and outlives a model.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "l2d_fixture.h"
#include "platform/l2d/l2d_kit.h"
#include "platform/l2d/l2d_model_d3d.h"

namespace model_test {

using namespace live2d;
using l2d_test::load_model;

TEST(L2dModel, KeyFormsBlendLinearlyAndAddAcrossParameters) {
  auto model = load_model();
  ASSERT_TRUE(model);
  const int tri = model->getDrawDataIndex("TRI");
  struct Case {
    float x, y;
    float firstX, firstY;  // where vertex 0 ends up
  };
  // The expected values are rest position plus 10 * x and 4 * y: (0.5, 0.5) moves vertex 0 by (5,
  // 2).
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, 0.0f},    {1.0f, 0.0f, 10.0f, 0.0f}, {0.5f, 0.0f, 5.0f, 0.0f},
      {-0.25f, 0.0f, -2.5f, 0.0f}, {0.5f, 0.5f, 5.0f, 2.0f},  {-1.0f, 1.0f, -10.0f, 4.0f},
      {5.0f, 0.0f, 10.0f, 0.0f},  // set beyond the range: held at the maximum
  };
  for (const Case& c : cases) {
    model->setParamFloat("PARAM_X", c.x);
    model->setParamFloat("PARAM_Y", c.y);
    model->update();
    int count = 0;
    const float* p = model->getTransformedPoints(tri, &count);
    ASSERT_EQ(count, 3);
    EXPECT_FLOAT_EQ(p[0], c.firstX) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(p[1], c.firstY) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(p[2], 10.0f + c.firstX);  // every vertex moves alike
  }
}

TEST(L2dModel, ParameterOperationsWeightAndClamp) {
  auto model = load_model();
  ASSERT_TRUE(model);
  model->setParamFloat("PARAM_HAIR", 10.0f);
  // The third argument is a weight between the current value and the full operation: 10 * 0.5 + 30
  // * 0.5 = 20.
  model->setParamFloat("PARAM_HAIR", 30.0f, 0.5f);
  EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_HAIR"), 20.0f);
  model->addToParamFloat("PARAM_HAIR", 10.0f, 0.5f);
  EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_HAIR"), 25.0f);
  // A half-weighted factor of 3 acts as 1 + (3 - 1) * 0.5 = 2, so 25 becomes 50.
  model->multParamFloat("PARAM_HAIR", 3.0f, 0.5f);
  EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_HAIR"), 50.0f);
  model->addToParamFloat("PARAM_HAIR", 1000.0f);
  EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_HAIR"), 90.0f);

  // An id the model lacks reads 0 and changes nothing.
  model->setParamFloat("PARAM_NONE", 3.0f);
  EXPECT_EQ(model->getParamFloat("PARAM_NONE"), 0.0f);
  EXPECT_EQ(model->getParamIndex("PARAM_NONE"), -1);
  EXPECT_EQ(model->getTransformedPoints(99, nullptr), nullptr);

  // Saved parameters come back; the defaults were saved at load.
  model->loadParam();
  EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_HAIR"), 0.0f);
  EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_EYE_L_OPEN"), 1.0f);
  model->setParamFloat("PARAM_X", 0.75f);
  model->saveParam();
  model->setParamFloat("PARAM_X", -1.0f);
  model->loadParam();
  EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_X"), 0.75f);
}

TEST(L2dModel, DrawOpacityIsTheDrawablesTimesItsParts) {
  auto model = load_model();
  ASSERT_TRUE(model);
  const int tri = model->getDrawDataIndex("TRI");
  EXPECT_FLOAT_EQ(model->getDrawOpacity(tri), 0.4f);
  // The drawable's own share is 0.8: 0.8 * 0.25 gives 0.2, and the 0.4 before it means BODY starts
  // at 0.5.
  model->setPartsOpacity("BODY", 0.25f);
  model->update();
  EXPECT_FLOAT_EQ(model->getDrawOpacity(tri), 0.2f);
  model->setPartsOpacity("BODY", 7.0f);
  EXPECT_FLOAT_EQ(model->getPartsOpacity("BODY"), 1.0f);
}

TEST(L2dModel, BadModelDataSetsTheErrorStateOnce) {
  (void)Live2D::getError();
  EXPECT_EQ(load_model("{\"canvas\": {}}"), nullptr);
  EXPECT_EQ(Live2D::getError(), L2D_ERROR_LOAD_MODEL);
  EXPECT_EQ(Live2D::getError(), L2D_NO_ERROR);  // reading clears it
  EXPECT_TRUE(load_model());
  EXPECT_EQ(Live2D::getError(), L2D_NO_ERROR);
}

TEST(L2dKit, VectorGrowsFromTenAndRemovesTheFirstMatch) {
  LDVector<int*> list;
  int a = 0, b = 0;
  list.push_back(&a);
  EXPECT_EQ(list.capacity(), 10u);
  // Eleven items no longer fit the first ten places, so the capacity doubles to 20.
  for (int i = 0; i < 10; ++i) list.push_back(&b);
  EXPECT_EQ(list.capacity(), 20u);
  list.push_back(&a);
  EXPECT_TRUE(list.remove(&a));
  EXPECT_EQ(list.size(), 11u);
  EXPECT_EQ(list[0], &b);
  // Twelve items were a, ten times b, then a; removing the first shifts the last from index 11 to
  // 10.
  EXPECT_EQ(list[10], &a);  // only the first match went
  list.clear();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.capacity(), 0u);
}

}  // namespace model_test
