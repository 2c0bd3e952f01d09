// Field maps: materials turned into field materials (passes, hooks, masked
// switches, gathered features), the water plane measured over fields, the
// see-through bounds, animation frame names and the shared state's lifetime.
#include "field/field_map.h"

#include <gtest/gtest.h>

#include "field/field_material.h"
#include "field/field_shaders.h"
#include "field_fixture.h"

namespace field_map_test {

using field_test::FieldFixture;
using field_test::flat;
using field_test::wall;

// Floor, a water pool, a see-through pillar, an alpha fence, a clip volume
// and its pocket.
const std::vector<field_test::quad_t> kField = {
    flat("Floor", -10, 10, -10, 10, 0), flat("Water", 2, 6, 2, 6, -1),
    wall("Pillar", -1, 1, 0, 4, -6),    wall("Fence", 4, 8, 0, 2, -3),
    flat("Hole", -6, -4, -6, -4, 0.1f), flat("Pocket", -6, -4, -6, -4, -0.5f),
};
const char kExtend[] =
    "@material water @water 0.05 0.03 @reflect\n"
    "@material pillar @trans 4 64\n"
    "@material fence @blend alpha\n"
    "@material hole @clip\n"
    "@material pocket @poket\n";

class FieldMapTest : public FieldFixture {};

TEST_F(FieldMapTest, MaterialsBecomeFieldMaterialsWithTheirHooksAndPasses) {
  CFieldMap* map = load_field(write_field("room", kField, kExtend));
  ASSERT_NE(map->model, nullptr);
  const struct {
    int material;
    int pass;
    uint32_t flag;
    entry_draw_hook_t draw;
    entry_frame_hook_t per_frame;
  } cases[] = {
      {0, kBlendCopy, kMaterialPlain, FieldMaterialDraw, nullptr},
      {1, kBlendCopy, kMaterialWater, FieldMaterialDraw, nullptr},
      {2, kBlendCopy, kMaterialSeeThrough, FieldSeeThroughDraw, FieldSeeThroughFade},
      {3, kBlendAlpha, kMaterialPlain, FieldMaterialDraw, nullptr},
      {4, kBlendCopy, kMaterialClip, FieldClipDraw, nullptr},
      {5, kBlendCopy, kMaterialPocket, FieldMaterialDraw, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.material);
    ModelDrawEntry* e = entry(map, c.material);
    EXPECT_EQ(e->pass, c.pass);
    EXPECT_TRUE(e->flags & c.flag);
    EXPECT_EQ(e->draw, c.draw);
    EXPECT_EQ(e->per_frame, c.per_frame);
    auto* record = dynamic_cast<SFieldMaterialExtend*>(e->material_record.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->setup_pass, c.pass);
  }
  const uint32_t features = FieldShared().features;
  EXPECT_EQ(features & kFieldLoadFeatures, kFieldLoadFeatures);
  for (uint32_t bit : {kMaterialWater, kMaterialReflect, kMaterialSeeThrough, kMaterialClip, kMaterialPocket})
    EXPECT_TRUE(features & bit) << bit;
  // Water waves need a normal map as well.
  EXPECT_FALSE(features & kMaterialWaterWaves);

  // The see-through record: mode 2, the box of its vertices, the diffuse
  // alpha, the lowest alpha from the file and the current alpha 1.
  auto* pillar = static_cast<SFieldMaterialExtend*>(entry(map, 2)->material_record.get());
  EXPECT_EQ(pillar->see_through.mode, 2);
  EXPECT_EQ(pillar->see_through.bounds_min, D3DXVECTOR3(-1, 0, -6));
  EXPECT_EQ(pillar->see_through.bounds_max, D3DXVECTOR3(1, 4, -6));
  EXPECT_FLOAT_EQ(pillar->see_through.unit1, 1.0f);
  EXPECT_FLOAT_EQ(pillar->see_through.alpha, 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(pillar->see_through.unit2, 1.0f);

  // Widened vertices: a colour element, white.
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  ASSERT_EQ(mesh(map)->MeshData.pMesh->GetDeclaration(declaration), D3D_OK);
  bool colour = false;
  for (const D3DVERTEXELEMENT9* d = declaration; d->Stream != 0xFF; ++d)
    colour |= d->Usage == D3DDECLUSAGE_COLOR;
  EXPECT_TRUE(colour);
}

TEST_F(FieldMapTest, TheDeviceMasksWhatItCannotHonour) {
  const struct {
    const char* name;
    bool shaders, stencil;
    uint32_t gone;
  } cases[] = {
      {"no stencil: pockets and clips are drawn by no pass", true, false, kMaterialPocket | kMaterialClip},
      {"shaders off: reflect, normal map, cube map, waves", false, true,
       kMaterialReflect | kMaterialNormalMap | kMaterialCubeMap | kMaterialWaterWaves},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShaderEnable = c.shaders ? 1 : 0;
    set_stencil(c.stencil);
    CFieldMap* map =
        load_field(write_field(std::string("masked") + (c.shaders ? "1" : "0"), kField,
                               std::string(kExtend) + "@material floor @normalmap n.png @cubemap c.dds\n"));
    for (int m = 0; m < 6; ++m) EXPECT_EQ(entry(map, m)->flags & c.gone, 0u) << m;
    EXPECT_EQ(FieldShared().features & c.gone & 0xFFFFFF, 0u);
    if (!c.stencil) {
      // Their plain bit went with the directive: no mask selects them.
      EXPECT_EQ(entry(map, 4)->flags & (kMaterialPlain | kMaterialSeeThrough), 0u);
      EXPECT_EQ(entry(map, 5)->flags & (kMaterialPlain | kMaterialSeeThrough), 0u);
    }
    for (CFieldMap* m : maps) m->Release();
    maps.clear();
  }
}

TEST_F(FieldMapTest, WaterPlanesAverageOverFieldsAndTakeTheLowestBottom) {
  // A field without water leaves the plane at zero.
  load_field(write_field("dry", {flat("Floor", -5, 5, -5, 5, 0)}, ""));
  EXPECT_EQ(FieldShared().water_normal, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(FieldShared().water_plane, D3DXPLANE(0, 0, 0, 0));

  // Two water subsets reaching down to −5 and −3: the bottom is −5, the point
  // the mean of their centres.
  field_test::quad_t low = flat("Deep", 0, 2, 0, 2, -5), high = flat("Shallow", 4, 6, 0, 2, -3);
  load_field(write_field("pools", {low, high}, "@material deep @water\n@material shallow @water @reflect\n"));
  // Only reflecting or wavy surfaces are measured; "Deep" has waves.
  const field_shared_t& s = FieldShared();
  EXPECT_FLOAT_EQ(s.water_point.y, -5.0f);
  EXPECT_FLOAT_EQ(s.water_point.x, 3.0f);
  EXPECT_FLOAT_EQ(s.water_point.z, 1.0f);
  EXPECT_EQ(s.water_normal, D3DXVECTOR3(0, 1, 0));
  EXPECT_FLOAT_EQ(s.water_plane.d, 5.0f);

  // A second water field of another tilt: points and normals averaged,
  // the normal left unnormalised.
  field_test::quad_t tilted = flat("Lake", 10, 12, 10, 12, 1);
  tilted.normal = D3DXVECTOR3(0.6f, 0.8f, 0);
  load_field(write_field("lake", {tilted}, "@material lake @reflect\n"));
  EXPECT_FLOAT_EQ(s.water_point.x, (3.0f + 11.0f) / 2);
  EXPECT_FLOAT_EQ(s.water_point.y, (-5.0f + 1.0f) / 2);
  EXPECT_LT(D3DXVec3Length(&s.water_normal), 1.0f);

  // Loading a known field again changes nothing.
  const D3DXVECTOR3 before = s.water_point;
  load_field(write_field("lake", {tilted}, "@material lake @reflect\n"));
  EXPECT_EQ(s.water_point, before);
}

TEST_F(FieldMapTest, SharedStateLivesFromTheFirstMapToTheLast) {
  CFieldMap* first = load_field(write_field("room", kField, kExtend));
  FieldShared().pass_flags = 0x20;
  auto* second = new CFieldMap;  // another map keeps the state
  EXPECT_EQ(FieldShared().pass_flags, 0x20u);
  EXPECT_NE(FieldShared().features, 0u);
  EXPECT_EQ(FindFieldMap("ROOM.X"), first);
  EXPECT_EQ(FindFieldMap("other.x"), nullptr);
  second->Release();
  first->Release();
  maps.clear();
  EXPECT_TRUE(FieldShared().maps.empty());
  EXPECT_EQ(FieldShared().shadow, nullptr);
  // The next first map starts afresh.
  auto* fresh = new CFieldMap;
  EXPECT_EQ(FieldShared().features, 0u);
  EXPECT_EQ(FieldShared().pass_flags, 0u);
  fresh->Release();
}

TEST(AnimationFrames, NamesCountUpFromTheTrailingDigitsWithTheirWidth) {
  const struct {
    const char* texture;
    size_t count;
    std::vector<std::string> names;
    bool ok;
  } cases[] = {
      {"mesh/map/lava12.png", 3, {"mesh/map/lava12.png", "mesh/map/lava13.png", "mesh/map/lava14.png"}, true},
      {"water03.png", 2, {"water03.png", "water04.png"}, true},
      {"w98.png", 3, {"w98.png", "w99.png", "w100.png"}, true},
      {"sky.png", 2, {"sky.png", "sky.png"}, true},
      {"dir9\\plain.png", 1, {"dir9\\plain.png"}, true},
      {"x99999999999999999999.png", 2, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texture);
    std::vector<std::string> names;
    EXPECT_EQ(AnimationFrameNames(c.texture, c.count, &names), c.ok);
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(FieldMapTest, AnimatedMaterialsLoadTheirFrames) {
  for (const char* name : {"lava12.bmp", "lava13.bmp", "lava14.bmp"})
    write_file(name, d3dapp_test::bmp32(4, 4, d3dapp_test::solid(4, 4, 0xFF804020)));
  CFieldMap* map = load_field(
      write_field("lava", {flat("Lava", -2, 2, -2, 2, 0)}, "@material lava @anime 3 0.5\n", {"lava12.bmp"}));
  auto* record = static_cast<SFieldMaterialExtend*>(entry(map, 0)->material_record.get());
  ASSERT_EQ(record->animation_frames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(record->animation_frames[i]) << i;
    EXPECT_NE(std::string(record->animation_frames[i]->path.get()).find("lava1" + std::to_string(2 + i)),
              std::string::npos);
  }
}

TEST_F(FieldMapTest, TangentFramesAreTurnedAboutTheNormal) {
  // One vertex: normal +y, tangent +x, binormal +z.
  const D3DVERTEXELEMENT9 declaration[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
      {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
      {0, 36, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
      D3DDECL_END()};
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateMesh(1, 3, D3DXMESH_MANAGED, declaration, device_, &mesh), D3D_OK);
  float* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  for (int i = 0; i < 3; ++i) {
    const float one[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(v + 12 * i, one, sizeof one);
  }
  mesh->UnlockVertexBuffer();
  ASSERT_EQ(FixTangentFrame(mesh), D3D_OK);
  mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v));
  // B' = T × N = +z; T' = T turned about N by atan2(−0, 0) = 0: +x.
  EXPECT_NEAR(v[6], 0.0f, 1e-6f);
  EXPECT_NEAR(v[8], 1.0f, 1e-6f);
  EXPECT_NEAR(v[9], 1.0f, 1e-6f);
  mesh->UnlockVertexBuffer();
  mesh->Release();

  ID3DXMesh* bare = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL, device_, &bare), D3D_OK);
  EXPECT_EQ(FixTangentFrame(bare), E_FAIL);
  bare->Release();
}

}  // namespace
