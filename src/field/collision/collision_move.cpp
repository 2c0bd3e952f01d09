// Moving a walker over a collision surface: one step stops at border edges
// and slides along them, rounds reflex corners and follows the floor; longer
// moves are cut into steps short enough not to jump over an edge.
#include <cmath>

#include "field/collision/collision.h"
#include "field/geometry.h"

namespace {

// Moves a walker by resolving each short step on a working copy and writing the result back.
// Collision_Move cuts the displacement and runs Collision_MoveStep on each piece; a step sweeps
// for a border edge, and only when none is met for a corner, then slide_along_edge or round_corner
// picks a new target. The floor queries finally settle position and face. Collision_Place puts a
// walker near a point and settles it with a step of zero length. A face of -1 means no floor was
// found, and the next step looks for one again.
D3DXVECTOR3 flat(const D3DXVECTOR3& v) { return {v.x, 0.0f, v.z}; }

float flat_length(const D3DXVECTOR3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

float flat_dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.z * b.z; }

CollisionMove working_copy(const CollisionWalker& walker) {
  CollisionMove m{};
  static_cast<CollisionWalker&>(m) = walker;
  return m;
}

// The walker after rounding reflex corner vertex `v`, from its face `face`.
void round_corner(Collision* c, CollisionWalker* walker, CollisionMove* m, uint16_t v, int32_t face) {
  const CollisionOutlinePoint& corner = c->outline[v];
  const D3DXVECTOR3& at = c->positions[v];
  D3DXVECTOR3 away = m->end - at;
  D3DXVec3Normalize(&away, &away);
  float angle = 0.0f;
  // The angle is held to the arc between the two edge normals. A fraction below 0 or above 1 says
  // the target lies past the incoming or the outgoing end.
  const float fraction = ClampAngle(&angle, VectorAngleXZ(away), corner.in_angle, corner.out_angle);
  const float r = m->radius;
  D3DXVECTOR3 p(at.x + r * std::cos(angle), at.y, at.z + r * std::sin(angle));
  *walker = *m;
  // Fallback: if the floor search at the end fails, MoveStep returns early and the walker stays at
  // this point on the arc.
  walker->position = p;
  walker->face = face;
  // Past either end of the arc the walker goes on along that edge.
  const D3DXVECTOR3* w = nullptr;
  const D3DXVECTOR3* n = nullptr;
  uint16_t other = 0xFFFF;
  if (fraction < 0.0f) {
    w = &corner.to_previous;
    n = &corner.in_normal;
    other = corner.previous;
  } else if (fraction > 1.0f) {
    w = &corner.to_next;
    n = &corner.out_normal;
    other = corner.next;
  }
  // Goes on along the edge only if the move does not run against it; otherwise the walker stays at
  // the end of the arc.
  if (w && D3DXVec3Dot(w, &m->unit) >= 0.0f) {
    const D3DXVECTOR3 ahead = p + *w * flat_length(m->end - p);
    const D3DXVECTOR3 origin = at + *n * r;
    // Distance from the corner along the edge, measured on the line that runs one radius inside
    // it.
    const float t = flat_dot(ahead - origin, *w);
    p = origin + *w * t;
    p.y = origin.y;
    // Shuts out the 0xFFFF of an unknown neighbour. Height follows the edge: a rise of 5 over a
    // span of 10 gives 2 at t = 4.
    if (other < c->positions.size()) {
      const D3DXVECTOR3& far = c->positions[other];
      const float span = flat_length(far - at);
      if (span > 0.0f) p.y = at.y + (far.y - at.y) * (t / span);
    }
  }
  m->MoveTo(p);
  D3DXVECTOR3 hit;
  m->face = Collision_FloorFloodPoint(c, &hit, *m, m->face);
  if (m->face >= 0) m->position = hit;
}

// The walker after meeting border edge k of face `face`: held at the radius
// and slid by the projection of its end, turning round convex corners.
void slide_along_edge(Collision* c, CollisionWalker* walker, CollisionMove* m, int32_t face, int32_t k) {
  const float r = m->radius;
  const D3DXVECTOR3 shift = c->face_records[face].edge_normal[k] * r;
  const D3DXVECTOR3 a = c->Corner(face, k) + shift, b = c->Corner(face, k + 1) + shift;
  const D3DXVECTOR3 ab = flat(b - a);
  const float ab2 = D3DXVec3LengthSq(&ab);
  // Where the target falls along the shifted edge, 0 at a and 1 at b. It is not clamped, so the
  // loop below can tell when the target has passed a corner.
  const float t = ab2 > 0.0f ? flat_dot(m->end - a, ab) / ab2 : 0.0f;
  D3DXVECTOR3 p = a + (b - a) * t;
  *walker = *m;
  // Fallback position, kept if the floor search below finds nothing.
  walker->position = p;
  walker->face = face;
  for (int end = 0; end < 2; ++end) {
    const uint16_t v = c->indices[face * 3 + (k + end) % 3];
    int32_t g = -1;
    const int32_t j = Collision_NextBorderEdge(c, &g, face, k, v);
    // Only convex corners stop the slide here; at a straight or reflex one p may run past the end
    // of the edge.
    if (j < 0 || !(c->outline[v].corner > 0.001f)) continue;
    const D3DXVECTOR3& n = c->face_records[g].edge_normal[j];
    const uint16_t i0 = c->indices[g * 3 + j], i1 = c->indices[g * 3 + (j + 1) % 3];
    const uint16_t other = i0 == v || c->positions[i0] == c->positions[v] ? i1 : i0;
    D3DXVECTOR3 on_edge, on_next;
    float p_edge = 0.0f, q = 0.0f;
    ClosestPointsOfLines(&on_edge, &on_next, &p_edge, &q, flat(a), flat(b), flat(c->positions[v] + n * r),
                         flat(c->positions[other] + n * r));
    // The shifted lines cross where the walker is one radius from both edges. On an edge 10 long
    // with radius 1 and a square corner at its far end, that is p_edge = 0.9, so t = 1.05 is
    // pulled back and t = 0.8 is left alone.
    if (!((end == 0 && t < p_edge) || (end == 1 && p_edge < t))) continue;
    p.x = (on_edge.x + on_next.x) * 0.5f;
    p.z = (on_edge.z + on_next.z) * 0.5f;
    p.y = a.y + p_edge * (b.y - a.y);
    const CollisionOutlinePoint& corner = c->outline[v];
    // A small nudge away from the corner, along whichever edge does not oppose the move; the
    // previous one wins if both qualify. Both directions are horizontal, so the height stays.
    if (D3DXVec3Dot(&corner.to_previous, &m->unit) >= 0.0f)
      p += corner.to_previous * 0.17f;
    else if (D3DXVec3Dot(&corner.to_next, &m->unit) >= 0.0f)
      p += corner.to_next * 0.17f;
    break;
  }
  m->MoveTo(p);
  D3DXVECTOR3 hit;
  m->face = Collision_FloorFloodPoint(c, &hit, *m, face);
  if (m->face >= 0) m->position = hit;
}

}  // namespace

