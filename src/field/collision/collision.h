// Walkable surfaces from an X mesh: per-face floor data, the closed outline
// of the border, and a walker (an upright cylinder) placed on the surface and
// moved over it, held at its radius inside the outline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9/d3dx9.h"

// One vertex of the border outline; all zero for inner vertices.
struct CollisionOutlinePoint {
  // Positive: a convex corner of the walkable region; negative: a reflex one.
  float corner;
  float in_angle;
  float out_angle;
  D3DXVECTOR3 to_previous;  // horizontal unit directions
  D3DXVECTOR3 to_next;
  uint16_t previous;  // 0xFFFF until known
  uint16_t next;
  uint32_t face;  // face of the outgoing edge
  uint32_t complete;
  uint32_t edge;  // outgoing edge's number in its face
  D3DXVECTOR3 in_normal;
  D3DXVECTOR3 out_normal;
};

// The face normal, then the horizontal inward normal of edges 0, 1 and 2
// (edge k joins corners k and k + 1).
struct CollisionFaceRecord {
  D3DXVECTOR3 normal;
  D3DXVECTOR3 edge_normal[3];
};

struct Collision {
  int32_t references = 1;
  std::string name;
  std::vector<D3DXMATERIAL> materials;  // texture names are not kept
  std::vector<uint16_t> indices;
  std::vector<uint32_t> adjacency;  // ≥ the face count: border
  std::vector<D3DXVECTOR3> positions;
  std::vector<uint32_t> visit_bits;
  std::vector<D3DXVECTOR3> centroids;
  std::vector<D3DXVECTOR3> box_centres;
  std::vector<float> radii;
  std::vector<CollisionFaceRecord> face_records;
  std::vector<D3DXPLANE> planes;
  std::vector<CollisionOutlinePoint> outline;
  float best_distance = 0.0f;
  // Faces still to visit in a flood search, and the faces the last search
  // marked (so that clearing its marks costs what the search did, not the
  // mesh size); both kept to reuse their storage.
  std::vector<uint32_t> pending;
  std::vector<uint32_t> touched;

  uint32_t FaceCount() const { return static_cast<uint32_t>(indices.size() / 3); }
  const D3DXVECTOR3& Corner(uint32_t face, uint32_t k) const { return positions[indices[face * 3 + k % 3]]; }
  bool IsBorder(uint32_t face, uint32_t k) const { return adjacency[face * 3 + k] >= FaceCount(); }
};

struct CollisionWalker {
  D3DXVECTOR3 position;
  float radius;
  float height;
  int32_t face;  // -1: none
};

// The working copy of a walker for one step and the move it makes.
struct CollisionMove : CollisionWalker {
  float radius2;
  float half_height;
  D3DXVECTOR3 end;
  D3DXVECTOR3 displacement;
  D3DXVECTOR3 unit;
  float length;
  float length2;
  float reach;  // horizontal length + radius + 1

  void MoveBy(const D3DXVECTOR3& d);
  void MoveTo(const D3DXVECTOR3& target) { MoveBy(target - position); }
};

// Faces whose normal's y exceeds this are floors (upright faces included).
extern const float kCollisionFloorLimit;

// Loading and lifetime.
HRESULT Collision_Load(Collision** out, const char* path);
// The same from bytes already read; `name` is what the messages and the
// collision are named by.
HRESULT Collision_LoadFromMemory(Collision** out, const void* data, DWORD size, const char* name);
HRESULT SetCollisionFromMesh(Collision* collision, ID3DXMesh* mesh, const DWORD* adjacency,
                             const D3DXMATERIAL* materials, DWORD material_count);
bool CreateFaceInfo(Collision* collision);
bool CreatePointInfo(Collision* collision);
int32_t Collision_Release(Collision* collision);
Collision* Collision_Default();
size_t Collision_LiveCount();

// Walkers.
int32_t Collision_Place(Collision* collision, CollisionWalker* walker, const D3DXVECTOR3& point);
int32_t Collision_Move(Collision* collision, CollisionWalker* walker, const D3DXVECTOR3& displacement);
int32_t Collision_MoveStep(Collision* collision, CollisionWalker* walker, const D3DXVECTOR3& displacement);

// How a move of `length` is cut: `count` steps of `step`, then one of `rest`
// (count 0: a single step of the whole length).
struct CollisionSteps {
  int32_t count;
  float step;
  float rest;
};
CollisionSteps Collision_CutMove(float length, float radius);

// Queries.
int32_t Collision_FaceUnder(Collision* c, D3DXVECTOR3* point, float* distance2,
                            const CollisionWalker& walker);
int32_t Collision_FloorUnder(Collision* c, const CollisionWalker& walker);
int32_t Collision_NearestOutlinePoint(Collision* c, D3DXVECTOR3* point, float* distance2,
                                      const CollisionWalker& walker);
int32_t Collision_PushOutOfCorners(Collision* c, D3DXVECTOR3* out, const D3DXVECTOR3& point,
                                   const CollisionWalker& walker);
int32_t Collision_NearestPoint(Collision* c, D3DXVECTOR3* point, const CollisionWalker& walker);
int32_t Collision_FloorFloodFace(Collision* c, const CollisionMove& move, int32_t start);
int32_t Collision_FloorFloodPoint(Collision* c, D3DXVECTOR3* point, const CollisionMove& move, int32_t start);
int32_t Collision_FloorPointOnFace(Collision* c, D3DXVECTOR3* point, const CollisionMove& move);
int32_t Collision_Sweep(Collision* c, int32_t* face, const CollisionMove& move);
int32_t Collision_CornerSweep(Collision* c, int32_t* face, D3DXVECTOR3* point, const CollisionMove& move);
int32_t Collision_NextBorderEdge(Collision* c, int32_t* face, int32_t a, int32_t b, uint32_t vertex);
