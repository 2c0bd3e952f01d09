// Collision surfaces read from .x texts written here: the outline of a
// square and an L-shaped room, walkers held at their radius inside it,
// floors followed up a ramp, and the meshes that are refused.
#include "field/collision/collision.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../../framework/graphics/app_fixture.h"

namespace collision_test {

// A surface of square cells of side `size` (cell (i, j) covers x in
// [i, i + 1] and z in [j, j + 1] times the size), two triangles per cell,
// corners shared, heights from `height`.
struct grid_t {
  std::vector<std::pair<int, int>> cells;
  float size = 1.0f;
  std::function<float(float, float)> height = [](float, float) { return 0.0f; };
  bool materials = true;
};

std::string mesh_x(const grid_t& g) {
  std::map<std::pair<int, int>, int> numbers;
  std::vector<std::pair<int, int>> corners;
  auto corner = [&](int i, int j) {
    auto [it, added] = numbers.emplace(std::make_pair(i, j), static_cast<int>(corners.size()));
    if (added) corners.emplace_back(i, j);
    return it->second;
  };
  std::vector<std::array<int, 3>> faces;
  for (auto [i, j] : g.cells) {
    // Clockwise seen from above (z up the page), as the program's meshes are.
    const int a = corner(i, j), b = corner(i, j + 1), c = corner(i + 1, j + 1), d = corner(i + 1, j);
    faces.push_back({a, b, c});
    faces.push_back({a, c, d});
  }
  std::string x = "xof 0303txt 0032\nMesh way {\n" + std::to_string(corners.size()) + ";\n";
  for (size_t n = 0; n < corners.size(); ++n) {
    const float px = corners[n].first * g.size, pz = corners[n].second * g.size;
    x += std::to_string(px) + ";" + std::to_string(g.height(px, pz)) + ";" + std::to_string(pz) +
         (n + 1 < corners.size() ? ";,\n" : ";;\n");
  }
  x += std::to_string(faces.size()) + ";\n";
  for (size_t n = 0; n < faces.size(); ++n)
    x += "3;" + std::to_string(faces[n][0]) + "," + std::to_string(faces[n][1]) + "," +
         std::to_string(faces[n][2]) + (n + 1 < faces.size() ? ";,\n" : ";;\n");
  if (g.materials) {
    x += "MeshMaterialList { 1; " + std::to_string(faces.size()) + "; ";
    for (size_t n = 0; n < faces.size(); ++n) x += n + 1 < faces.size() ? "0," : "0;;";
    x += " Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n";
  }
  return x + "}\n";
}

// A 4 × 4 square; an L of 2-unit cells with its reflex corner at (2, 2); a
// 4 × 4 ramp rising by half of x.
grid_t square() { return {{{0, 0}}, 4.0f}; }
grid_t l_room() { return {{{0, 0}, {1, 0}, {0, 1}}, 2.0f}; }
grid_t ramp() {
  grid_t g{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 2.0f};
  g.height = [](float x, float) { return 0.5f * x; };
  return g;
}

class CollisionTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override { open(64, 64); }
  void TearDown() override {
    Collision_Release(nullptr);
    app_fixture_t::TearDown();
  }

  Collision* load(const grid_t& g, const std::string& name = "wayB.x") {
    Collision* c = nullptr;
    EXPECT_EQ(Collision_Load(&c, write_file(name, mesh_x(g)).c_str()), S_OK);
    return c;
  }

  // A walker of `radius` set down at (x, z), checked to be on the surface.
  CollisionWalker place(Collision* c, float x, float z, float radius, float y = 0.0f) {
    CollisionWalker w{{0, 0, 0}, radius, 4.0f, -1};
    EXPECT_GE(Collision_Place(c, &w, D3DXVECTOR3(x, y, z)), 0);
    return w;
  }

  static void expect_at(const CollisionWalker& w, float x, float y, float z) {
    EXPECT_NEAR(w.position.x, x, 1e-3f);
    EXPECT_NEAR(w.position.y, y, 1e-3f);
    EXPECT_NEAR(w.position.z, z, 1e-3f);
  }

