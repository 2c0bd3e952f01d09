// Field maps in tests: a field of flat quads written as an .x text with its
// material extension file, the application on the recording backend (or
// offscreen GL) with a camera over the field, and a recorder of the pass
// hook's calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../framework/graphics/xobject/xobject_fixture.h"
#include "app/app_globals.h"
#include "core/layer3d/scene_services.h"
#include "core/view/field_environment.h"
#include "field/field_map.h"
#include "framework/graphics/graphics_settings.h"
#include "plib/resource_path.h"

namespace field_test {

// One quad: material, four corners (strip order), the normal, a colour.
struct quad_t {
  std::string material;
  D3DXVECTOR3 corners[4];
  D3DXVECTOR3 normal;
  float rgba[4] = {0.5f, 0.5f, 0.5f, 1.0f};
};

// A quad seen from its front: top left, top right, bottom left, bottom right
// (faces clockwise on the screen).
inline quad_t quad(const std::string& material, const D3DXVECTOR3& tl, const D3DXVECTOR3& tr,
                   const D3DXVECTOR3& bl, const D3DXVECTOR3& br, const D3DXVECTOR3& normal) {
  return quad_t{material, {tl, tr, bl, br}, normal};
}
// A horizontal quad at height y over x0..x1, z0..z1 facing up.
inline quad_t flat(const std::string& material, float x0, float x1, float z0, float z1, float y) {
  return quad_t{material, {{x0, y, z1}, {x1, y, z1}, {x0, y, z0}, {x1, y, z0}}, {0, 1, 0}};
}
// A wall facing −z at depth z over x0..x1 and y0..y1.
inline quad_t wall(const std::string& material, float x0, float x1, float y0, float y1, float z) {
  return quad_t{material, {{x0, y1, z}, {x1, y1, z}, {x0, y0, z}, {x1, y0, z}}, {0, 0, -1}};
}

// The .x text of the quads, one material per distinct name in order of
// first use, with texture coordinates over each quad.
std::string field_x(const std::vector<quad_t>& quads, const std::vector<std::string>& textures = {});

// Each call of the field stage hook: (stage, skip, field pass flags).
struct hook_call_t {
  int32_t stage;
  bool skip;
  uint32_t pass_flags;
};

class FieldFixture : public d3dapp_test::app_fixture_t {
 public:
  bool on_hook(int32_t stage, bool skip);

 protected:
  void SetUp() override;
  void TearDown() override;
  // The device the tests draw on; 1280 x 720 on the recording backend.
  virtual void open_device() { open(1280, 720); }
  // A device with (or without) a stencil buffer, as the field code sees it.
  void set_stencil(bool on);
  // Writes the field and its extension text; returns the .x path.
  std::string write_field(const std::string& name, const std::vector<quad_t>& quads,
                          const std::string& extend, const std::vector<std::string>& textures = {});
  // A field map loaded from such a file (the map is released at the end).
  CFieldMap* load_field(const std::string& path);
  // The camera: eye, target, and a directional light 0 along `light`.
  void camera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target);
  void directional_light(const D3DXVECTOR3& direction);
  // Installs the recorder as the field stage hook; it answers `answer(stage,
  // pass flags)` when given, else true.
  void record_hooks();
  // The draw entry of a material by its index in the field's first mesh.
  ModelDrawEntry* entry(CFieldMap* map, int material);
  D3DMesh* mesh(CFieldMap* map);

  std::vector<hook_call_t> hooks;
  bool (*answer)(int32_t stage, uint32_t pass_flags) = nullptr;
  std::vector<CFieldMap*> maps;
  SFieldEnvironment env;
  app_settings_t saved_settings;
  int32_t saved_shader = 1;
};

}  // namespace field_test
