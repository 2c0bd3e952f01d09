// Collision surfaces from X meshes: reading the mesh, the per-face records
// and the walk along the border that builds the outline.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "app/app_globals.h"
#include "field/collision/collision.h"
#include "field/geometry.h"
#include "framework/graphics/d3d_application.h"
#include "plib/file_load.h"
#include "plib/log.h"

// Turns an X mesh into a Collision that walkers can move over, and keeps the list that owns the
// loaded ones. Loading runs from file to bytes to D3DX mesh; SetCollisionFromMesh copies indices
// and positions, CreateFaceInfo derives edge normals from them, and CreatePointInfo uses those
// normals and the adjacency to walk the border, so that order is fixed. Callers hold raw pointers,
// good until Collision_Release drops the last reference or empties the list. The limit below comes
// out near -4.4e-8, since pi/2 rounds up as a float, so a normal with y of 0 still exceeds it.
const float kCollisionFloorLimit = std::cos(static_cast<float>(M_PI / 2.0));

namespace {

// Sole owner of the collisions. The list holds pointers, so a Collision keeps its address when the
// list grows.
std::vector<std::unique_ptr<Collision>>& live() {
  static std::vector<std::unique_ptr<Collision>> list;
  return list;
}
Collision* g_default = nullptr;

void report(const char* step, const char* format, ...) __attribute__((format(printf, 2, 3)));
void report(const char* step, const char* format, ...) {
  char line[4096];
  const int head = std::snprintf(line, sizeof line, "Collision: %s: ", step);
  if (head > 0 && static_cast<size_t>(head) < sizeof line) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + head, sizeof line - head, format, args);
    va_end(args);
  }
  // The finished text is passed as an argument, so a percent sign in a path is not read as a
  // format.
  LogPrintf("%s", line);
}

void destroy(Collision* c) {
  auto& list = live();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      list.erase(it);
      break;
    }
}

D3DXVECTOR3 flat_unit(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out(v.x, 0.0f, v.z);
  D3DXVec3Normalize(&out, &out);
  return out;
}

// One word serves eight faces: bits 8 to 15 mark edge 0, 16 to 23 edge 1 and 24 to 31 edge 2. Face
// 13, edge 1 is word 1, bit 5 + 16 = 21.
void mark(Collision* c, uint32_t face, uint32_t k) {
  c->visit_bits[face / 8] |= 1u << (face % 8 + 8 * (k + 1));
}
bool marked(const Collision* c, uint32_t face, uint32_t k) {
  return c->visit_bits[face / 8] >> (face % 8 + 8 * (k + 1)) & 1u;
}

// Compares positions as well as indices, because a mesh may hold several vertices at one place and
// neighbouring faces may use different ones.
uint32_t other_end(const Collision* c, uint32_t face, uint32_t edge, uint32_t vertex) {
  const uint16_t a = c->indices[face * 3 + edge], b = c->indices[face * 3 + (edge + 1) % 3];
  return a == vertex || c->positions[a] == c->positions[vertex] ? b : a;
}

// The corner value of a point whose incoming and outgoing normals and
// direction to the previous point are known.
float corner_value(const CollisionOutlinePoint& p) {
  // With an inward normal of (0,0,1), a previous point toward (0,0,1) gives 1, a convex corner;
  // one toward (0,0,-1) gives -1, a reflex one.
  const float value = D3DXVec3Dot(&p.out_normal, &p.to_previous);
  if (value != 0.0f) return value;
  // Zero means both edges lie on one line. Opposed normals then show a border that doubles back,
  // counted as reflex; otherwise it runs straight on and the value is 0.
  const float turn = D3DXVec3Dot(&p.in_normal, &p.out_normal);
  return turn < 0.0f ? turn : 0.0f;
}

// Fills the incoming half of `point` from the record of the point before.
void join_incoming(CollisionOutlinePoint* point, const CollisionOutlinePoint& before,
                   uint16_t before_vertex) {
  point->complete = 1;
  point->in_angle = before.out_angle;
  point->in_normal = before.out_normal;
  point->to_previous = flat_unit(-before.to_next);
  point->previous = before_vertex;
  // corner_value reads out_normal, so set_outgoing must already have run for this point, and the
  // incoming fields above must be filled first.
  point->corner = corner_value(*point);
}

void set_outgoing(Collision* c, CollisionOutlinePoint* point, uint32_t face, uint32_t edge, uint32_t from,
                  uint32_t to) {
  const D3DXVECTOR3& n = c->face_records[face].edge_normal[edge];
  point->face = face;
  point->edge = edge;
  point->out_angle = VectorAngleXZ(n);
  point->out_normal = n;
  point->to_next = flat_unit(c->positions[to] - c->positions[from]);
  point->next = static_cast<uint16_t>(to);
}

}  // namespace

