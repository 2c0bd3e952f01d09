// Loading X-file objects: materials, their names and textures, draw groups,
// the transform record, frame lookup, the drawing order, and files that must
// be refused.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "xobject_fixture.h"

namespace xobject_test {
namespace d3d_object_load_test {

// Cube: two named materials, the second textured through "stem#suffix",
// MeshMaterialName renaming the first only. Tiles: a list declaring four
// materials but giving three (the fourth is a plain one), so its names come
// from the texture file names.
const char kCubeAndTiles[] = R"(
ObjectTransform { 2,2,2, 0,90,0, 1,2,3;; }
Frame Root {
  Frame Box {
    Mesh Cube {
      4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
      2; 3;0,1,2;, 3;0,2,3;;
      MeshMaterialList {
        2; 2; 0, 1;;
        Material Red { 1.0;0.0;0.0;1.0;; 8.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; }
        Material Blue { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "textures\\stone#Wall.bmp"; } }
      }
      MeshMaterialName { 1; "first"; }
    }
  }
  Frame Floor {
    Mesh Tiles {
      4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
      4; 3;0,1,2;, 3;0,2,3;, 3;0,1,3;, 3;1,2,3;;
      MeshMaterialList {
        4; 4; 0, 1, 2, 3;;
        Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "stone#Wall.bmp"; } }
        Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "#Only.bmp"; } }
        Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "@glow.bmp"; } }
      }
    }
  }
}
)";

class ObjectLoadTest : public XObjectTest {
 protected:
  void SetUp() override {
    XObjectTest::SetUp();
    const std::string image = d3dapp_test::bmp32(2, 2, d3dapp_test::solid(2, 2, 0xFF808080u));
    write_file("stone.bmp", image);
    write_file("@glow.bmp", image);
  }
};

TEST_F(ObjectLoadTest, MaterialsTakeNamesFromRecordsTexturesAndTheProgramsTemplate) {
  D3DObject* object = load(kCubeAndTiles);
  ASSERT_NE(object, nullptr);
  EXPECT_STREQ(object->name.get(), "model.x");
  EXPECT_EQ(D3DObject::Find("MODEL.X"), object);
  EXPECT_EQ(D3DObject::Find("other.x"), nullptr);

  D3DMesh* cube = mesh_of(FindFrame(object->frame_root, "box", false));
  ASSERT_NE(cube, nullptr);
  ASSERT_EQ(cube->NumMaterials, 2u);
  // The file's names, then MeshMaterialName over the first only.
  EXPECT_EQ(cube->material_names, (std::vector<std::string>{"first", "Blue"}));
  // Ambient follows diffuse; the copy keeps no texture file name.
  EXPECT_FLOAT_EQ(cube->pMaterials[0].MatD3D.Ambient.r, 1.0f);
  EXPECT_FLOAT_EQ(cube->pMaterials[0].MatD3D.Ambient.b, 0.0f);
  EXPECT_EQ(cube->pMaterials[1].pTextureFilename, nullptr);
  // The texture is looked up beside the .x file, folders of the name dropped.
  EXPECT_EQ(cube->textures[0], nullptr);
  ASSERT_NE(cube->textures[1], nullptr);
  EXPECT_STREQ(cube->textures[1]->name.get(), "stone.bmp");

  D3DMesh* tiles = mesh_of(FindFrame(object->frame_root, "FLOOR", false));
  ASSERT_NE(tiles, nullptr);
  ASSERT_EQ(tiles->NumMaterials, 4u);
  struct expected_t {
    const char* name;
    const char* texture;  // null: none
    int32_t group;
  } const expected[] = {
      {"Wall", "stone.bmp", 0}, {"Only", nullptr, 0}, {"", "@glow.bmp", 1}, {"", nullptr, 0}};
  for (DWORD i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tiles->material_names[i], expected[i].name);
    EXPECT_EQ(tiles->draw_groups[i], expected[i].group);
    if (expected[i].texture) {
      ASSERT_NE(tiles->textures[i], nullptr);
      EXPECT_STREQ(tiles->textures[i]->name.get(), expected[i].texture);
    } else {
      EXPECT_EQ(tiles->textures[i], nullptr);
    }
  }
  // The shared texture cache holds one record per file.
  EXPECT_EQ(tiles->textures[0], cube->textures[1]);
}

