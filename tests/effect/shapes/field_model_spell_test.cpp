// The field-model spell: a model that cannot be loaded leaves nothing to
// place; a loaded one is placed by scale, rotation and position, its root
// frame's combined matrix following and its frames marked changed.
#include "effect/shapes/field_model_spell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../field/field_fixture.h"
#include "field/field_map.h"
#include "field/model.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "support/pak_mount.h"

namespace field_model_spell_test {

class probe_spell_t : public CFieldModelSpell {
 public:
  explicit probe_spell_t(const char* name) : CFieldModelSpell(16) {
    LoadModel(name, static_cast<int32_t>(RESOURCE_FOLDER::MESH));
  }
  bool Update(double) override { return loaded(); }
  using CFieldModelSpell::PlaceModel;
};

class FieldModelSpell : public field_test::FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    const std::string rock = std::string(xobject_test::kTemplates) +
                             field_test::field_x({field_test::wall("stone", -1, 1, 0, 2, 0)});
    ASSERT_TRUE(test_support::mount_pak(home_.path() / "spell.pak",
                                        {{"mesh\\rock.x", rock}, {"mesh\\rock.txt", ""}}));
  }
  void TearDown() override {
    UnmountPakArchives();
    CloseArchiveEvents();
    FieldFixture::TearDown();
  }
};

TEST_F(FieldModelSpell, AMissingModelLeavesNothingToPlace) {
  probe_spell_t spell("no_such_rock");
  EXPECT_FALSE(spell.loaded());
  EXPECT_FALSE(spell.Update(0.0));
  spell.PlaceModel(D3DXVECTOR3(1, 1, 1), nullptr, D3DXVECTOR3(0, 0, 0));
}

TEST_F(FieldModelSpell, PlacingMovesTheModelAndItsRootFrame) {
  probe_spell_t spell("rock");
  ASSERT_TRUE(spell.loaded());
  CModel* model = spell.model.map->model.get();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->d3d_object, nullptr);
  model->d3d_object->flags &= ~kObjectFramesDirty;

  D3DXQUATERNION turn;
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXQuaternionRotationAxis(&turn, &up, static_cast<float>(D3DX_PI / 2));
  spell.PlaceModel(D3DXVECTOR3(2, 2, 2), &turn, D3DXVECTOR3(10, 0, -5));

  // The model's x axis, scaled by 2, turned a quarter about y onto −z, then moved.
  D3DXVECTOR3 corner(1, 0, 0), placed;
  D3DXVec3TransformCoord(&placed, &corner, &model->world);
  EXPECT_NEAR(placed.x, 10.0f, 1e-5);
  EXPECT_NEAR(placed.z, -7.0f, 1e-5);
  D3DXMATRIX expected;
  D3DXMatrixMultiply(&expected, &model->base, &model->world);
  const D3DXMATRIX& combined = model->d3d_object->frame_root->combined;
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(combined.m[i / 4][i % 4], expected.m[i / 4][i % 4]) << i;
  EXPECT_NE(model->d3d_object->flags & kObjectFramesDirty, 0u);
}

}  // namespace field_model_spell_test
