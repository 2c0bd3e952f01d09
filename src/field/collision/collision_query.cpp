// Where a walker stands on a collision surface: floors under a point, the
// nearest point of the outline, and the flood searches over the faces near
// a move that find floors, border edges and reflex corners in its way.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "field/collision/collision.h"
#include "field/geometry.h"

namespace {

// Finds where a walker stands and what its move runs into, answering with a face, edge, corner or
// vertex index, or -1 when nothing fits. Queries on a walker search the whole mesh, while the
// searches along a move go through flood, which starts at a known face and spreads over the
// adjacency. A flood keeps its marks, stack and best distance inside the Collision, so floods on
// one Collision must neither nest nor overlap. Containment and crossings are judged in the ground
// plane, and height then decides between the candidates.
D3DXVECTOR3 flat(const D3DXVECTOR3& v) { return {v.x, 0.0f, v.z}; }

float flat_distance2(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

bool is_floor(const Collision* c, uint32_t face) {
  return c->face_records[face].normal.y > kCollisionFloorLimit;
}

bool contains(const Collision* c, uint32_t face, const D3DXVECTOR3& p) {
  return PointInTriangleXZ(p, c->Corner(face, 0), c->Corner(face, 1), c->Corner(face, 2));
}

// The plane of `face` met by the line from a to b.
bool plane_hit(const Collision* c, uint32_t face, D3DXVECTOR3* out, const D3DXVECTOR3& a,
               const D3DXVECTOR3& b) {
  // The two points only give an endless line, so a hit may lie beyond either of them. False means
  // that the line runs parallel to the plane, and out must not be read then.
  return D3DXPlaneIntersectLine(out, &c->planes[face], &a, &b) != nullptr;
}

// The edge line of (face, k) moved inward by r.
void inner_edge(const Collision* c, uint32_t face, uint32_t k, float r, D3DXVECTOR3* a, D3DXVECTOR3* b) {
  // Both corners get the same shift, so the inner edge keeps the length and direction of the real
  // one. A parameter found along one therefore holds along the other, which Collision_Sweep uses
  // to get the height on the real edge.
  const D3DXVECTOR3 shift = c->face_records[face].edge_normal[k] * r;
  *a = c->Corner(face, k) + shift;
  *b = c->Corner(face, k + 1) + shift;
}

// Visits, once each, the faces reachable from `start` whose bounding circle
// comes within the move's reach of its end, depth first in edge order.
template <typename Visit>
void flood(Collision* c, int32_t start, const CollisionMove& move, Visit&& visit) {
  const uint32_t faces = c->FaceCount();
  // Only the words that the last flood marked are cleared, so the cost follows the size of that
  // flood and not of the mesh. This must come before the early return below, so that a bad start
  // still leaves clean marks and a reset best distance.
  for (uint32_t f : c->touched) c->visit_bits[f / 8] = 0u;
  c->touched.clear();
  c->best_distance = FLT_MAX;
  if (start < 0 || static_cast<uint32_t>(start) >= faces) return;
  c->pending.clear();
  c->pending.push_back(static_cast<uint32_t>(start));
  while (!c->pending.empty()) {
    const uint32_t f = c->pending.back();
    c->pending.pop_back();
    // Each word carries eight marks, in its low bits: face 13 is bit 5 of word 1. The divisor must
    // stay the same here, in the clearing loop and in the neighbour test.
    uint32_t& word = c->visit_bits[f / 8];
    const uint32_t bit = 1u << (f % 8);
    // Marks are set when a face is taken off the stack, not when it is put on, so a face can be
    // waiting twice. The second copy is dropped here.
    if (word & bit) continue;
    word |= bit;
    // Recorded before the reach test, because a face out of reach is marked too and must be
    // cleared by the next flood.
    c->touched.push_back(f);
    const float limit = c->radii[f] + move.reach;
    // A face out of reach is neither visited nor expanded, so the flood does not pass through it
    // to faces beyond.
    if (flat_distance2(c->box_centres[f], move.end) > limit * limit) continue;
    visit(f);
    // Pushed from edge 2 down to edge 0, so that the neighbour over edge 0 is taken off first. The
    // order matters to the callers, which keep the first of two equally near results.
    for (int k = 2; k >= 0; --k) {
      const uint32_t next = c->adjacency[f * 3 + k];
      // An adjacency value at or above the face count means that there is no neighbour over that
      // edge.
      if (next < faces && !(c->visit_bits[next / 8] >> (next % 8) & 1u)) c->pending.push_back(next);
    }
  }
}

// The floor under the move's end found by a flood from `start`.
int32_t floor_flood(Collision* c, D3DXVECTOR3* point, const CollisionMove& move, int32_t start) {
  int32_t found = -1;
  // One unit up only makes the line vertical. The hit then differs from the end in height alone,
  // so the squared gap is a height difference squared, and floors above and below compete equally.
  const D3DXVECTOR3 above = move.end + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  flood(c, start, move, [&](uint32_t f) {
    if (!is_floor(c, f) || !contains(c, f, move.end)) return;
    D3DXVECTOR3 hit;
    if (!plane_hit(c, f, &hit, move.end, above)) return;
    const D3DXVECTOR3 gap = hit - move.end;
    const float d2 = D3DXVec3LengthSq(&gap);
    if (d2 < c->best_distance) {
      c->best_distance = d2;
      found = static_cast<int32_t>(f);
      // Written on each improvement, so it ends as the hit on the returned face. With -1 it is
      // left untouched.
      if (point) *point = hit;
    }
  });
  return found;
}

}  // namespace

int32_t Collision_FaceUnder(Collision* c, D3DXVECTOR3* point, float* distance2,
                            const CollisionWalker& walker) {
  const D3DXVECTOR3& p = walker.position;
  // The height spaces the two points that define the vertical line. It does not limit the search,
  // since a hit beyond them counts as well.
  const D3DXVECTOR3 low(p.x, p.y - walker.height, p.z), high(p.x, p.y + walker.height, p.z);
  int32_t found = -1;
  float best = FLT_MAX;
  for (uint32_t f = 0; f < c->FaceCount(); ++f) {
    if (!is_floor(c, f) || !contains(c, f, p)) continue;
    D3DXVECTOR3 hit;
    if (!plane_hit(c, f, &hit, low, high)) continue;
    const D3DXVECTOR3 gap = hit - p;
    const float d2 = D3DXVec3LengthSq(&gap);
    if (d2 < best) {
      best = d2;
      found = static_cast<int32_t>(f);
    }
  }
  // The point handed back is the walker's own position, not the hit, and only distance2 tells of
  // the plane. Collision_NearestPoint relies on this to leave a walker over a floor in place
  // unless an edge or corner pushes it.
  if (found >= 0) {
    *point = p;
    *distance2 = best;
  }
  return found;
}

int32_t Collision_FloorUnder(Collision* c, const CollisionWalker& walker) {
  const D3DXVECTOR3& p = walker.position;
  const D3DXVECTOR3 above = p + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  int32_t found = -1;
  float best = FLT_MAX;
  for (uint32_t f = 0; f < c->FaceCount(); ++f) {
    if (!is_floor(c, f) || !contains(c, f, p)) continue;
    D3DXVECTOR3 hit;
    if (!plane_hit(c, f, &hit, p, above)) continue;
    const D3DXVECTOR3 gap = hit - p;
    const float d2 = D3DXVec3LengthSq(&gap);
    if (d2 < best) {
      best = d2;
      found = static_cast<int32_t>(f);
    }
  }
  return found;
}

int32_t Collision_NearestOutlinePoint(Collision* c, D3DXVECTOR3* point, float* distance2,
                                      const CollisionWalker& walker) {
  int32_t found = -1;
  float best = FLT_MAX;
  for (uint32_t f = 0; f < c->FaceCount(); ++f)
    for (uint32_t k = 0; k < 3; ++k) {
      if (!c->IsBorder(f, k)) continue;
      D3DXVECTOR3 a, b;
      inner_edge(c, f, k, walker.radius, &a, &b);
      const D3DXVECTOR3 ab = b - a, ap = walker.position - a;
      const float len2 = D3DXVec3LengthSq(&ab);
      // Projects the walker onto the inner edge and clamps to its ends. For an edge from x 0 to x
      // 4 and a walker at x 5, z 3, t is 20 / 16, clamped to 1, so the nearest point is the end at
      // x 4 and d2 is 10. An edge of no length uses its first corner.
      const float t = len2 > 0.0f ? std::clamp(D3DXVec3Dot(&ap, &ab) / len2, 0.0f, 1.0f) : 0.0f;
      const D3DXVECTOR3 q = a + ab * t;
      const D3DXVECTOR3 gap = q - walker.position;
      const float d2 = D3DXVec3LengthSq(&gap);
      if (d2 < best) {
        best = d2;
        found = static_cast<int32_t>(f);
        *point = q;
        *distance2 = d2;
      }
    }
  return found;
}

int32_t Collision_PushOutOfCorners(Collision* c, D3DXVECTOR3* out, const D3DXVECTOR3& point,
                                   const CollisionWalker& walker) {
  // The first reflex vertex within the radius wins, in vertex order, even if a later one is
  // nearer. The point may be the same object as out, since it is not read again once out is
  // written.
  for (size_t v = 0; v < c->outline.size(); ++v) {
    if (c->outline[v].corner >= 0.0f) continue;
    const D3DXVECTOR3 away = point - c->positions[v];
    if (D3DXVec3Length(&away) >= walker.radius) continue;
    D3DXVECTOR3 unit;
    // With radius 2 and a point 1 away at offset (0.6, 0, 0.8), the result is the vertex plus
    // (1.2, 0, 1.6).
    D3DXVec3Normalize(&unit, &away);
    *out = c->positions[v] + unit * walker.radius;
    return static_cast<int32_t>(v);
  }
  return -1;
}

int32_t Collision_NearestPoint(Collision* c, D3DXVECTOR3* point, const CollisionWalker& walker) {
  D3DXVECTOR3 pa, pb;
  float da = FLT_MAX, db = FLT_MAX;
  const int32_t a = Collision_FaceUnder(c, &pa, &da, walker);
  const int32_t b = Collision_NearestOutlinePoint(c, &pb, &db, walker);
  if (a < 0 && b < 0) return -1;
  // The floor must be strictly nearer to win; on a tie the outline point is taken.
  const bool under = a >= 0 && (b < 0 || da < db);
  const int32_t face = under ? a : b;
  D3DXVECTOR3 p = under ? pa : pb;
  const float r = walker.radius;
  // The allowance grows with the slope: radius 2 and a normal.y of 0.5 give 4.
  const float limit = r / c->face_records[face].normal.y;
  for (uint32_t k = 0; k < 3; ++k) {
    if (!c->IsBorder(face, k)) continue;
    D3DXVECTOR3 ea, eb;
    inner_edge(c, face, k, r, &ea, &eb);
    // Builds a segment from one radius inside to p itself. Where it crosses the inner edge, p is
    // too close to the border and moves to the crossing. With the border at x 0, radius 2 and p at
    // x 0.5, the segment runs from 2.5 to 0.5 and meets the inner edge at s 0.25, so p.x becomes
    // 2.
    const D3DXVECTOR3 q = p + c->face_records[face].edge_normal[k] * r;
    D3DXVECTOR3 on_move, on_edge;
    float s = 0.0f, t = 0.0f;
    ClosestPointsOfLines(&on_move, &on_edge, &s, &t, flat(q), flat(p), flat(ea), flat(eb));
    // Written so that the NaN of a degenerate segment (no radius) is refused.
    if (!(s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f)) continue;
    const D3DXVECTOR3 gap = on_move - on_edge;
    if (!(D3DXVec3Length(&gap) < limit)) continue;
    // Height is kept, and the next edge starts from the moved point, so pushes from two borders
    // add up.
    p.x = on_move.x;
    p.z = on_move.z;
  }
  Collision_PushOutOfCorners(c, &p, p, walker);
  *point = p;
  return face;
}

int32_t Collision_FloorFloodFace(Collision* c, const CollisionMove& move, int32_t start) {
  return floor_flood(c, nullptr, move, start);
}

int32_t Collision_FloorFloodPoint(Collision* c, D3DXVECTOR3* point, const CollisionMove& move,
                                  int32_t start) {
  return floor_flood(c, point, move, start);
}

int32_t Collision_FloorPointOnFace(Collision* c, D3DXVECTOR3* point, const CollisionMove& move) {
  if (move.face < 0 || static_cast<uint32_t>(move.face) >= c->FaceCount() || !is_floor(c, move.face))
    return -1;
  // The face's plane is met without a containment test, so the end may lie outside the triangle
  // and still get a height on it.
  const D3DXVECTOR3 above = move.end + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  if (!plane_hit(c, move.face, point, move.end, above)) return -1;
  return move.face;
}

int32_t Collision_Sweep(Collision* c, int32_t* face, const CollisionMove& move) {
  const float r = move.radius;
  D3DXVECTOR3 u = move.end - move.position;
  D3DXVec3Normalize(&u, &u);
  D3DXVECTOR3 uh = flat(u);
  D3DXVec3Normalize(&uh, &uh);
  // The path starts one radius behind the walker, so that an inner edge it already touches or has
  // slightly passed still gives a crossing within 0 and 1.
  const D3DXVECTOR3 s = move.position - u * r;
  int32_t found = -1;
  flood(c, move.face, move, [&](uint32_t f) {
    const float limit = r / c->face_records[f].normal.y;
    for (uint32_t k = 0; k < 3; ++k) {
      if (!c->IsBorder(f, k)) continue;
      const D3DXVECTOR3& n = c->face_records[f].edge_normal[k];
      // Edges that the move runs along or away from cannot stop it. A move with no horizontal part
      // has a zero direction, so it is refused at every edge and the sweep gives -1.
      if (D3DXVec3Dot(&n, &uh) >= 0.0f) continue;
      D3DXVECTOR3 a, b;
      inner_edge(c, f, k, r, &a, &b);
      D3DXVECTOR3 on_move, on_edge;
      float p = 0.0f, q = 0.0f;
      ClosestPointsOfLines(&on_move, &on_edge, &p, &q, flat(s), flat(move.end), flat(a), flat(b));
      if (!(p >= 0.0f && p <= 1.0f && q >= 0.0f && q <= 1.0f)) continue;
      const D3DXVECTOR3& v0 = c->Corner(f, k);
      const D3DXVECTOR3& v1 = c->Corner(f, k + 1);
      // The crossing was found with heights flattened, so they are put back from the path and from
      // the real edge. What remains of the gap is mainly a height difference: a path height of 1
      // against an edge height of 2 gives d2 1. The border kept is thus the one closest in height
      // to the path, not the first one reached.
      on_move.y = s.y + p * (move.end.y - s.y);
      on_edge.y = v0.y + q * (v1.y - v0.y);
      const D3DXVECTOR3 gap = on_move - on_edge;
      const float d2 = D3DXVec3LengthSq(&gap);
      if (!(d2 <= limit * limit && d2 < c->best_distance)) continue;
      c->best_distance = d2;
      *face = static_cast<int32_t>(f);
      found = static_cast<int32_t>(k);
    }
  });
  return found;
}

int32_t Collision_CornerSweep(Collision* c, int32_t* face, D3DXVECTOR3* point, const CollisionMove& move) {
  const D3DXVECTOR3 start = move.position, along = flat(move.end - move.position);
  const float along2 = D3DXVec3LengthSq(&along);
  int32_t found = -1;
  flood(c, move.face, move, [&](uint32_t f) {
    for (uint32_t k = 0; k < 3; ++k) {
      const uint16_t v = c->indices[f * 3 + k];
      if (!(c->outline[v].corner < 0.0f)) continue;
      const D3DXVECTOR3& corner = c->positions[v];
      const D3DXVECTOR3 to = flat(corner - start);
      // Nearest point of the path to the corner, held between start and end. A move with no
      // horizontal part tests the start alone.
      const float t = along2 > 0.0f ? std::clamp(D3DXVec3Dot(&to, &along) / along2, 0.0f, 1.0f) : 0.0f;
      D3DXVECTOR3 q = start + along * t;
      // The radius test is flat and the choice below uses full distance, so that among corners
      // within the radius the one nearest in height as well is kept.
      if (flat_distance2(q, corner) >= move.radius2) continue;
      q.y = start.y + t * (move.end.y - start.y);
      const D3DXVECTOR3 gap = q - corner;
      const float d2 = D3DXVec3LengthSq(&gap);
      if (d2 >= c->best_distance) continue;
      c->best_distance = d2;
      *face = static_cast<int32_t>(f);
      *point = q;
      found = static_cast<int32_t>(k);
    }
  });
  return found;
}