TEST_F(ObjectLoadTest, DrawGroupsChooseTheMaterialsDrawn) {
  D3DObject* object = load(kCubeAndTiles);
  ASSERT_NE(object, nullptr);
  D3DMesh* tiles = mesh_of(FindFrame(object->frame_root, "Floor", false));
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(draws([&] { EXPECT_EQ(tiles->Draw(-1), D3D_OK); }), 4);
  EXPECT_EQ(draws([&] { EXPECT_EQ(tiles->Draw(0), D3D_OK); }), 3);
  EXPECT_EQ(draws([&] { EXPECT_EQ(tiles->Draw(1), D3D_OK); }), 1);
  // Materials 1 and 3 have no texture: stage 0 is emptied before them.
  platform::d3d9::clear_recorded_calls(device_);
  tiles->Draw(0);
  std::vector<DWORD> textured;
  for (const auto& call : platform::d3d9::recorded_calls(device_))
    if (call.call == platform::d3d9::call_t::set_texture) textured.push_back(call.b);
  EXPECT_EQ(textured, (std::vector<DWORD>{1, 0, 0}));
  // The object draws every container of both frames.
  EXPECT_EQ(draws([&] { EXPECT_EQ(object->Render(), D3D_OK); }), 6);
}

// Root frames A and F; A's children B and C, with D under B and E under C.
// Each frame's mesh has as many faces as its letter's place in the alphabet,
// so a draw's primitive count says whose it is.
TEST_F(ObjectLoadTest, FramesDrawSiblingsBeforeChildren) {
  auto frame = [](char letter, const std::string& children = "") {
    const int faces = letter - 'A' + 1;
    std::string mesh = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; " + std::to_string(faces) + ";";
    std::string materials = " MeshMaterialList { 1; " + std::to_string(faces) + ";";
    for (int i = 0; i < faces; ++i) {
      mesh += std::string(i ? "," : "") + " 3;0,1,2;";
      materials += std::string(i ? "," : "") + " 0";
    }
    mesh += ";" + materials + ";; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }";
    return std::string("Frame ") + letter + " {\n " + mesh + "\n" + children + "}\n";
  };
  const std::string body = frame('A', frame('B', frame('D')) + frame('C', frame('E'))) + frame('F');
  D3DObject* object = load(body);
  ASSERT_NE(object, nullptr);
  D3DXFRAME* a = object->frame_root;
  ASSERT_STREQ(a->Name, "A");
  ASSERT_STREQ(a->pFrameSibling->Name, "F");
  ASSERT_STREQ(a->pFrameFirstChild->Name, "B");
  ASSERT_STREQ(a->pFrameFirstChild->pFrameSibling->Name, "C");

  platform::d3d9::clear_recorded_calls(device_);
  ASSERT_EQ(object->Render(), D3D_OK);
  std::string drawn;
  for (const auto& call : platform::d3d9::recorded_calls(device_))
    if (call.call == platform::d3d9::call_t::draw_indexed_primitive)
      drawn += static_cast<char>('A' + call.c - 1);
  // A, its sibling subtree (F), then its child subtree: B, its sibling
  // subtree (C, then C's child E), then B's child D.
  EXPECT_EQ(drawn, "AFBCED");

  std::string visited;
  object->EnumFrames(
      object->frame_root,
      [](D3DObject*, D3DXFRAME* f, D3DXMESHCONTAINER*, void* out) {
        *static_cast<std::string*>(out) += f->Name;
        return true;
      },
      &visited);
  EXPECT_EQ(visited, drawn);
}

TEST_F(ObjectLoadTest, TransformRecordIsTheBaseOfTheWorldAndFrameMatrices) {
  D3DObject* object = load(kCubeAndTiles);
  ASSERT_NE(object, nullptr);
  // Scale 2, 90 degrees about y, then (1, 2, 3): x goes to -z.
  D3DXVECTOR3 p;
  const D3DXVECTOR3 x(1, 0, 0);
  D3DXVec3TransformCoord(&p, &x, &object->base_matrix);
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 2.0f, 1e-5f);
  EXPECT_NEAR(p.z, 1.0f, 1e-5f);

  object->position = D3DXVECTOR3(10, 0, 0);
  object->flags |= kObjectWorldDirty;
  ASSERT_EQ(object->Update(0.0), 0);
  EXPECT_EQ(object->flags & (kObjectWorldDirty | kObjectFramesDirty), 0u);
  auto* box = static_cast<D3DObjectFrame*>(FindFrame(object->frame_root, "Box", false));
  D3DXVec3TransformCoord(&p, &x, &box->combined);
  EXPECT_NEAR(p.x, 11.0f, 1e-5f);
  EXPECT_NEAR(p.z, 1.0f, 1e-5f);
}