  // Each border vertex's outline record: the next point's previous is it,
  // every record is complete, and the walk returns to the first point.
  static void expect_closed_outline(const Collision* c, size_t border_points) {
    size_t seen = 0;
    for (size_t v = 0; v < c->outline.size(); ++v) {
      const CollisionOutlinePoint& p = c->outline[v];
      if (!p.complete) continue;
      ++seen;
      ASSERT_LT(p.next, c->outline.size());
      EXPECT_EQ(c->outline[p.next].previous, v);
    }
    EXPECT_EQ(seen, border_points);
  }
};

TEST_F(CollisionTest, SquareHasAClosedConvexOutlineAndInwardEdgeNormals) {
  Collision* c = load(square());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Collision_Default(), c);
  EXPECT_EQ(c->references, 1);
  EXPECT_NE(c->name.find("wayB.x"), std::string::npos);
  ASSERT_EQ(c->FaceCount(), 2u);
  expect_closed_outline(c, 4);
  for (const CollisionOutlinePoint& p : c->outline) EXPECT_GT(p.corner, 0.0f);
  EXPECT_EQ(log_.count("warning:"), 0u);
  for (uint32_t f = 0; f < 2; ++f) {
    EXPECT_NEAR(c->face_records[f].normal.y, 1.0f, 1e-6f);
    for (uint32_t k = 0; k < 3; ++k) {
      const D3DXVECTOR3 inward = c->centroids[f] - c->Corner(f, k);
      EXPECT_GT(D3DXVec3Dot(&c->face_records[f].edge_normal[k], &inward), 0.0f) << f << " " << k;
    }
  }
  // The shared diagonal is the only inner edge.
  int inner = 0;
  for (uint32_t f = 0; f < 2; ++f)
    for (uint32_t k = 0; k < 3; ++k) inner += !c->IsBorder(f, k);
  EXPECT_EQ(inner, 2);
}

TEST_F(CollisionTest, LRoomOutlineMarksTheReflexCornerAndStraightPoints) {
  Collision* c = load(l_room());
  ASSERT_NE(c, nullptr);
  expect_closed_outline(c, 8);
  EXPECT_EQ(log_.count("warning:"), 0u);
  auto corner_at = [&](float x, float z) {
    for (size_t v = 0; v < c->positions.size(); ++v)
      if (c->positions[v] == D3DXVECTOR3(x, 0, z)) return c->outline[v].corner;
    ADD_FAILURE() << "no vertex at " << x << ", " << z;
    return NAN;
  };
  EXPECT_LT(corner_at(2, 2), 0.0f);  // reflex
  for (auto [x, z] : std::vector<std::pair<float, float>>{{0, 0}, {4, 0}, {4, 2}, {2, 4}, {0, 4}})
    EXPECT_GT(corner_at(x, z), 0.0f) << x << ", " << z;
  for (auto [x, z] : std::vector<std::pair<float, float>>{{2, 0}, {0, 2}}) EXPECT_EQ(corner_at(x, z), 0.0f);
}

TEST_F(CollisionTest, WalkerStopsAtItsRadiusAndSlidesAlongTheEdge) {
  Collision* c = load(square());
  CollisionWalker w = place(c, 2, 2, 0.5f);
  expect_at(w, 2, 0, 2);
  // Straight into the edge x = 4.
  EXPECT_GE(Collision_Move(c, &w, D3DXVECTOR3(3, 0, 0)), 0);
  expect_at(w, 3.5f, 0, 2);
  // Into it at a slant: held at x 3.5, slid by the end's projection.
  EXPECT_GE(Collision_Move(c, &w, D3DXVECTOR3(2, 0, 1)), 0);
  expect_at(w, 3.5f, 0, 3);
  // Into the corner: held at the radius from both edges.
  EXPECT_GE(Collision_Move(c, &w, D3DXVECTOR3(3, 0, 3)), 0);
  expect_at(w, 3.5f, 0, 3.5f);
  // Free moves inside are made whole.
  EXPECT_GE(Collision_Move(c, &w, D3DXVECTOR3(-2, 0, -2.5f)), 0);
  expect_at(w, 1.5f, 0, 1.0f);
}