Collision* Collision_Default() { return g_default; }
size_t Collision_LiveCount() { return live().size(); }

bool CreateFaceInfo(Collision* c) {
  const uint32_t faces = c->FaceCount();
  // Materials are required as well as geometry, so a mesh that comes without them fails to load.
  if (faces == 0 || c->positions.empty() || c->materials.empty()) {
    report("CreateFaceInfo: ", "error.");
    return false;
  }
  c->centroids.resize(faces);
  c->box_centres.resize(faces);
  c->radii.resize(faces);
  c->face_records.resize(faces);
  c->planes.resize(faces);
  for (uint32_t f = 0; f < faces; ++f) {
    const D3DXVECTOR3 &v0 = c->Corner(f, 0), &v1 = c->Corner(f, 1), &v2 = c->Corner(f, 2);
    c->centroids[f] = (v0 + v1 + v2) / 3.0f;
    D3DXVECTOR3 lo, hi;
    D3DXVec3Minimize(&lo, &v0, &v1);
    D3DXVec3Minimize(&lo, &lo, &v2);
    D3DXVec3Maximize(&hi, &v0, &v1);
    D3DXVec3Maximize(&hi, &hi, &v2);
    c->box_centres[f] = (lo + hi) * 0.5f;
    const float dx = hi.x - lo.x, dz = hi.z - lo.z;
    // Half the diagonal of the box seen from above: a circle of this radius round the box centre
    // covers the face. A box 6 by 8 gives 5.
    c->radii[f] = std::sqrt(dx * dx + dz * dz) * 0.5f;
    CollisionFaceRecord& r = c->face_records[f];
    D3DXVECTOR3 d[3];
    for (uint32_t k = 0; k < 3; ++k) {
      // Points backwards, from corner k + 1 to corner k, and the quarter turn below makes it the
      // inward normal for a face that looks up. Corners (0,0,0), (1,0,0), (1,0,-1) give d[0] =
      // (-1,0,0), an edge normal of (0,0,-1) and a face normal of (0,1,0).
      const D3DXVECTOR3 along = c->Corner(f, k) - c->Corner(f, k + 1);
      D3DXVec3Normalize(&d[k], &along);
      const D3DXVECTOR3 n(-d[k].z, 0.0f, d[k].x);
      D3DXVec3Normalize(&r.edge_normal[k], &n);
    }
    D3DXVec3Cross(&r.normal, &d[0], &d[1]);
    D3DXVec3Normalize(&r.normal, &r.normal);
    D3DXPlaneFromPoints(&c->planes[f], &v0, &v1, &v2);
  }
  return true;
}

bool CreatePointInfo(Collision* c) {
  const uint32_t faces = c->FaceCount();
  if (c->positions.empty() || faces == 0 || c->adjacency.size() != size_t{faces} * 3 ||
      c->face_records.size() != faces) {
    report("CreatePointInfo: ", "error.");
    return false;
  }
  c->outline.assign(c->positions.size(), CollisionOutlinePoint{});
  c->visit_bits.assign((faces + 7) / 8, 0u);
  c->touched.clear();
  for (uint32_t f = 0; f < faces; ++f) {
    for (uint32_t k = 0; k < 3; ++k) {
      // An unmarked border edge belongs to an outline not yet walked, so a surface with holes gets
      // one walk for each closed border.
      if (!c->IsBorder(f, k) || marked(c, f, k)) continue;
      mark(c, f, k);
      const uint16_t s = c->indices[f * 3 + k];
      uint16_t t = c->indices[f * 3 + (k + 1) % 3];
      CollisionOutlinePoint* first = &c->outline[s];
      set_outgoing(c, first, f, k, s, t);
      first->previous = 0xFFFF;
      uint16_t before = s;
      int32_t face = static_cast<int32_t>(f), edge = static_cast<int32_t>(k);
      bool ran_out = false;
      // Goes from border edge to border edge, filling the vertex between them. For a lone triangle
      // with corners 0, 1, 2 started on edge 0, it fills vertex 1, then vertex 2, then meets edge
      // 0 again, marked, and stops with t back at s.
      for (;;) {
        int32_t g = -1;
        const int32_t j = Collision_NextBorderEdge(c, &g, face, edge, t);
        if (j < 0) {
          ran_out = true;
          break;
        }
        if (marked(c, g, j)) break;
        mark(c, g, j);
        const uint16_t u = static_cast<uint16_t>(other_end(c, g, j, t));
        CollisionOutlinePoint& point = c->outline[t];
        const CollisionOutlinePoint previous = c->outline[before];
        // The outgoing half comes first because join_incoming computes the corner value from it.
        set_outgoing(c, &point, g, j, t, u);
        join_incoming(&point, previous, before);
        before = t;
        t = u;
        face = g;
        edge = j;
      }
      // Both cases only warn: the outline is still joined below and the load goes on.
      if (t != s) report("CreatePointInfo: ", "warning: The outline is not going around.");
      if (ran_out) report("CreatePointInfo: ", "warning: The outline has run out.");
      // The start vertex got only its outgoing half before the loop; the last vertex walked now
      // supplies the rest.
      const CollisionOutlinePoint last = c->outline[before];
      join_incoming(&c->outline[s], last, before);
    }
  }
  return true;
}

