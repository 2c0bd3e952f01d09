/*
 * Turns lists of flat quads into .x mesh text, loads them as field maps and sets up the global
 * state those maps draw with. write_field stores the mesh beside its extension text, and
 * load_field reads both back into a map that the fixture owns until TearDown. SetUp saves the
 * global settings before changing them; TearDown releases the maps and then puts the settings
 * back. Calls of the stage hook pass through a free function to the fixture, which records them
 * and chooses the answer.
 */
#include "field_fixture.h"

#include <algorithm>
#include <cstdio>

#include "field/field_shaders.h"
#include "framework/graphics/d3d_effect.h"

namespace field_test {

namespace field_fixture {

// Each component carries its own semicolon; the caller adds the separator between vectors. %g
// keeps six significant digits, so three components fit the buffer easily.
std::string vec(const D3DXVECTOR3& v) {
  char text[96];
  std::snprintf(text, sizeof text, "%g;%g;%g;", v.x, v.y, v.z);
  return text;
}

// The hook holds an object pointer and a plain function, so the fixture travels as the untyped
// object and is cast back here.
bool recorder_call(void* object, int32_t stage, bool skip, void*) {
  auto* fixture = static_cast<FieldFixture*>(object);
  return fixture->on_hook(stage, skip);
}

}  // namespace

// Expects at least one quad, because the last element of each list writes the list's closing
// semicolon.
std::string field_x(const std::vector<quad_t>& quads, const std::vector<std::string>& textures) {
  std::vector<std::string> names;
  std::vector<int> index;
  for (const quad_t& q : quads) {
    // Materials are numbered by first use: quads of Floor, Water, Floor give the names Floor,
    // Water and the indices 0, 1, 0.
    auto at = std::find(names.begin(), names.end(), q.material);
    if (at == names.end()) at = names.insert(names.end(), q.material);
    index.push_back(static_cast<int>(at - names.begin()));
  }
  const size_t n = quads.size();
  std::string out = "Frame Root {\n Mesh Field {\n  " + std::to_string(4 * n) + ";\n";
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k)
      out += "  " + field_fixture::vec(quads[i].corners[k]) + (i + 1 == n && k == 3 ? ";\n" : ",\n");
  out += "  " + std::to_string(2 * n) + ";\n";
  for (size_t i = 0; i < n; ++i) {
    // First vertex of this quad. Quad 1 owns vertices 4 to 7 and becomes triangles 4,5,6 and
    // 6,5,7, both clockwise from the front given the corner order.
    const size_t b = 4 * i;
    out += "  3;" + std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2) + ";,\n";
    out += "  3;" + std::to_string(b + 2) + "," + std::to_string(b + 1) + "," + std::to_string(b + 3) + ";" +
           (i + 1 == n ? ";\n" : ",\n");
  }
  // Normals have their own face list, so the triangle indices are repeated below. Four equal
  // normals per quad keep it flat shaded.
  out += "  MeshNormals {\n   " + std::to_string(4 * n) + ";\n";
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k)
      out += "   " + field_fixture::vec(quads[i].normal) + (i + 1 == n && k == 3 ? ";\n" : ",\n");
  out += "   " + std::to_string(2 * n) + ";\n";
  for (size_t i = 0; i < n; ++i) {
    const size_t b = 4 * i;
    out += "   3;" + std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2) + ";,\n";
    out += "   3;" + std::to_string(b + 2) + "," + std::to_string(b + 1) + "," + std::to_string(b + 3) + ";" +
           (i + 1 == n ? ";\n" : ",\n");
  }
  out += "  }\n  MeshTextureCoords {\n   " + std::to_string(4 * n) + ";\n";
  for (size_t i = 0; i < n; ++i)
    out += std::string("   0;0;,\n   1;0;,\n   0;1;,\n   1;1;") + (i + 1 == n ? ";\n" : ",\n");
  out += "  }\n  MeshMaterialList {\n   " + std::to_string(names.size()) + ";\n   " + std::to_string(2 * n) +
         ";\n";
  for (size_t i = 0; i < n; ++i) {
    // Written twice, since the list holds one index per triangle and a quad has two.
    out += "   " + std::to_string(index[i]) + ",\n   " + std::to_string(index[i]);
    out += i + 1 == n ? ";;\n" : ",\n";
  }
  for (size_t m = 0; m < names.size(); ++m) {
    // The first quad of a material decides its colour; a different colour on a later quad of the
    // same name has no effect.
    const quad_t& q =
        *std::find_if(quads.begin(), quads.end(), [&](const quad_t& x) { return x.material == names[m]; });
    char colour[96];
    std::snprintf(colour, sizeof colour, "%g;%g;%g;%g;;", q.rgba[0], q.rgba[1], q.rgba[2], q.rgba[3]);
    out += "   Material " + names[m] + " { " + colour + " 0; 0;0;0;; 0;0;0;;";
    // Textures pair with materials in order of first use, not with quads; a short list or an empty
    // name leaves the material untextured.
    if (m < textures.size() && !textures[m].empty()) out += " TextureFilename { \"" + textures[m] + "\"; }";
    out += " }\n";
  }
  out += "  }\n }\n}\n";
  return out;
}