TEST_F(CollisionTest, WalkerRoundsTheReflexCornerOfTheLRoom) {
  Collision* c = load(l_room());
  const float r = 0.3f;
  // Across the reflex corner (2, 2) from the lower right arm to the upper one.
  CollisionWalker w = place(c, 3, 1, r);
  ASSERT_GE(Collision_Move(c, &w, D3DXVECTOR3(-2, 0, 2)), 0);
  const D3DXVECTOR3 from_corner = w.position - D3DXVECTOR3(2, 0, 2);
  EXPECT_GE(D3DXVec3Length(&from_corner), r - 1e-3f);
  // Still in the room, at the radius from its walls.
  const bool in_lower = w.position.z <= 2 - r + 1e-3f && w.position.x <= 4 - r + 1e-3f;
  const bool in_upper = w.position.x <= 2 - r + 1e-3f && w.position.z <= 4 - r + 1e-3f;
  EXPECT_TRUE(in_lower || in_upper) << w.position.x << ", " << w.position.z;
  EXPECT_GE(w.position.x, r - 1e-3f);
  EXPECT_GE(w.position.z, r - 1e-3f);
}

TEST_F(CollisionTest, WalkerFollowsTheFloorUpARamp) {
  Collision* c = load(ramp());
  CollisionWalker w = place(c, 1, 2, 0.25f, 3.0f);
  expect_at(w, 1, 0.5f, 2);
  ASSERT_GE(Collision_Move(c, &w, D3DXVECTOR3(2, 0, 0.5f)), 0);
  expect_at(w, 3, 1.5f, 2.5f);
}

// The nearest point over the border edges each moved inward by the radius;
// the moved edges keep their length, so from far off a corner end of one of
// them is nearest.
TEST_F(CollisionTest, PlacingOutsideFindsTheOutlineMovedInward) {
  Collision* c = load(square());
  struct case_t {
    D3DXVECTOR3 point;
    D3DXVECTOR3 expected;
  };
  for (const case_t& k : std::vector<case_t>{{{4.2f, 0, 2}, {3.5f, 0, 2}},
                                             {{2, 3, -0.3f}, {2, 0, 0.5f}},
                                             {{10, 0, 2}, {4, 0, 3.5f}},
                                             {{-7, 5, 1}, {0, 0, 0.5f}},
                                             {{2, 0, -20}, {0.5f, 0, 0}}}) {
    CollisionWalker w{{0, 0, 0}, 0.5f, 4.0f, -1};
    EXPECT_GE(Collision_Place(c, &w, k.point), 0);
    expect_at(w, k.expected.x, k.expected.y, k.expected.z);
  }
}

TEST(CollisionCutMove, StepsAreAtMostNineTenthsOfTheRadius) {
  struct case_t {
    float length, radius;
    int32_t count;
    float step, rest;
  };
  for (const case_t& k : std::vector<case_t>{{2.0f, 1.0f, 2, 0.9f, 0.2f},
                                             {0.5f, 1.0f, 0, 0.5f, 0.0f},
                                             {0.9f, 1.0f, 0, 0.9f, 0.0f},
                                             // No radius: one step, never steps of nothing.
                                             {3.0f, 0.0f, 0, 3.0f, 0.0f},
                                             {3.0f, -1.0f, 0, 3.0f, 0.0f}}) {
    const CollisionSteps s = Collision_CutMove(k.length, k.radius);
    EXPECT_EQ(s.count, k.count) << k.length << " / " << k.radius;
    EXPECT_NEAR(s.step, k.step, 1e-5f);
    EXPECT_NEAR(s.rest, k.rest, 1e-5f);
  }
}

TEST_F(CollisionTest, WalkerWithoutRadiusMovesInOneStep) {
  Collision* c = load(square());
  CollisionWalker w = place(c, 1, 1, 0.0f);
  EXPECT_GE(Collision_Move(nullptr, &w, D3DXVECTOR3(2, 0, 1)), 0);
  expect_at(w, 3, 0, 2);
}