// Finds the border edge that follows edge b of face a round the given vertex. It leaves each face
// by its other edge at the vertex and crosses to the neighbour until that edge has none. Returns
// the edge number and writes its face to out; on -1 out is left alone.
int32_t Collision_NextBorderEdge(Collision* c, int32_t* out, int32_t a, int32_t b, uint32_t vertex) {
  const uint32_t faces = c->FaceCount();
  const D3DXVECTOR3 at = c->positions[vertex];
  auto touches = [&](uint32_t face, uint32_t edge) {
    for (uint32_t e : {edge, (edge + 1) % 3}) {
      const uint16_t i = c->indices[face * 3 + e];
      if (i == vertex || c->positions[i] == at) return true;
    }
    return false;
  };
  const int32_t first = a;
  // A vertex where more than two border edges meet may never lead back to
  // the first face: the turn is bounded by the face count.
  for (uint32_t turns = 0; turns <= faces; ++turns) {
    int32_t found = -1;
    for (int32_t e = 0; e < 3; ++e)
      if (e != b && touches(a, e)) {
        found = e;
        break;
      }
    if (found < 0) return -1;
    const uint32_t next = c->adjacency[a * 3 + found];
    if (next >= faces) {
      *out = a;
      return found;
    }
    // The shared edge as the neighbour numbers it, skipped on the next turn so that the search
    // does not step straight back.
    int32_t back = -1;
    for (int32_t e = 0; e < 3; ++e)
      if (c->adjacency[next * 3 + e] == static_cast<uint32_t>(a)) {
        back = e;
        break;
      }
    a = static_cast<int32_t>(next);
    b = back;
    // Back at the first face without meeting a border, so there is no edge to return.
    if (a == first) return -1;
  }
  return -1;
}

HRESULT SetCollisionFromMesh(Collision* c, ID3DXMesh* mesh, const DWORD*, const D3DXMATERIAL* materials,
                             DWORD material_count) {
  c->materials.clear();
  c->indices.clear();
  c->adjacency.clear();
  c->positions.clear();
  c->visit_bits.clear();
  c->touched.clear();
  c->centroids.clear();
  c->box_centres.clear();
  c->radii.clear();
  c->face_records.clear();
  c->planes.clear();
  c->outline.clear();
  const DWORD vertices = mesh ? mesh->GetNumVertices() : 0, faces = mesh ? mesh->GetNumFaces() : 0;
  if (vertices == 0 || faces == 0) {
    report("SetCollisionFromMesh: ", "invalid mesh-data.");
    return E_FAIL;
  }
  // Indices and the outline's vertex links are held in 16 bits.
  if (mesh->GetOptions() & D3DXMESH_32BIT) {
    report("SetCollisionFromMesh: ", "%s", "32-bit indices are not supported.");
    return E_FAIL;
  }
  if (materials)
    for (DWORD i = 0; i < material_count; ++i) {
      c->materials.push_back(materials[i]);
      // The string belongs to the loader's material buffer, which is released after this copy is
      // made.
      c->materials.back().pTextureFilename = nullptr;
    }
  auto failed = [](HRESULT hr) {
    report("SetCollisionFromMesh: ", "%s", DXGetErrorStringA(hr));
    return hr;
  };
  void* data = nullptr;
  HRESULT hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
  if (FAILED(hr)) return failed(hr);
  const auto* indices = static_cast<const uint16_t*>(data);
  c->indices.assign(indices, indices + size_t{faces} * 3);
  mesh->UnlockIndexBuffer();
  // Corner() indexes positions unchecked, so a bad index has to be stopped here, before anything
  // uses it.
  for (uint16_t i : c->indices)
    if (i >= vertices) {
      report("SetCollisionFromMesh: ", "%s", "a face refers past the vertices.");
      c->indices.clear();
      return E_FAIL;
    }
  c->adjacency.resize(size_t{faces} * 3);
  // Rebuilt with a tolerance of 0, so only vertices at exactly equal positions join faces,
  // matching the exact comparisons in the border walk. An edge without a neighbour gets
  // 0xFFFFFFFF, which IsBorder sees as past the face count.
  if (FAILED(hr = mesh->GenerateAdjacency(0.0f, reinterpret_cast<DWORD*>(c->adjacency.data()))))
    return failed(hr);
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(hr = mesh->GetDeclaration(declaration))) return failed(hr);
  const D3DVERTEXELEMENT9* position = nullptr;
  // Stream 0xFF ends the declaration. Only a three-float position is accepted, because exactly 12
  // bytes per vertex are copied below.
  for (const D3DVERTEXELEMENT9* e = declaration; e->Stream != 0xFF; ++e)
    if (e->Usage == D3DDECLUSAGE_POSITION && e->UsageIndex == 0 && e->Type == D3DDECLTYPE_FLOAT3) {
      position = e;
      break;
    }
  if (!position) return failed(D3DXERR_INVALIDDATA);
  if (FAILED(hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) return failed(hr);
  const DWORD stride = mesh->GetNumBytesPerVertex();
  c->positions.resize(vertices);
  for (DWORD v = 0; v < vertices; ++v)
    std::memcpy(&c->positions[v], static_cast<const uint8_t*>(data) + size_t{v} * stride + position->Offset,
                12);
  mesh->UnlockVertexBuffer();
  if (!CreateFaceInfo(c) || !CreatePointInfo(c)) return E_FAIL;
  return S_OK;
}

