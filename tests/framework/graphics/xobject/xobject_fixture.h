// X-file objects in tests: the application with a recording device, .x texts
// written into the temporary home, and helpers that read mesh vertices and
// count the draws a call makes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../app_fixture.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/xobject/d3d_object.h"

namespace xobject_test {

// The program's templates as a file declares them.
inline const char kTemplates[] = R"(xof 0303txt 0032
template MeshMaterialName {
 <DC475F64-B932-4f21-95D2-9254B8D0157D>
 DWORD nMaterials;
 array STRING names[nMaterials];
}
template ObjectTransform {
 <DC2BED6E-02A4-41C5-98E9-A38269DE0459>
 array FLOAT values[9];
}
template EventKey {
 <5A1E03C1-7F3B-4B57-9C6E-2F01A3B4C5D6>
 DWORD time;
 DWORD kind;
 DWORD value;
}
template AnimationEvents {
 <46787183-A277-4CCB-B4FB-FA4ECA5676F6>
 STRING set;
 DWORD stopAtEnd;
 DWORD count;
 array EventKey events[count];
}
)";

// A two-bone strip along x (bone 0 holds x = 0, bone 1 holds x = 2, both
// share x = 1) with two animation sets moving bone 1: "Walk" from x 1 to 3
// over one second, "Raise" from y 0 to 4 over half a second.
inline const char kStripBody[] = R"(
AnimTicksPerSecond { 4800; }
Frame Root {
  Frame Bone0 {
    Frame Bone1 { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; } }
  }
  Mesh Strip {
    6; 0;0;0;, 1;0;0;, 2;0;0;, 0;1;0;, 1;1;0;, 2;1;0;;
    4; 3;0,1,4;, 3;0,4,3;, 3;1,2,5;, 3;1,5,4;;
    MeshMaterialList { 1; 4; 0,0,0,0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
    XSkinMeshHeader { 2; 4; 2; }
    SkinWeights { "Bone0"; 4; 0,3,1,4; 1,1,0.5,0.5;
      1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
    SkinWeights { "Bone1"; 4; 2,5,1,4; 1,1,0.5,0.5;
      1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1;; }
  }
}
AnimationSet Walk {
  Animation { { Bone1 }
    AnimationKey { 2; 2; 0;3;1,0,0;;, 4800;3;3,0,0;;; }
  }
}
AnimationSet Raise {
  Animation { { Bone1 }
    AnimationKey { 2; 2; 0;3;1,0,0;;, 2400;3;1,4,0;;; }
  }
}
)";

class XObjectTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override { open(1280, 720); }
  void TearDown() override {
    for (D3DObject* object : objects_)
      if (object) object->DropReference();
    objects_.clear();
    EXPECT_TRUE(D3DObjectList().empty());
    EXPECT_TRUE(D3DMeshList().empty());
    app_fixture_t::TearDown();
  }

  // Writes the templates and `body` as `file` and loads it; the object is
  // released at the end of the test.
  D3DObject* load(const std::string& body, const std::string& file = "model.x", HRESULT* result = nullptr) {
    const std::string path = write_file(file, std::string(kTemplates) + body);
    D3DObject* object = nullptr;
    const HRESULT hr = D3DObject::Load(&object, path.c_str());
    if (result) *result = hr;
    if (object) objects_.push_back(object);
    return object;
  }
  D3DObject* keep(D3DObject* object) {
    if (object) objects_.push_back(object);
    return object;
  }

  // Draw calls recorded while `action` runs.
  template <typename F>
  int draws(F action) {
    platform::d3d9::clear_recorded_calls(device_);
    action();
    int n = 0;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      if (call.call == platform::d3d9::call_t::draw_indexed_primitive) ++n;
    return n;
  }

  std::vector<D3DObject*> objects_;
};

inline D3DMesh* mesh_of(D3DXFRAME* frame) {
  return frame ? static_cast<D3DMesh*>(frame->pMeshContainer) : nullptr;
}

// The first container found walking the hierarchy.
inline D3DMesh* first_mesh(D3DObject* object) {
  D3DMesh* found = nullptr;
  object->EnumFrames(
      object->frame_root,
      [](D3DObject*, D3DXFRAME*, D3DXMESHCONTAINER* c, void* out) {
        *static_cast<D3DMesh**>(out) = static_cast<D3DMesh*>(c);
        return false;
      },
      &found);
  return found;
}

// The raw vertex bytes of a mesh.
inline std::vector<uint8_t> vertex_bytes(ID3DXMesh* mesh) {
  std::vector<uint8_t> out(size_t{mesh->GetNumBytesPerVertex()} * mesh->GetNumVertices());
  void* data = nullptr;
  EXPECT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  if (data) std::memcpy(out.data(), data, out.size());
  mesh->UnlockVertexBuffer();
  return out;
}

// Vertex v's position.
inline D3DXVECTOR3 position_of(ID3DXMesh* mesh, DWORD v) {
  const std::vector<uint8_t> bytes = vertex_bytes(mesh);
  D3DXVECTOR3 p;
  std::memcpy(&p, bytes.data() + size_t{mesh->GetNumBytesPerVertex()} * v, sizeof p);
  return p;
}

}  // namespace xobject_test