TEST_F(CollisionTest, RefusedFilesAreLoggedAndLeaveTheDefaultAlone) {
  Collision* kept = load(square());
  grid_t bare = square();
  bare.materials = false;
  struct case_t {
    std::string name, bytes;
    const char* step;
    const char* message;
  };
  for (const case_t& k : std::vector<case_t>{
           {"bare.x", mesh_x(bare), "CreateFaceInfo: ", "error."},
           {"cut.x", mesh_x(square()).substr(0, 60), "Collision_Load: ", "Collision_Load: "},
       }) {
    log_.clear();
    Collision* c = reinterpret_cast<Collision*>(1);
    EXPECT_LT(Collision_Load(&c, write_file(k.name, k.bytes).c_str()), 0) << k.name;
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(log_.count(std::string("Collision: ") + k.step), 1u) << k.name;
    EXPECT_GE(log_.count(k.message), 1u) << k.name;
    EXPECT_EQ(Collision_Default(), kept);
    EXPECT_EQ(Collision_LiveCount(), 1u);
  }
  log_.clear();
  Collision* c = nullptr;
  const std::string missing = (home_.path() / "none.x").string();
  EXPECT_EQ(Collision_Load(&c, missing.c_str()), E_FAIL);
  EXPECT_EQ(log_.count("Collision: Collision_Load: : loading error. " + missing), 1u);
}

TEST_F(CollisionTest, MeshesWithWideOrStrayIndicesAreRefused) {
  struct case_t {
    DWORD options;
    uint32_t stray;
  };
  for (const case_t& k :
       std::vector<case_t>{{D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, 2}, {D3DXMESH_SYSTEMMEM, 7}}) {
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 3, k.options, D3DFVF_XYZ, device_, &mesh), S_OK);
    void* ib = nullptr;
    mesh->LockIndexBuffer(0, &ib);
    const uint32_t idx[3] = {0, 1, k.stray};
    for (int i = 0; i < 3; ++i) {
      if (k.options & D3DXMESH_32BIT)
        static_cast<uint32_t*>(ib)[i] = idx[i];
      else
        static_cast<uint16_t*>(ib)[i] = static_cast<uint16_t>(idx[i]);
    }
    mesh->UnlockIndexBuffer();
    D3DXMATERIAL material{};
    Collision c;
    log_.clear();
    EXPECT_EQ(SetCollisionFromMesh(&c, mesh, nullptr, &material, 1), E_FAIL);
    EXPECT_EQ(log_.count("Collision: SetCollisionFromMesh: "), 1u);
    EXPECT_TRUE(c.outline.empty());
    mesh->Release();
  }
}

TEST_F(CollisionTest, ReleaseCountsReferencesAndClearsTheDefault) {
  Collision* first = load(square(), "a.x");
  Collision* second = load(square(), "b.x");
  EXPECT_EQ(Collision_Default(), second);
  ++second->references;
  EXPECT_EQ(Collision_Release(second), 1);
  EXPECT_EQ(Collision_Default(), second);
  EXPECT_EQ(Collision_Release(second), 0);
  EXPECT_EQ(Collision_Default(), nullptr);
  EXPECT_EQ(Collision_LiveCount(), 1u);
  CollisionWalker w{{1, 0, 1}, 0.5f, 4.0f, -1};
  EXPECT_EQ(Collision_Move(nullptr, &w, D3DXVECTOR3(1, 0, 0)), -1);  // no default any more
  EXPECT_GE(Collision_Move(first, &w, D3DXVECTOR3(1, 0, 0)), 0);
  Collision_Release(nullptr);
  EXPECT_EQ(Collision_LiveCount(), 0u);
}