int32_t Collision_MoveStep(Collision* c, CollisionWalker* walker, const D3DXVECTOR3& displacement) {
  CollisionMove m = working_copy(*walker);
  if (m.face < 0 || static_cast<uint32_t>(m.face) >= c->FaceCount()) {
    m.face = Collision_FloorUnder(c, m);
    if (m.face < 0) return -1;
    // The old position is given up for the middle of the face found, so this must come before
    // MoveBy derives the end from it.
    m.position = c->centroids[m.face];
  }
  m.MoveBy(displacement);
  int32_t face = -1;
  const int32_t edge = Collision_Sweep(c, &face, m);
  if (edge < 0 && m.face >= 0) {
    D3DXVECTOR3 point;
    const int32_t corner = Collision_CornerSweep(c, &face, &point, m);
    if (corner >= 0) round_corner(c, walker, &m, c->indices[face * 3 + corner], face);
  } else if (edge >= 0) {
    slide_along_edge(c, walker, &m, face, edge);
  }
  // Only the slide or the corner can have lost the face, and both have already stored their
  // fallback in the walker.
  if (m.face < 0) return walker->face;
  D3DXVECTOR3 point = m.position;
  // After a free move m.position is still the start; the move carries its end, and the point the
  // floor query writes becomes the new position.
  const int32_t floor = Collision_FloorFloodFace(c, m, m.face);
  if (floor >= 0) {
    m.face = floor;
    m.face = Collision_FloorPointOnFace(c, &point, m);
  } else {
    m.face = Collision_FloorFloodPoint(c, &point, m, m.face);
  }
  if (m.face >= 0) m.position = point;
  *walker = m;
  return walker->face;
}

CollisionSteps Collision_CutMove(float length, float radius) {
  const float step = 0.9f * radius;
  // A walker without a radius would be cut into steps of nothing: one step.
  if (!(step > 0.0f) || !(length > step)) return {0, length, 0.0f};
  // Length 20 with radius 10 gives steps of 9, a rest of 2 and a count of 2.
  const float rest = std::fmod(length, step);
  return {static_cast<int32_t>((length - rest) / step), step, rest};
}

int32_t Collision_Move(Collision* c, CollisionWalker* walker, const D3DXVECTOR3& displacement) {
  if (!c) c = Collision_Default();
  if (!c) return -1;
  const float length = D3DXVec3Length(&displacement);
  const CollisionSteps steps = Collision_CutMove(length, walker->radius);
  if (steps.count == 0) return Collision_MoveStep(c, walker, displacement);
  D3DXVECTOR3 unit;
  D3DXVec3Normalize(&unit, &displacement);
  for (int32_t i = 0; i < steps.count; ++i) Collision_MoveStep(c, walker, unit * steps.step);
  // Runs even when the rest is 0. Its result alone is returned; a failed earlier step does not end
  // the move.
  return Collision_MoveStep(c, walker, unit * steps.rest);
}

int32_t Collision_Place(Collision* c, CollisionWalker* walker, const D3DXVECTOR3& point) {
  if (!c) c = Collision_Default();
  if (!c) return -1;
  CollisionMove m = working_copy(*walker);
  m.position = point;
  D3DXVECTOR3 q;
  const int32_t f = Collision_NearestPoint(c, &q, m);
  m.face = f;
  if (f < 0) return -1;
  // Makes q the end of the move, which the floor search from face f then works with.
  m.MoveTo(q);
  const int32_t g = Collision_FloorFloodFace(c, m, f);
  if (g >= 0) {
    m.position = q;
    m.face = g;
  } else {
    m.position = c->centroids[f];
  }
  CollisionWalker placed = m;
  // Works on a copy, so the caller's walker is untouched when placing fails.
  if (Collision_MoveStep(c, &placed, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) < 0) return -1;
  *walker = placed;
  return walker->face;
}
