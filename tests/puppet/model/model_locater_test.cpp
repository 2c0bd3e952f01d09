// Attachment points of model figures: the frame whose name ends with the name
// asked for, searched child before sibling, and what a locater answers once
// its figure is gone.
#include "puppet/holder/model_locater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model_fixture.h"

namespace puppet_model_test {
namespace locater_test {

using plovik::puppet::locater_t;

const float kUnit[2] = {1.0f, 1.0f};

TEST_F(ModelFigureTest, LocatersFindTheFirstFrameEndingWithTheName) {
  plovik::puppet::model_t& m = figure();
  // Facing 0 shows the model turned half round: x and z change sign.
  m.pose(nullptr, D3DXVECTOR3(10, 0, 0), kUnit, NAN, 0xFFFFFFFF);
  struct row_t {
    const char* name;
    D3DXVECTOR3 at;  // (0, 0, 0): no locater
  } rows[] = {
      {"top", {10, 4, 0}},                           // Head_Top, met before its uncle Hand_Top
      {"HEAD_TOP", {10, 4, 0}},                      // case is ignored
      {"and_top", {5, 0, 0}},                        // only Hand_Top ends so
      {"Hand", {9, 0, 0}},      {"Bod", {0, 0, 0}},  // a name must end, not begin, with it
      {"Hip", {0, 0, 0}},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<locater_t> l(m.locater(row.name));
    if (row.at == D3DXVECTOR3(0, 0, 0)) {
      EXPECT_EQ(l, nullptr);
      continue;
    }
    ASSERT_NE(l, nullptr);
    const D3DXVECTOR3* p = l->position();
    EXPECT_NEAR(p->x, row.at.x, 1e-4f);
    EXPECT_NEAR(p->y, row.at.y, 1e-4f);
    EXPECT_NEAR(p->z, row.at.z, 1e-4f);
  }
}

TEST_F(ModelFigureTest, ALocaterDecomposesItsFrameAndFallsBackOnceTheFigureIsGone) {
  plovik::puppet::model_t& m = figure();
  m.pose(nullptr, D3DXVECTOR3(10, 0, 0), kUnit, NAN, 0xFFFFFFFF);
  std::unique_ptr<locater_t> l(m.locater("head_top"));
  ASSERT_NE(l, nullptr);
  EXPECT_NEAR(l->matrix()._42, 4.0f, 1e-4f);
  const D3DXVECTOR3 scale = *l->scale();
  EXPECT_NEAR(scale.x, 2.0f, 1e-4f);
  EXPECT_NEAR(scale.y, 2.0f, 1e-4f);
  // Turned half round about y.
  EXPECT_NEAR(std::fabs(l->rotation()->y), 1.0f, 1e-4f);
  EXPECT_NEAR(l->translation()->x, 10.0f, 1e-4f);
  // The frame faces -z in its own space; turned round it faces +z.
  EXPECT_NEAR(l->normal()->z, 2.0f, 1e-4f);
  D3DXVECTOR3 s, t;
  D3DXQUATERNION r;
  EXPECT_TRUE(l->decompose(s, r, t));
  EXPECT_NEAR(t.y, 4.0f, 1e-4f);

  figure_.reset();
  const D3DXMATRIX gone = l->matrix();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(gone, identity);
  EXPECT_EQ(*l->position(), D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(*l->normal(), D3DXVECTOR3(0, 0, -1));
  EXPECT_EQ(*l->scale(), D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(*l->translation(), D3DXVECTOR3(0, 0, 0));
  const D3DXQUATERNION* q = l->rotation();
  EXPECT_EQ(q->w, 1.0f);
  EXPECT_FALSE(l->decompose(s, r, t));
  EXPECT_EQ(s, D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(t, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(r.w, 1.0f);
}

}  // namespace locater_test
}  // namespace puppet_model_test
