// Tangent frames from texture gradients, rays against one material's faces,
// and growing a vertex declaration.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "xfile_fixture.h"

namespace mesh_surface_test {

// A unit quad in the x-y plane facing −z: u grows with x, v grows with −y.
// Faces 0 and 1 have attribute 0, face 2 (a second quad half at z = 5) has
// attribute 1.
struct vertex_t {
  // Fourteen floats with no padding, 56 bytes, in the order of the declaration in make(): position
  // at 0, normal at 12, coordinates at 24, tangent at 32, binormal at 44. Vertex data is copied to
  // and from the mesh as whole structs, so a change here needs the same change in those offsets.
  float x, y, z, nx, ny, nz, u, v;
  float tx, ty, tz, bx, by, bz;
};

class MeshSurface : public xfile_test::xfile_fixture_t {
 protected:
  // Writes vertices, indices and attributes straight into the mesh's locked buffers. Tangents and
  // binormals start as zero, so other values found later come from the function under test. The
  // caller owns the returned mesh and must release it.
  ID3DXMesh* make() {
    const D3DVERTEXELEMENT9 declaration[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
        {0, 44, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
        D3DDECL_END()};
    ID3DXMesh* mesh = nullptr;
    // Three faces and seven vertices. Without the 32-bit option the mesh keeps 16-bit indices,
    // which the uint16_t array below relies on.
    EXPECT_EQ(D3DXCreateMesh(3, 7, D3DXMESH_MANAGED, declaration, device_, &mesh), D3D_OK);
    const vertex_t v[7] = {
        {0, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 1, 0, 0, 0, 0, 0, 0},
        {0, 1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, -1, 1, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 5, 0, 0, -1, 0, 1, 0, 0, 0, 0, 0, 0}, {1, 0, 5, 0, 0, -1, 1, 1, 0, 0, 0, 0, 0, 0},
        {0, 1, 5, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0}};
    // Each triple runs clockwise seen from −z. Faces 0 and 1 meet on the line x + y = 1, face 0 on
    // the side of the origin.
    const uint16_t indices[9] = {0, 2, 1, 2, 3, 1, 4, 6, 5};
    const DWORD attributes[3] = {0, 0, 1};
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    std::memcpy(data, v, sizeof v);
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    std::memcpy(data, indices, sizeof indices);
    mesh->UnlockIndexBuffer();
    DWORD* a = nullptr;
    mesh->LockAttributeBuffer(0, &a);
    std::memcpy(a, attributes, sizeof attributes);
    mesh->UnlockAttributeBuffer();
    return mesh;
  }
  // Reads by sizeof(vertex_t), so the mesh must have exactly that stride, as those from make() do.
  std::vector<vertex_t> vertices(ID3DXMesh* mesh) {
    std::vector<vertex_t> out(mesh->GetNumVertices());
    void* data = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
    std::memcpy(out.data(), data, out.size() * sizeof(vertex_t));
    mesh->UnlockVertexBuffer();
    return out;
  }
};

TEST_F(MeshSurface, TangentsFollowTheTextureGradientsOrthogonalToTheNormal) {
  ID3DXMesh* mesh = make();
  // On face 0 the edge (1, 0, 0) changes the coordinates by (1, 0) and the edge (0, 1, 0) by (0,
  // −1). So u rises along +x and v along −y, which gives the expected tangent and binormal.
  ASSERT_EQ(D3DXComputeTangent(mesh, 0, 0, 0, TRUE, nullptr), D3D_OK);
  for (const vertex_t& v : vertices(mesh)) {
    EXPECT_NEAR(v.tx, 1.0f, 1e-5f);  // u grows along +x
    EXPECT_NEAR(v.ty, 0.0f, 1e-5f);
    EXPECT_NEAR(v.by, -1.0f, 1e-5f);  // v grows along −y
    EXPECT_NEAR(v.bx, 0.0f, 1e-5f);
  }
  mesh->Release();
}

TEST_F(MeshSurface, TangentsNeedPositionsNormalsCoordinatesAndATarget) {
  ID3DXMesh* plain = nullptr;
  ASSERT_EQ(
      D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, device_, &plain),
      D3D_OK);
  // This mesh has positions, normals and coordinates but no tangent or binormal element, so there
  // is nowhere to store a result.
  EXPECT_EQ(D3DXComputeTangent(plain, 0, 0, 0, TRUE, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeTangent(nullptr, 0, 0, 0, TRUE, nullptr), D3DERR_INVALIDCALL);
  plain->Release();
}

TEST_F(MeshSurface, RaysMeetOnlyTheFacesOfTheAskedMaterial) {
  ID3DXMesh* mesh = make();
  // Face numbers count through the whole mesh, so the far triangle is 2 although it is alone in
  // its subset. Distance is in lengths of the direction vector: from z = −2 to z = 0 is 2 along
  // (0, 0, 1) but 1 along (0, 0, 2). The point (0.75, 0.75) lies beyond x + y = 1, hence face 1.
  const struct {
    const char* name;
    DWORD attribute;
    D3DXVECTOR3 origin, direction;
    BOOL hit;
    DWORD face;
    float distance;
  } cases[] = {
      {"front quad from before", 0, {0.25f, 0.25f, -2}, {0, 0, 1}, TRUE, 0, 2},
      {"upper half", 0, {0.75f, 0.75f, -2}, {0, 0, 2}, TRUE, 1, 1},
      {"behind the ray", 0, {0.25f, 0.25f, 1}, {0, 0, 1}, FALSE, 0, 0},
      {"second material only", 1, {0.25f, 0.25f, -2}, {0, 0, 1}, TRUE, 2, 7},
      {"beside", 0, {3, 3, -2}, {0, 0, 1}, FALSE, 0, 0},
      {"a material without faces", 7, {0.25f, 0.25f, -2}, {0, 0, 1}, FALSE, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Start values that no case expects, so an output the call leaves unwritten fails the
    // comparison.
    BOOL hit = 2;
    DWORD face = 99, count = 99;
    float u = 0, v = 0, distance = 0;
    ASSERT_EQ(D3DXIntersectSubset(mesh, c.attribute, &c.origin, &c.direction, &hit, &face, &u, &v, &distance,
                                  nullptr, &count),
              D3D_OK);
    EXPECT_EQ(hit, c.hit);
    EXPECT_EQ(count, c.hit ? 1u : 0u);
    if (!c.hit) continue;
    EXPECT_EQ(face, c.face);
    EXPECT_FLOAT_EQ(distance, c.distance);
  }
  // Every hit on a ray through both quads of one material: only the nearer
  // material-0 faces count, the far quad has material 1.
  ID3DXBuffer* all = nullptr;
  BOOL hit = FALSE;
  DWORD count = 0;
  const D3DXVECTOR3 origin(0.25f, 0.25f, -2), direction(0, 0, 1);
  // The outputs for the nearest hit may be null; here the hit is read from the buffer of
  // D3DXINTERSECTINFO records instead.
  ASSERT_EQ(D3DXIntersectSubset(mesh, 1, &origin, &direction, &hit, nullptr, nullptr, nullptr, nullptr, &all,
                                &count),
            D3D_OK);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(count, 1u);
  D3DXINTERSECTINFO info;
  std::memcpy(&info, all->GetBufferPointer(), sizeof info);
  EXPECT_EQ(info.FaceIndex, 2u);
  all->Release();
  mesh->Release();
}

TEST(DeclarationHelper, AppendsMissingElementsAtTheEndOfTheVertex) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      D3DDECL_END()};
  // New elements start where the vertex ends so far: 12 + 8 = 20 for the colour, 20 + 4 = 24 for
  // the second coordinates, and 24 + 8 = 32 bytes in all. The array has the maximum size because
  // the helper grows it in place.
  EXPECT_TRUE(AddDeclElement(declaration, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0));
  EXPECT_TRUE(AddDeclElement(declaration, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1));
  EXPECT_FALSE(AddDeclElement(declaration, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0));  // present
  ASSERT_EQ(D3DXGetDeclLength(declaration), 4u);
  EXPECT_EQ(declaration[2].Offset, 20);
  EXPECT_EQ(declaration[2].Usage, D3DDECLUSAGE_COLOR);
  EXPECT_EQ(declaration[3].Offset, 24);
  EXPECT_EQ(declaration[3].UsageIndex, 1);
  EXPECT_EQ(D3DXGetDeclVertexSize(declaration, 0), 32u);

  // A full declaration takes nothing more.
  D3DVERTEXELEMENT9 full[MAX_FVF_DECL_SIZE];
  // Fills every slot but the last, which takes the end marker. COLOR is not among the elements, so
  // a refusal can only come from the lack of room.
  for (BYTE i = 0; static_cast<UINT>(i) + 1 < MAX_FVF_DECL_SIZE; ++i)
    full[i] = {0, static_cast<WORD>(i * 4), D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD,
               i};
  full[MAX_FVF_DECL_SIZE - 1] = D3DDECL_END();
  EXPECT_FALSE(AddDeclElement(full, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0));
}

}  // namespace