TEST(FindFrameTest, NamesMatchIgnoringCaseAndByTheirEnd) {
  // root { a { leaf } , "" , bodyArm }
  D3DObjectFrame root{}, a{}, leaf{}, unnamed{}, arm{};
  char root_name[] = "Root", a_name[] = "Spine", leaf_name[] = "LeftHand", arm_name[] = "bodyArm";
  root.Name = root_name;
  a.Name = a_name;
  leaf.Name = leaf_name;
  arm.Name = arm_name;
  root.pFrameFirstChild = &a;
  a.pFrameFirstChild = &leaf;
  a.pFrameSibling = &unnamed;
  unnamed.pFrameSibling = &arm;
  struct case_t {
    const char* name;
    bool match_end;
    D3DXFRAME* expected;
  } const cases[] = {
      {"lefthand", false, &leaf}, {"HAND", false, nullptr},    {"HAND", true, &leaf},
      {"arm", true, &arm},        {"XbodyArm", true, nullptr}, {"", false, &unnamed},
      {"spine", true, &a},        {"missing", true, nullptr},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(FindFrame(&root, c.name, c.match_end), c.expected) << c.name << " " << c.match_end;
}

TEST_F(ObjectLoadTest, RefusedFilesLeaveNothingAndNameTheFile) {
  // The fixture writes the templates before the body.
  const int templates_lines =
      static_cast<int>(std::count(std::begin(kTemplates), std::end(kTemplates), '\n'));
  struct case_t {
    const char* what;
    std::string body;
    int line;            // of the body (1 is its first), where the reader stops; 0: no line
    bool parse_error;    // the material-name read stops there too
    const char* reason;  // what the reader's message ends with
  } const cases[] = {
      {"vertex index out of range", "Frame f {\n Mesh m { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,9;; }\n}\n", 2,
       false, "vertex index out of range"},
      {"bad token", "Frame f {\n Mesh m { 3; 0;0;0;, 1;0;0;, 0;1;0;;\n  1; 3;0,1,\n  2 ! ;; }\n}\n", 4, true,
       "unexpected character"},
      {"unknown template", "Frame f {\n  Mesh2 { 1; }\n}\n", 2, true, "unknown template \"Mesh2\""},
      {"missing bone",
       "Frame f {\n Mesh m { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n XSkinMeshHeader { 1; 1; 1; }\n"
       " SkinWeights { \"nowhere\"; 1; 0; 1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n}\n}\n",
       0, false, "D3DObject::LoadObject: E_FAIL"},
  };
  const std::string path = (home_.path() / "broken.x").string();
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    HRESULT hr = S_OK;
    EXPECT_EQ(load(c.body, "broken.x", &hr), nullptr);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(D3DObjectList().empty());
    EXPECT_TRUE(D3DMeshList().empty());
    EXPECT_EQ(log_.count(path + "\""), 2u);  // D3DObject::LoadObject and D3DObject::Load
    EXPECT_EQ(log_.count("(memory)"), 0u);
    if (c.line == 0) {
      EXPECT_EQ(log_.count(c.reason), 1u);
      continue;
    }
    // Path, line and reason in one message.
    const std::string where =
        ": " + path + ": line " + std::to_string(templates_lines + c.line) + ": " + c.reason;
    EXPECT_EQ(log_.count("D3DXLoadMeshHierarchyFromX" + where), 1u) << where;
    EXPECT_EQ(log_.count("ID3DXFile::CreateEnumObject" + where), c.parse_error ? 1u : 0u) << where;
  }
  log_.clear();
  D3DObject* object = nullptr;
  EXPECT_EQ(D3DObject::Load(&object, (home_.path() / "absent.x").string().c_str()), E_FAIL);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(log_.count("D3DObject::LoadObject: E_FAIL"), 1u);
}

TEST_F(ObjectLoadTest, AnimationNamesAreLowerCaseAndTheFirstOfADuplicateWins) {
  const std::string body =
      std::string(kStripBody) +
      "AnimationSet walk { Animation { { Bone1 } AnimationKey { 2; 1; 0;3;0,0,0;;; } } }\n"
      "AnimationSet Jump { Animation { { Bone1 } AnimationKey { 2; 1; 0;3;0,5,0;;; } } }\n";
  D3DObject* object = load(body);
  ASSERT_NE(object, nullptr);
  ASSERT_NE(object->controller, nullptr);
  EXPECT_EQ(object->controller->GetNumAnimationSets(), 4u);
  EXPECT_EQ(object->animation_count, 3u);
  EXPECT_EQ(object->animation_names.at("walk"), 0);
  EXPECT_EQ(object->animation_names.at("raise"), 1);
  // The second "walk" takes no entry; the next set counts only the names.
  EXPECT_EQ(object->animation_names.at("jump"), 2);
  EXPECT_DOUBLE_EQ(object->GetAnimationPeriod("RAISE"), 0.5);
  EXPECT_DOUBLE_EQ(object->GetAnimationPeriod("nothing"), object->current_period);
}

}  // namespace
}  // namespace xobject_test
