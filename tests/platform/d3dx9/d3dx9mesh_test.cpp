// Vertex layouts from FVF codes and back, and meshes made by hand: adjacency
// across shared edges (also between split vertices at one position) and
// computed normals.
#include <gtest/gtest.h>

#include <cstring>

#include "xfile_fixture.h"

namespace {

TEST(MeshLayout, FvfCodesRoundTripThroughDeclarations) {
  struct case_t {
    DWORD fvf;
    UINT stride;
  } const cases[] = {
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32},
      {D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL, 32},  // one weight, four indices
      {D3DFVF_XYZB4 | D3DFVF_DIFFUSE, 32},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, 40},
      {D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), 24},
  };
  for (const case_t& c : cases) {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    ASSERT_EQ(D3DXDeclaratorFromFVF(c.fvf, declaration), D3D_OK) << std::hex << c.fvf;
    EXPECT_EQ(D3DXGetDeclVertexSize(declaration, 0), c.stride) << std::hex << c.fvf;
    EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.stride) << std::hex << c.fvf;
    DWORD back = 0;
    ASSERT_EQ(D3DXFVFFromDeclarator(declaration, &back), D3D_OK) << std::hex << c.fvf;
    EXPECT_EQ(back, c.fvf);
  }
  // Texture coordinates before the normal have no FVF form.
  const D3DVERTEXELEMENT9 odd[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                   {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                   {0, 20, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                   D3DDECL_END()};
  DWORD fvf = 0;
  EXPECT_NE(D3DXFVFFromDeclarator(odd, &fvf), D3D_OK);
}

class HandMesh : public xfile_test::xfile_fixture_t {
 protected:
  // Two triangles of a unit quad; the second uses its own copies of the
  // shared corners (split vertices at the same positions).
  ID3DXMesh* quad() {
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateMeshFVF(2, 6, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL, device_, &mesh), D3D_OK);
    const float v[6][6] = {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0},
                           {1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
    const uint16_t indices[6] = {0, 2, 1, 3, 5, 4};
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    std::memcpy(data, v, sizeof v);
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    std::memcpy(data, indices, sizeof indices);
    mesh->UnlockIndexBuffer();
    return mesh;
  }
};

TEST_F(HandMesh, AdjacencyJoinsSplitVerticesAtOnePosition) {
  ID3DXMesh* mesh = quad();
  DWORD adjacency[6];
  ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency), D3D_OK);
  // Face 0 edge 2->1 is face 1 edge 3->5 (the same positions reversed).
  const DWORD none = 0xFFFFFFFFu;
  const DWORD expected[6] = {none, 1, none, 0, none, none};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(adjacency[i], expected[i]) << i;
  mesh->Release();
}

TEST_F(HandMesh, ComputedNormalsFaceTheWindingSide) {
  ID3DXMesh* mesh = quad();
  ASSERT_EQ(D3DXComputeNormals(mesh, nullptr), D3D_OK);
  void* data = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  for (int v = 0; v < 6; ++v) {
    float n[3];
    std::memcpy(n, static_cast<uint8_t*>(data) + v * 24 + 12, 12);
    EXPECT_FLOAT_EQ(n[2], -1.0f) << v;  // (0,1,0)x(1,0,0) points to -z
  }
  mesh->UnlockVertexBuffer();
  mesh->Release();
}

}  // namespace