// Faces 1 and 2 point at each other around vertex 0 and never back at face
// 0: the turn must give up instead of circling.
TEST(CollisionNextBorderEdge, TurnOnABrokenFanEnds) {
  Collision c;
  c.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
  c.indices = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  c.adjacency = {1, 9, 9, 2, 2, 2, 1, 1, 1};
  int32_t face = -1;
  EXPECT_EQ(Collision_NextBorderEdge(&c, &face, 0, 2, 0), -1);
  // A border edge found at once is handed back with its face.
  c.adjacency = {9, 9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(Collision_NextBorderEdge(&c, &face, 0, 0, 1), 1);
  EXPECT_EQ(face, 0);
}

TEST_F(CollisionTest, MeshLoaderJoinsFramesAndKeepsMaterialsOrNone) {
  const std::string x = R"(xof 0303txt 0032
Frame A { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Mesh one { 3; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;;
    MeshMaterialList { 2; 1; 1;; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }
      Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "grass.png"; } } } } }
Mesh two { 3; 0;0;0;, 0;0;1;, 1;0;0;; 1; 3;0,1,2;;
  MeshMaterialList { 1; 1; 0;; Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; } } }
)";
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer *materials = nullptr, *adjacency = nullptr;
  DWORD count = 0;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(x.data(), static_cast<DWORD>(x.size()), D3DXMESH_SYSTEMMEM, device_,
                                      &adjacency, &materials, nullptr, &count, &mesh),
            S_OK);
  ASSERT_EQ(count, 3u);
  auto* m = static_cast<D3DXMATERIAL*>(materials->GetBufferPointer());
  EXPECT_EQ(m[0].MatD3D.Diffuse.r, 1.0f);
  ASSERT_NE(m[1].pTextureFilename, nullptr);
  EXPECT_STREQ(m[1].pTextureFilename, "grass.png");
  EXPECT_EQ(m[2].MatD3D.Diffuse.b, 1.0f);
  EXPECT_EQ(m[2].pTextureFilename, nullptr);
  ASSERT_EQ(mesh->GetNumFaces(), 2u);
  ASSERT_EQ(mesh->GetNumVertices(), 6u);
  void* vb = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &vb);
  const auto* floats = static_cast<const float*>(vb);
  const DWORD stride = mesh->GetNumBytesPerVertex() / sizeof(float);
  EXPECT_EQ(floats[2 * stride], 11.0f);  // the framed mesh moved by 10
  mesh->UnlockVertexBuffer();
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  EXPECT_EQ(attributes[0], 1u);
  EXPECT_EQ(attributes[1], 2u);  // numbered after the first mesh's two
  mesh->UnlockAttributeBuffer();
  const auto* adj = static_cast<const DWORD*>(adjacency->GetBufferPointer());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(adj[i], 0xFFFFFFFFu);
  materials->Release();
  adjacency->Release();
  mesh->Release();

  grid_t bare = square();
  bare.materials = false;
  const std::string plain = mesh_x(bare);
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(plain.data(), static_cast<DWORD>(plain.size()), D3DXMESH_SYSTEMMEM,
                                      device_, nullptr, &materials, nullptr, &count, &mesh),
            S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(materials, nullptr);
  mesh->Release();
}

}  // namespace collision_test

namespace collision_test {

// The sample field's walkable floor: three closed outlines (the ground and
// the holes of the block and the pillar) whose hole corners are reflex, and
// a walker that stops at the block.
TEST_F(CollisionTest, SampleFieldWayKeepsWalkersOutOfTheBlock) {
  Collision* c = nullptr;
  ASSERT_EQ(Collision_Load(&c, (std::string(OSTRAWEN_GAME_FOLDER) + "/mesh/map/samplewayB.x").c_str()), S_OK);
  EXPECT_EQ(log_.count("warning:"), 0u);
  int reflex = 0;
  for (const CollisionOutlinePoint& p : c->outline) reflex += p.corner < 0.0f;
  EXPECT_EQ(reflex, 8);
  CollisionWalker w{{0, 0, 0}, 0.1f, 4.0f, -1};
  ASSERT_GE(Collision_Place(c, &w, D3DXVECTOR3(-12, 0, 0.5f)), 0);
  ASSERT_GE(Collision_Move(c, &w, D3DXVECTOR3(10, 0, 0)), 0);
  EXPECT_NEAR(w.position.x, -8.1f, 1e-3f);
  EXPECT_NEAR(w.position.z, 0.5f, 1e-3f);
}

}  // namespace collision_test