void FieldFixture::SetUp() {
  open_device();
  InstallFolderTables();
  // Saved before the lines below overwrite them.
  saved_settings = AppSettings;
  saved_shader = ShaderEnable;
  AppSettings.ShadowEnable = AppSettings.GlareEnable = AppSettings.BumpEnable = 1;
  AppSettings.ReflectLevel = 1;
  set_stencil(true);
  camera(D3DXVECTOR3(0, 12, -24), D3DXVECTOR3(0, 0, 0));
  directional_light(D3DXVECTOR3(0.3f, -1.0f, 0.4f));
  D3D_SetViewport(D3DVIEWPORT9{0, 0, g_D3DApp->presentation.BackBufferWidth,
                               g_D3DApp->presentation.BackBufferHeight, 0.0f, 1.0f});
}

void FieldFixture::TearDown() {
  // Cleared first, as the hook may hold a pointer to this fixture.
  plovik::core::layer3d::field_stage_hook() = {};
  for (CFieldMap* map : maps) map->Release();
  maps.clear();
  EXPECT_TRUE(FieldShared().maps.empty());
  EXPECT_EQ(CurrentD3DEffect(), nullptr);
  AppSettings = saved_settings;
  ShaderEnable = saved_shader;
  EXPECT_TRUE(ModelList().empty());
  app_fixture_t::TearDown();
}

// Changes only the recorded format, not the device's actual depth buffer. D24S8 has stencil bits
// and D16 has none.
void FieldFixture::set_stencil(bool on) {
  g_D3DApp->presentation.AutoDepthStencilFormat = on ? D3DFMT_D24S8 : D3DFMT_D16;
}

std::string FieldFixture::write_field(const std::string& name, const std::vector<quad_t>& quads,
                                      const std::string& extend, const std::vector<std::string>& textures) {
  write_file(name + ".txt", extend);
  return write_file(name + ".x", std::string(xobject_test::kTemplates) + field_x(quads, textures));
}

CFieldMap* FieldFixture::load_field(const std::string& path) {
  auto* map = new CFieldMap;
  // Recorded before loading, so a map whose load fails is still released in TearDown.
  maps.push_back(map);
  const std::unique_ptr<CXFileExtend> extend = LoadXFileExtend(path.c_str());
  EXPECT_NE(map->Load(path.c_str(), extend.get(), nullptr, nullptr, false), nullptr) << path;
  return map;
}

void FieldFixture::camera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target) {
  D3D_SetLookAt(eye, target, D3DXVECTOR3(0, 1, 0));
  D3D_SetPerspective(0.7853982f, 1280.0f / 720.0f, 1.0f, 1000.0f);
  D3D_UpdateViewMatrices();
  // The device gets the same matrices that the application object holds, so fixed-function drawing
  // agrees with code reading them there.
  device_->SetTransform(D3DTS_VIEW, &g_D3DApp->view);
  device_->SetTransform(D3DTS_PROJECTION, &g_D3DApp->projection);
}

void FieldFixture::directional_light(const D3DXVECTOR3& direction) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {direction.x, direction.y, direction.z};
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
}

void FieldFixture::record_hooks() {
  // Stores a bare pointer to this fixture, valid until TearDown clears the hook.
  plovik::core::layer3d::field_stage_hook() = {this, &field_fixture::recorder_call};
}

bool FieldFixture::on_hook(int32_t stage, bool skip) {
  // The pass flags are copied at the moment of the call, as they can change between stages.
  hooks.push_back({stage, skip, FieldShared().pass_flags});
  return answer ? answer(stage, FieldShared().pass_flags) : true;
}

D3DMesh* FieldFixture::mesh(CFieldMap* map) {
  // Needs a loaded map; nothing here checks for null on the way to the root frame's first mesh.
  return static_cast<D3DMesh*>(map->model->d3d_object->frame_root->pMeshContainer);
}

ModelDrawEntry* FieldFixture::entry(CFieldMap* map, int material) {
  auto* data = static_cast<ModelContainerData*>(mesh(map)->model_block.get());
  // The index follows the first-use order of field_x. at() throws for an index out of range,
  // including a negative one, which becomes huge when converted.
  return &data->entries.at(static_cast<size_t>(material));
}

}  // namespace field_test
