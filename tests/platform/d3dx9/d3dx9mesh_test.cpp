// Vertex layouts from FVF codes and back, and meshes made by hand: adjacency
// across shared edges (also between split vertices at one position) and
// computed normals.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3dx9/backend/mesh_layout.h"
#include "xfile_fixture.h"

namespace d3dx9mesh_test {

// Adjacency by its definition: each edge (a, b) meets the lowest-numbered
// face holding (b, a), unless that is the face itself or the edge is a point.
std::vector<DWORD> adjacency_by_search(const std::vector<uint32_t>& indices,
                                       const std::vector<uint32_t>& reps) {
  auto rep = [&](uint32_t v) { return v < reps.size() ? reps[v] : v; };
  const size_t faces = indices.size() / 3;
  std::vector<DWORD> out(indices.size(), 0xFFFFFFFFu);
  for (size_t f = 0; f < faces; ++f)
    for (int k = 0; k < 3; ++k) {
      const uint32_t a = rep(indices[f * 3 + k]), b = rep(indices[f * 3 + (k + 1) % 3]);
      for (size_t g = 0; g < faces && out[f * 3 + k] == 0xFFFFFFFFu; ++g)
        for (int j = 0; j < 3; ++j)
          if (rep(indices[g * 3 + j]) == b && rep(indices[g * 3 + (j + 1) % 3]) == a) {
            out[f * 3 + k] = g == f || a == b ? 0xFFFFFFFEu : static_cast<DWORD>(g);
            break;
          }
      if (out[f * 3 + k] == 0xFFFFFFFEu) out[f * 3 + k] = 0xFFFFFFFFu;
    }
  return out;
}

TEST(MeshLayout, AdjacencyMeetsTheFirstFaceHoldingTheEdgeReversed) {
  struct case_t {
    const char* name;
    std::vector<uint32_t> indices, reps;
  };
  std::vector<uint32_t> fan, doubled;
  for (uint32_t i = 0; i < 100; ++i) fan.insert(fan.end(), {0, 1 + i, 1 + (i + 1) % 100});  // one hub of 100
  for (uint32_t i = 0; i < 40; ++i)
    doubled.insert(doubled.end(), {0, 1, 2, 2, 1, 0});  // the same pair again and again
  std::vector<uint32_t> identity(101);
  for (uint32_t i = 0; i < identity.size(); ++i) identity[i] = i;
  const case_t cases[] = {
      {"quad", {0, 1, 2, 2, 1, 3}, {0, 1, 2, 3}},
      {"split vertices merged by their points", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 2, 1, 5}},
      {"fan around one hub", fan, identity},
      {"reversed fan", std::vector<uint32_t>(fan.rbegin(), fan.rend()), identity},
      {"doubled faces", doubled, {0, 1, 2}},
      {"degenerate and out-of-range points", {0, 0, 1, 1, 0, 7, 7, 0, 1}, {0, 1}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<DWORD> adjacency(c.indices.size());
    platform::d3dx9::AdjacencyFromIndices(c.indices, c.reps, adjacency.data());
    EXPECT_EQ(adjacency, adjacency_by_search(c.indices, c.reps));
  }
}

TEST(MeshLayout, CornersSharingAVertexAndANormalMeetTheirFirst) {
  // Vertex 0 has 80 corners over five normals (sorted), vertex 1 a few (scanned).
  std::vector<uint32_t> vertex, normal;
  for (uint32_t i = 0; i < 80; ++i) {
    vertex.push_back(0);
    normal.push_back((i * 7) % 5);
    if (i % 10 == 0) {
      vertex.push_back(1);
      normal.push_back(i % 3);
    }
  }
  const std::vector<uint32_t> first = platform::d3dx9::FirstOfSamePair(vertex, normal, 2);
  ASSERT_EQ(first.size(), vertex.size());
  for (size_t i = 0; i < vertex.size(); ++i) {
    size_t expected = 0;
    while (vertex[expected] != vertex[i] || normal[expected] != normal[i]) ++expected;
    EXPECT_EQ(first[i], expected) << i;
  }
}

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