HRESULT Collision_LoadFromMemory(Collision** out, const void* data, DWORD size, const char* name) {
  *out = nullptr;
  Collision* c = nullptr;
  try {
    // Listed before it is filled, so a failure further down must go through destroy to take it out
    // again.
    live().push_back(std::make_unique<Collision>());
    c = live().back().get();
  } catch (const std::bad_alloc&) {
    report("Collision_Load: ", "out of memory.");
    return E_OUTOFMEMORY;
  }
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD count = 0;
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  HRESULT hr = D3DXLoadMeshFromXInMemory(data, size, D3DXMESH_SYSTEMMEM, device, nullptr, &materials, nullptr,
                                         &count, &mesh);
  if (SUCCEEDED(hr)) {
    hr = SetCollisionFromMesh(
        c, mesh, nullptr,
        materials ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr, count);
  }
  if (SUCCEEDED(hr)) {
    c->name = name;
    // The latest successful load becomes the default, used by Collision_Move and Collision_Place
    // when they are given null.
    g_default = c;
    *out = c;
  } else {
    destroy(c);
  }
  if (materials) materials->Release();
  if (mesh) mesh->Release();
  if (FAILED(hr)) report("Collision_Load: ", "%s", DXGetErrorStringA(hr));
  return hr;
}

HRESULT Collision_Load(Collision** out, const char* path) {
  *out = nullptr;
  const loaded_file_t file = LoadFileOwned(path);
  if (!file) {
    report("Collision_Load: ", "loading error. %s", path);
    return E_FAIL;
  }
  return Collision_LoadFromMemory(out, file.data(), file.size(), path);
}

int32_t Collision_Release(Collision* c) {
  // Null drops every collision whatever its reference count, so all pointers held elsewhere are
  // dead afterwards.
  if (!c) {
    live().clear();
    g_default = nullptr;
    return 0;
  }
  const int32_t left = --c->references;
  if (left <= 0) {
    // Cleared before the object goes, or the default would dangle. No earlier collision takes its
    // place.
    if (g_default == c) g_default = nullptr;
    destroy(c);
  }
  return left;
}

void CollisionMove::MoveBy(const D3DXVECTOR3& d) {
  // Everything here derives from position, radius and height as they are now; changing one of them
  // later leaves these fields stale until the next call.
  radius2 = radius * radius;
  half_height = height * 0.5f;
  displacement = d;
  end = position + d;
  length2 = D3DXVec3LengthSq(&d);
  length = std::sqrt(length2);
  D3DXVec3Normalize(&unit, &d);
  // Leaves height out: a move of (3,7,4) with radius 2 gives 5 + 2 + 1 = 8.
  reach = std::sqrt(d.x * d.x + d.z * d.z) + radius + 1.0f;
}
