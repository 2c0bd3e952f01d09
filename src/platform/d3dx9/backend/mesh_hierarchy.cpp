// Frame hierarchies, meshes, skins and animation sets from .x documents, and
// the frame helpers.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/report.h"
#include "platform/d3d9/vertex_layout.h"
#include "platform/d3dx9/backend/com_ref.h"
#include "platform/d3dx9/backend/file_io.h"
#include "platform/d3dx9/backend/hierarchy_load.h"
#include "platform/d3dx9/backend/mesh_layout.h"
#include "platform/d3dx9/backend/xfile_data.h"
#include "platform/d3dx9/backend/xfile_reader.h"
#include "platform/d3dx9/d3dx9anim.h"

namespace {

using platform::d3dx9::com_ref_t;
using namespace platform::d3dx9::xfile;

// Used when the document has no AnimTicksPerSecond object with a value above zero. At this rate a
// key with time 2400 falls half a second into the animation.
constexpr double kDefaultTicksPerSecond = 4800.0;

// An object may have no type, so the pointer is tested before its GUID is read; such an object
// matches nothing here and is not standard either.
bool is(const object_t& o, const GUID& type) { return o.type && o.type->guid == type; }
bool is_standard(const object_t& o) { return o.type && StandardTemplates().Find(o.type->guid) != nullptr; }

// Packs file-order red, green, blue, alpha into a D3DCOLOR with alpha in the top byte. Channels
// are clamped to 0..1, and adding 0.5 rounds to nearest: {1, 0.5, 0, 1} gives 255, 128, 0, 255,
// which is 0xFFFF8000.
D3DCOLOR to_color(const float rgba[4]) {
  auto channel = [](float v) { return static_cast<DWORD>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

// Texture names live here as strings because the D3DXMATERIAL array built later only points at
// them. has_texture tells an empty file name from no file name at all.
struct material_t {
  D3DMATERIAL9 material{};
  std::string texture;
  bool has_texture = false;
};

// Turns one parsed document into frames, mesh containers and an animation controller. run walks
// the top-level objects, load_frame recurses through frames, and add_mesh hangs what build_mesh
// produces on a frame. Animation sets wait until all frames exist, because they look frames up by
// name. Each frame is reachable from root_ as soon as it is made, which is what lets abandon free
// a half-built tree. An instance is meant for a single run.
class loader_t {
 public:
  loader_t(const char* source, DWORD options, IDirect3DDevice9* device, ID3DXAllocateHierarchy* allocator,
           ID3DXLoadUserData* user, std::shared_ptr<parsed_file_t> parsed)
      : source_(source),
        options_(options),
        device_(device),
        allocator_(allocator),
        user_(user),
        parsed_(std::move(parsed)) {
    enum_.reset();
    *enum_.out() = CreateEnumObject(parsed_, nullptr);
  }

  // A mesh without a material list is handed over with no materials instead
  // of one plain white one.
  void keep_missing_materials() { default_material_ = false; }

  // On failure the partial tree is destroyed and neither output is written. On success the caller
  // takes over the frames and, if there were animation sets, a reference to the controller.
  HRESULT run(D3DXFRAME** root, ID3DXAnimationController** controller) {
    HRESULT hr = S_OK;
    std::vector<const object_t*> sets;
    double ticks = kDefaultTicksPerSecond;
    for (const auto& owned : parsed_->document.objects) {
      const object_t& o = *owned;
      if (is(o, TID_D3DRMFrame)) {
        D3DXFRAME* frame = nullptr;
        hr = load_frame(o, &frame, 0);
      } else if (is(o, TID_D3DRMMesh)) {
        // A mesh outside any frame gets an unnamed frame of its own.
        D3DXFRAME* frame = nullptr;
        if (SUCCEEDED(hr = new_frame(nullptr, &frame))) hr = add_mesh(frame, o);
      } else if (is(o, TID_D3DRMAnimationSet)) {
        // Only noted for now: a set may come before the frames it animates or before the tick
        // rate, and both must be known when it is loaded.
        sets.push_back(&o);
      } else if (is(o, DXFILEOBJ_AnimTicksPerSecond)) {
        data_cursor_t c(o);
        uint32_t t = 0;
        // A zero rate is ignored and the earlier value stays. If several objects give a rate, the
        // last valid one counts for every set.
        if (c.dword(&t) && t > 0) ticks = t;
      } else if (!is_standard(o) && user_) {
        hr = user_call(o, [&](ID3DXFileData* d) { return user_->LoadTopLevelData(d); });
      }
      if (FAILED(hr)) return abandon(hr);
    }
    // A document holding only animation sets or user data ends here. There is nothing to abandon,
    // since no frame was made.
    if (!root_) {
      platform::Report("%s: %s: %s", "D3DXLoadMeshHierarchyFromX", source_, "no frames or meshes");
      return D3DXERR_LOADEDMESHASNODATA;
    }
    com_ref_t<ID3DXAnimationController> anim;
    if (controller && !sets.empty()) {
      // Room for one output per named frame, one slot per set, two tracks and 30 events. The
      // output count is raised to 1 when no frame has a name, so the controller is not asked for
      // with zero outputs.
      hr = D3DXCreateAnimationController(std::max(1u, D3DXFrameNumNamedMatrices(root_)),
                                         static_cast<UINT>(sets.size()), 2, 30, anim.out());
      for (const object_t* s : sets) {
        if (FAILED(hr)) break;
        hr = load_animation_set(*s, ticks, anim.get());
      }
      // Ties the controller's outputs to the frames' own matrices, so advancing the animation
      // writes straight into the tree. The frames must therefore outlive the controller's use of
      // them.
      if (SUCCEEDED(hr)) hr = D3DXFrameRegisterNamedMatrices(root_, anim.get());
      if (FAILED(hr)) return abandon(hr);
      // The first set starts on track 0, enabled, so the caller can advance time without further
      // setup. GetAnimationSet returns a counted reference, released once the track has been given
      // the set.
      ID3DXAnimationSet* first = nullptr;
      if (SUCCEEDED(anim->GetAnimationSet(0, &first))) {
        anim->SetTrackAnimationSet(0, first);
        anim->SetTrackEnable(0, TRUE);
        first->Release();
      }
    }
    *root = root_;
    // Hands over the local reference. Without animation sets this stores null, which is still a
    // successful load.
    if (controller) *controller = anim.detach();
    return S_OK;
  }

 private:
  // Reports where in the document the object stands, as a byte offset for binary files and a line
  // for text ones, then returns the code so callers can write "return fail(...)".
  HRESULT fail(const object_t& at, const std::string& message, HRESULT hr = D3DXERR_INVALIDDATA) {
    platform::Report("%s: %s: %s %u: %s", "D3DXLoadMeshHierarchyFromX", source_,
                     parsed_->document.binary ? "offset" : "line", at.where, message.c_str());
    return hr;
  }

  // Frees everything linked under root_ through the caller's allocator, then passes the error on.
  // Clearing root_ keeps the loader from pointing at freed frames.
  HRESULT abandon(HRESULT hr) {
    if (root_) D3DXFrameDestroy(root_, allocator_);
    root_ = nullptr;
    return hr;
  }

  // Wraps the object as ID3DXFileData for one callback. The loader's reference ends when the call
  // returns, so a callee that wants to keep the data must add its own.
  template <typename F>
  HRESULT user_call(const object_t& o, F call) {
    com_ref_t<ID3DXFileData> data(CreateFileData(enum_.get(), &o));
    return call(data.get());
  }

  // A new frame, linked in at once so a later failure frees it with the rest.
  HRESULT new_frame(D3DXFRAME* parent, D3DXFRAME** out, const char* name = nullptr) {
    D3DXFRAME* frame = nullptr;
    HRESULT hr = allocator_->CreateFrame(name, &frame);
    if (FAILED(hr)) return hr;
    if (!frame) return E_OUTOFMEMORY;
    // The fields the loader relies on are set here, whatever the allocator left in them. The null
    // links matter most: the list walks below and in D3DXFrameDestroy stop only at null.
    D3DXMatrixIdentity(&frame->TransformationMatrix);
    frame->pMeshContainer = nullptr;
    frame->pFrameSibling = nullptr;
    frame->pFrameFirstChild = nullptr;
    // Appends at the end of the parent's child list, or of the top-level list when there is no
    // parent, so siblings keep document order. Top-level frames are thus siblings of root_, not
    // children of a common frame.
    D3DXFRAME** link = parent ? &parent->pFrameFirstChild : &root_;
    while (*link) link = &(*link)->pFrameSibling;
    *link = frame;
    *out = frame;
    return S_OK;
  }

  HRESULT load_frame(const object_t& object, D3DXFRAME** out, int depth) {
    (void)depth;
    // A child can be a reference to an object defined elsewhere; target() gives the object to
    // read. A frame referenced from two places is built twice, as two separate frames.
    const object_t& o = object.target();
    HRESULT hr = new_frame(parent_, out, o.name.empty() ? nullptr : o.name.c_str());
    if (FAILED(hr)) return hr;
    D3DXFRAME* frame = *out;
    for (const auto& owned : o.children) {
      const object_t& child = owned->target();
      if (is(child, TID_D3DRMFrameTransformMatrix)) {
        data_cursor_t c(child);
        // Overwrites the identity set by new_frame. The 16 floats are read in row order straight
        // into the matrix; a frame without this child keeps the identity.
        if (!c.reals(&frame->TransformationMatrix.m[0][0], 16)) return fail(child, "frame matrix cut short");
      } else if (is(child, TID_D3DRMFrame)) {
        // parent_ tells the nested call where to link its frame. It is restored before the result
        // is checked, so later siblings attach to the right parent.
        D3DXFRAME* saved = parent_;
        parent_ = frame;
        D3DXFRAME* sub = nullptr;
        hr = load_frame(child, &sub, depth + 1);
        parent_ = saved;
      } else if (is(child, TID_D3DRMMesh)) {
        hr = add_mesh(frame, child);
      } else if (!is_standard(child) && user_) {
        hr = user_call(child, [&](ID3DXFileData* d) { return user_->LoadFrameChildData(frame, d); });
      }
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  // Appends the mesh at the end of the frame's container list, so a frame with several meshes
  // keeps them in file order. A null container with success means the mesh was empty, and its user
  // children are dropped with it.
  HRESULT add_mesh(D3DXFRAME* frame, const object_t& object) {
    const object_t& o = object.target();
    std::vector<const object_t*> user_children;
    D3DXMESHCONTAINER* container = nullptr;
    HRESULT hr = build_mesh(o, &container, &user_children);
    if (FAILED(hr)) return hr;
    if (!container) return S_OK;
    D3DXMESHCONTAINER** link = &frame->pMeshContainer;
    while (*link) link = &(*link)->pNextMeshContainer;
    *link = container;
    // The callbacks run after the container is linked: they receive a finished container, and if
    // one fails the container is freed with the rest of the tree.
    if (user_)
      for (const object_t* child : user_children) {
        hr = user_call(*child, [&](ID3DXFileData* d) { return user_->LoadMeshChildData(container, d); });
        if (FAILED(hr)) return hr;
      }
    return S_OK;
  }

  // Reads the vertices and faces, then the optional children, builds one drawn vertex per distinct
  // vertex and normal pair, fills an ID3DXMesh sorted by material, and passes it with adjacency
  // and skin to the allocator. Leaves *container untouched and returns S_OK if there is nothing to
  // draw.
  HRESULT build_mesh(const object_t& o, D3DXMESHCONTAINER** container, std::vector<const object_t*>* user) {
    data_cursor_t c(o);
    uint32_t position_count = 0, face_count = 0;
    // A position takes 12 bytes. Comparing the count with what is left, by division, bounds it
    // before memory is allocated and cannot overflow as a multiplication could.
    if (!c.dword(&position_count) || position_count > c.left() / 12)
      return fail(o, "mesh vertices cut short");
    // Exporters write empty meshes for helper objects: they are skipped.
    if (position_count == 0) return S_OK;
    std::vector<D3DXVECTOR3> positions(position_count);
    c.reals(&positions[0].x, size_t{position_count} * 3);
    // Each face has at least its corner count of 4 bytes, which gives an upper bound before the
    // reserves below.
    if (!c.dword(&face_count) || face_count > c.left() / 4) return fail(o, "mesh faces cut short");
    // Triangles as corners into the file's vertex list, with their polygon.
    std::vector<uint32_t> corners;
    std::vector<uint32_t> polygon_of;
    std::vector<uint32_t> polygon_first;  // first corner of each polygon in `corners` order
    corners.reserve(size_t{face_count} * 3);
    std::vector<uint32_t> polygon_corners;
    std::vector<uint32_t> polygon_offsets;
    polygon_corners.reserve(size_t{face_count} * 3);
    polygon_offsets.reserve(size_t{face_count} + 1);
    for (uint32_t f = 0; f < face_count; ++f) {
      uint32_t n = 0;
      if (!c.dword(&n) || n > c.left() / 4) return fail(o, "mesh face cut short");
      if (n < 3) return fail(o, "face with fewer than three corners");
      // Polygon f owns the corners from polygon_offsets[f] up to polygon_offsets[f + 1]. A quad
      // followed by a triangle gives offsets 0, 4 and, with the closing entry added after the
      // loop, 7.
      polygon_offsets.push_back(static_cast<uint32_t>(polygon_corners.size()));
      const size_t first = polygon_corners.size();
      polygon_corners.resize(first + n);
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t& index = polygon_corners[first + k];
        c.dword(&index);
        // Checked here once, so everything later can use a corner as an index into the positions,
        // texture coordinates and colours without testing again.
        if (index >= position_count) return fail(o, "vertex index out of range");
      }
    }
    polygon_offsets.push_back(static_cast<uint32_t>(polygon_corners.size()));

    const object_t* normals = nullptr;
    const object_t* texcoords = nullptr;
    const object_t* colors = nullptr;
    const object_t* material_list = nullptr;
    const object_t* decl_data = nullptr;
    std::vector<const object_t*> skin_weights;
    // Children are sorted first and read afterwards, so their order in the file does not matter.
    // If one kind appears twice the last wins, except skin weights, where each object is one bone.
    for (const auto& owned : o.children) {
      const object_t& child = owned->target();
      if (is(child, TID_D3DRMMeshNormals))
        normals = &child;
      else if (is(child, TID_D3DRMMeshTextureCoords))
        texcoords = &child;
      else if (is(child, TID_D3DRMMeshVertexColors))
        colors = &child;
      else if (is(child, TID_D3DRMMeshMaterialList))
        material_list = &child;
      else if (is(child, DXFILEOBJ_SkinWeights))
        skin_weights.push_back(&child);
      else if (is(child, DXFILEOBJ_DeclData))
        decl_data = &child;
      else if (!is_standard(child))
        user->push_back(&child);
    }

    // Normals per polygon corner, when given.
    std::vector<D3DXVECTOR3> normal_values;
    // Runs parallel to polygon_corners: entry i is the normal index of corner i. That is why the
    // normal faces must match the mesh faces in number and in corner count.
    std::vector<uint32_t> normal_corners;
    if (normals) {
      data_cursor_t n(*normals);
      uint32_t count = 0, faces = 0;
      if (!n.dword(&count) || count > n.left() / 12) return fail(*normals, "normals cut short");
      normal_values.resize(count);
      if (count) n.reals(&normal_values[0].x, size_t{count} * 3);
      if (!n.dword(&faces) || faces != face_count)
        return fail(*normals, "normal faces do not match the mesh faces");
      normal_corners.reserve(polygon_corners.size());
      for (uint32_t f = 0; f < faces; ++f) {
        uint32_t k = 0;
        if (!n.dword(&k) || k != polygon_offsets[f + 1] - polygon_offsets[f])
          return fail(*normals, "normal face does not match its mesh face");
        for (uint32_t i = 0; i < k; ++i) {
          uint32_t index = 0;
          if (!n.dword(&index)) return fail(*normals, "normal face cut short");
          if (index >= count) return fail(*normals, "normal index out of range");
          normal_corners.push_back(index);
        }
      }
    }
    std::vector<float> uv;
    if (texcoords) {
      data_cursor_t t(*texcoords);
      uint32_t count = 0;
      // Coordinates are per file vertex with no index list of their own, so the count must equal
      // the vertex count exactly. Each pair takes 8 bytes.
      if (!t.dword(&count) || count != position_count || count > t.left() / 8)
        return fail(*texcoords, "texture coordinates do not match the vertices");
      uv.resize(size_t{count} * 2);
      if (count) t.reals(uv.data(), uv.size());
    }
    std::vector<D3DCOLOR> vertex_colors;
    if (colors) {
      data_cursor_t v(*colors);
      uint32_t count = 0;
      if (!v.dword(&count) || count > v.left() / 20) return fail(*colors, "vertex colours cut short");
      // Vertices the list does not mention stay opaque white. Each entry takes 20 bytes, an index
      // and four floats, and a repeated index keeps its last colour.
      vertex_colors.assign(position_count, 0xFFFFFFFFu);
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        float rgba[4];
        v.dword(&index);
        v.reals(rgba, 4);
        if (index >= position_count) return fail(*colors, "vertex colour index out of range");
        vertex_colors[index] = to_color(rgba);
      }
    }

    // Vertex data by declaration: normals, texture coordinates and colours of
    // each file vertex, where the mesh has no child of its own for them.
    std::vector<D3DXVECTOR3> decl_normals;
    if (decl_data) {
      // A null output tells read_decl_data to leave that kind alone, so a dedicated child takes
      // precedence over the declaration.
      const HRESULT hr = read_decl_data(*decl_data, position_count, normals ? nullptr : &decl_normals,
                                        texcoords ? nullptr : &uv, colors ? nullptr : &vertex_colors);
      if (FAILED(hr)) return hr;
    }
    const bool has_normals = normals || !decl_normals.empty();
    const bool has_uv = !uv.empty();
    const bool has_colors = !vertex_colors.empty();
    if (!normals && has_normals) {
      // One normal per file vertex: each corner takes its vertex's.
      normal_values = std::move(decl_normals);
      // Both halves of every pair are now the same index, so corners sharing a file vertex also
      // share a drawn vertex and nothing is split.
      normal_corners = polygon_corners;
    }

    // Materials and the material of each polygon.
    std::vector<material_t> materials;
    std::vector<uint32_t> polygon_material(face_count, 0);
    if (material_list) {
      data_cursor_t m(*material_list);
      uint32_t count = 0, indexed = 0;
      if (!m.dword(&count) || !m.dword(&indexed) || indexed > m.left() / 4)
        return fail(*material_list, "material list cut short");
      if (count == 0 || count > 0xFFFF) return fail(*material_list, "bad material count");
      // Carries the last index read past the end of a short list: with five faces and the list 0,
      // 2 the polygons get 0, 2, 2, 2, 2. An empty list leaves all of them on material 0.
      uint32_t last = 0;
      for (uint32_t f = 0; f < indexed; ++f) {
        m.dword(&last);
        if (last >= count) return fail(*material_list, "material index out of range");
        if (f < face_count) polygon_material[f] = last;
      }
      // Faces beyond the list take its last entry.
      for (uint32_t f = indexed; f < face_count; ++f) polygon_material[f] = last;
      // Sized by the stated count, not by the materials found. Missing ones stay zeroed, so every
      // index checked above has an entry; materials beyond the count are skipped.
      materials.resize(count);
      size_t next = 0;
      for (const auto& owned : material_list->children) {
        const object_t& mat = owned->target();
        if (!is(mat, TID_D3DRMMaterial) || next >= count) continue;
        if (!read_material(mat, &materials[next++])) return fail(mat, "material cut short");
      }
    } else if (default_material_) {
      materials.resize(1);
      materials[0].material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    }

    // Drawn vertices: one per distinct (file vertex, normal) pair.
    std::vector<uint32_t> vertex_source;  // file vertex of each drawn vertex
    std::vector<uint32_t> vertex_normal;
    // Maps each polygon corner to its drawn vertex. Triangles are built from this, never from the
    // file's own indices.
    std::vector<uint32_t> corner_vertex(polygon_corners.size());
    if (has_normals) {
      // Numbered in the order of each pair's first corner.
      const std::vector<uint32_t> first =
          platform::d3dx9::FirstOfSamePair(polygon_corners, normal_corners, position_count);
      vertex_source.reserve(position_count);
      vertex_normal.reserve(position_count);
      for (size_t i = 0; i < polygon_corners.size(); ++i) {
        // A repeated pair refers back to an earlier corner, whose drawn vertex is already set
        // because corners are visited in order. For pairs (4,0), (5,0), (4,0), (4,1) the corners
        // get drawn vertices 0, 1, 0, 2.
        if (first[i] != i) {
          corner_vertex[i] = corner_vertex[first[i]];
          continue;
        }
        corner_vertex[i] = static_cast<uint32_t>(vertex_source.size());
        vertex_source.push_back(polygon_corners[i]);
        vertex_normal.push_back(normal_corners[i]);
      }
    } else {
      // Without normals nothing needs splitting, so drawn vertices are the file's vertices one to
      // one, including any no face uses. The branch above keeps only vertices that a face uses.
      vertex_source.resize(position_count);
      for (uint32_t v = 0; v < position_count; ++v) vertex_source[v] = v;
      corner_vertex = polygon_corners;
    }
    // Triangle fans, in material order (stable), so each material is one range.
    struct triangle_t {
      uint32_t material, a, b, c;
    };
    std::vector<triangle_t> triangles;
    triangles.reserve(polygon_corners.size());
    for (uint32_t f = 0; f < face_count; ++f) {
      const uint32_t first = polygon_offsets[f];
      // Fans around the polygon's first corner: corners 0 1 2 3 become (0,1,2) and (0,2,3). A
      // polygon of n corners gives n - 2 triangles, so the reserve above is never exceeded.
      for (uint32_t k = first + 1; k + 1 < polygon_offsets[f + 1]; ++k)
        triangles.push_back(
            {polygon_material[f], corner_vertex[first], corner_vertex[k], corner_vertex[k + 1]});
    }
    // The attribute table below opens a new range whenever the material changes. Unsorted
    // triangles would give one material several ranges; the stable sort keeps file order within
    // each.
    auto by_material = [](const triangle_t& x, const triangle_t& y) { return x.material < y.material; };
    if (!std::is_sorted(triangles.begin(), triangles.end(), by_material))
      std::stable_sort(triangles.begin(), triangles.end(), by_material);
    const DWORD vertex_count = static_cast<DWORD>(vertex_source.size());
    const DWORD triangle_count = static_cast<DWORD>(triangles.size());
    if (vertex_count == 0 || triangle_count == 0) return S_OK;

    DWORD fvf = D3DFVF_XYZ;
    if (has_normals) fvf |= D3DFVF_NORMAL;
    if (has_colors) fvf |= D3DFVF_DIFFUSE;
    if (has_uv) fvf |= D3DFVF_TEX1;
    DWORD options = options_ & ~D3DXMESH_32BIT;
    // Up to 65535 vertices use 16-bit indices, the highest being 65534, unless the caller asked
    // for 32 bits. From 65536 on the wide format is forced, as the index writes below depend on
    // this flag.
    if (vertex_count > 0xFFFF || (options_ & D3DXMESH_32BIT)) options |= D3DXMESH_32BIT;
    com_ref_t<ID3DXMesh> mesh;
    HRESULT hr = D3DXCreateMeshFVF(triangle_count, vertex_count, options, fvf, device_, mesh.out());
    if (FAILED(hr)) return fail(o, "the mesh cannot be made", hr);
    const UINT stride = mesh->GetNumBytesPerVertex();
    void* vb = nullptr;
    if (FAILED(hr = mesh->LockVertexBuffer(0, &vb))) return hr;
    auto* out = static_cast<uint8_t*>(vb);
    // Fields are written in the order the vertex format fixes: position, normal, diffuse colour,
    // texture coordinates. Absent ones take no space, hence the running pointer instead of fixed
    // offsets.
    for (DWORD v = 0; v < vertex_count; ++v) {
      uint8_t* p = out + size_t{v} * stride;
      const uint32_t src = vertex_source[v];
      std::memcpy(p, &positions[src], 12);
      p += 12;
      if (has_normals) {
        std::memcpy(p, &normal_values[vertex_normal[v]], 12);
        p += 12;
      }
      if (has_colors) {
        std::memcpy(p, &vertex_colors[src], 4);
        p += 4;
      }
      if (has_uv) std::memcpy(p, &uv[size_t{src} * 2], 8);
    }
    mesh->UnlockVertexBuffer();
    void* ib = nullptr;
    if (FAILED(hr = mesh->LockIndexBuffer(0, &ib))) return hr;
    const bool wide = options & D3DXMESH_32BIT;
    for (DWORD t = 0; t < triangle_count; ++t) {
      const uint32_t idx[3] = {triangles[t].a, triangles[t].b, triangles[t].c};
      for (int k = 0; k < 3; ++k) {
        if (wide)
          static_cast<uint32_t*>(ib)[t * 3 + k] = idx[k];
        else
          static_cast<uint16_t*>(ib)[t * 3 + k] = static_cast<uint16_t>(idx[k]);
      }
    }
    mesh->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    mesh->LockAttributeBuffer(0, &attributes);
    std::vector<D3DXATTRIBUTERANGE> table;
    for (DWORD t = 0; t < triangle_count; ++t) {
      attributes[t] = triangles[t].material;
      const uint32_t lo = std::min({triangles[t].a, triangles[t].b, triangles[t].c});
      const uint32_t hi = std::max({triangles[t].a, triangles[t].b, triangles[t].c});
      // Starts a range at triangle t with a face count of zero, which the increment at the end of
      // the loop body raises for every triangle, the first included.
      if (table.empty() || table.back().AttribId != triangles[t].material) {
        table.push_back({triangles[t].material, t, 0, lo, hi - lo + 1});
      } else {
        D3DXATTRIBUTERANGE& r = table.back();
        // Widens the vertex range to cover this triangle, with the old end taken before the start
        // moves. A range from triangle (2,3,4) has start 2 and count 3; adding (0,5,3) gives end
        // 6, start 0 and count 6.
        const uint32_t end = std::max(r.VertexStart + r.VertexCount, hi + 1);
        r.VertexStart = std::min(r.VertexStart, lo);
        r.VertexCount = end - r.VertexStart;
      }
      ++table.back().FaceCount;
    }
    mesh->UnlockAttributeBuffer();
    mesh->SetAttributeTable(table.data(), static_cast<DWORD>(table.size()));

    // Adjacency across edges between the same file vertices.
    std::vector<uint32_t> indices(size_t{triangle_count} * 3);
    for (DWORD t = 0; t < triangle_count; ++t) {
      indices[t * 3] = triangles[t].a;
      indices[t * 3 + 1] = triangles[t].b;
      indices[t * 3 + 2] = triangles[t].c;
    }
    // Gives all drawn copies of a file vertex one representative, the first copy. If drawn
    // vertices 0 and 5 both come from file vertex 3, reps[5] is 0, so triangles still count as
    // neighbours across an edge whose normals differ.
    std::vector<uint32_t> first_of(position_count, UINT32_MAX);
    std::vector<uint32_t> reps(vertex_count);
    for (DWORD v = 0; v < vertex_count; ++v) {
      uint32_t& f = first_of[vertex_source[v]];
      if (f == UINT32_MAX) f = v;
      reps[v] = f;
    }
    std::vector<DWORD> adjacency(size_t{triangle_count} * 3);
    platform::d3dx9::AdjacencyFromIndices(indices, reps, adjacency.data());

    com_ref_t<ID3DXSkinInfo> skin;
    if (!skin_weights.empty()) {
      if (FAILED(hr = D3DXCreateSkinInfoFVF(vertex_count, fvf, static_cast<DWORD>(skin_weights.size()),
                                            skin.out())))
        return hr;
      // Drawn vertices of each file vertex.
      std::vector<uint32_t> starts(position_count + 1, 0);
      for (uint32_t src : vertex_source) ++starts[src + 1];
      for (uint32_t v = 0; v < position_count; ++v) starts[v + 1] += starts[v];
      std::vector<uint32_t> copies(vertex_count);
      // A moving write position per file vertex. It is a separate copy because starts itself is
      // needed unchanged when the bones are read.
      std::vector<uint32_t> fill(starts.begin(), starts.end() - 1);
      for (DWORD v = 0; v < vertex_count; ++v) copies[fill[vertex_source[v]]++] = v;
      for (DWORD bone = 0; bone < skin_weights.size(); ++bone) {
        const object_t& w = *skin_weights[bone];
        data_cursor_t s(w);
        std::string_view name;
        uint32_t count = 0;
        if (!s.string(&name) || !s.dword(&count) || count > s.left() / 8)
          return fail(w, "skin weights cut short");
        std::vector<uint32_t> file_vertices(count);
        std::vector<float> weights(count);
        // The file lists all the indices first, then all the weights, then the bone's offset
        // matrix, so the reads must stay in this order.
        for (uint32_t i = 0; i < count; ++i) s.dword(&file_vertices[i]);
        if (count) s.reals(weights.data(), count);
        D3DXMATRIX offset;
        if (!s.reals(&offset.m[0][0], 16)) return fail(w, "skin weights cut short");
        std::vector<DWORD> drawn;
        std::vector<float> drawn_weights;
        for (uint32_t i = 0; i < count; ++i) {
          if (file_vertices[i] >= position_count) return fail(w, "skin vertex index out of range");
          // A weight applies to every drawn copy of its file vertex. Giving it to just one would
          // tear the skin apart where normals split the vertex. A vertex that is not drawn has no
          // copies and adds nothing.
          for (uint32_t k = starts[file_vertices[i]]; k < starts[file_vertices[i] + 1]; ++k) {
            drawn.push_back(copies[k]);
            drawn_weights.push_back(weights[i]);
          }
        }
        // The name is a view that need not end in a null character, so it is copied into a string
        // for the call.
        skin->SetBoneName(bone, std::string(name).c_str());
        skin->SetBoneOffsetMatrix(bone, &offset);
        skin->SetBoneInfluence(bone, static_cast<DWORD>(drawn.size()), drawn.data(), drawn_weights.data());
      }
    }

    std::vector<D3DXMATERIAL> handed(materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
      handed[i].MatD3D = materials[i].material;
      // Points into the local materials, valid only until this method returns. The allocator has
      // to copy the name if its container keeps it.
      handed[i].pTextureFilename = materials[i].has_texture ? materials[i].texture.data() : nullptr;
    }
    D3DXMESHDATA data{D3DXMESHTYPE_MESH, mesh.get()};
    // The mesh, skin, materials and adjacency all belong to this method and go away when it
    // returns, so the allocator must add references to the first two and copy the arrays. No
    // effects are passed, and an unnamed mesh passes a null name.
    hr = allocator_->CreateMeshContainer(o.name.empty() ? nullptr : o.name.c_str(), &data, handed.data(),
                                         nullptr, static_cast<DWORD>(handed.size()), adjacency.data(),
                                         skin.get(), container);
    // add_mesh walks this link until null, so it must not hold whatever the allocator left there.
    if (SUCCEEDED(hr) && *container) (*container)->pNextMeshContainer = nullptr;
    return hr;
  }

  // A DeclData object: vertex elements, then each file vertex's values of
  // every element back to back. Float normals, the first float texture
  // coordinates and the first colour are taken (each only where its output is
  // given); other elements are passed over.
  HRESULT read_decl_data(const object_t& o, uint32_t vertex_count, std::vector<D3DXVECTOR3>* normals,
                         std::vector<float>* uv, std::vector<D3DCOLOR>* colors) {
    data_cursor_t c(o);
    uint32_t count = 0;
    // Each element takes four dwords, 16 bytes. The loop can therefore read them without checking
    // every call.
    if (!c.dword(&count) || count > c.left() / 16) return fail(o, "vertex declaration cut short");
    struct element_t {
      uint32_t type, usage, index, offset;
    };
    std::vector<element_t> elements(count);
    uint32_t stride = 0;
    for (element_t& e : elements) {
      uint32_t method = 0;
      c.dword(&e.type);
      c.dword(&method);
      c.dword(&e.usage);
      c.dword(&e.index);
      // The range is tested before the cast to BYTE; otherwise a type of 256 would be cut to 0 and
      // pass for a valid one.
      const UINT size =
          e.type < D3DDECLTYPE_UNUSED ? platform::d3d9::decl_type_size(static_cast<BYTE>(e.type)) : 0;
      if (size == 0) return fail(o, "unknown vertex element type");
      // Elements are packed with no padding: a FLOAT3 followed by a FLOAT2 get offsets 0 and 12,
      // with a stride of 20.
      e.offset = stride;
      stride += size;
    }
    uint32_t dwords = 0;
    if (!c.dword(&dwords) || dwords > c.left() / 4) return fail(o, "vertex data cut short");
    // Compared in 64 bits so that a large stride times the vertex count cannot wrap round and
    // match by chance. Once it holds, every access below stays inside the data.
    if (uint64_t{dwords} * 4 != uint64_t{stride} * vertex_count)
      return fail(o, "vertex data does not match the vertices");
    // The values begin where the cursor stands: with 100 bytes of data and 60 left, that is byte
    // 40.
    const uint8_t* data = o.data.data() + (o.data.size() - c.left());
    // Calls take with each vertex number and the address of its value. The callers use memcpy
    // since these addresses need not be aligned.
    auto each = [&](const element_t& e, auto&& take) {
      for (uint32_t v = 0; v < vertex_count; ++v) take(v, data + size_t{v} * stride + e.offset);
    };
    bool have_normals = false, have_uv = false, have_colors = false;
    for (const element_t& e : elements) {
      if (normals && !have_normals && e.usage == D3DDECLUSAGE_NORMAL && e.type == D3DDECLTYPE_FLOAT3) {
        have_normals = true;
        normals->resize(vertex_count);
        each(e, [&](uint32_t v, const uint8_t* p) { std::memcpy(&(*normals)[v], p, 12); });
      } else if (uv && !have_uv && e.usage == D3DDECLUSAGE_TEXCOORD && e.index == 0 &&
                 e.type == D3DDECLTYPE_FLOAT2) {
        have_uv = true;
        uv->resize(size_t{vertex_count} * 2);
        each(e, [&](uint32_t v, const uint8_t* p) { std::memcpy(&(*uv)[size_t{v} * 2], p, 8); });
      } else if (colors && !have_colors && e.usage == D3DDECLUSAGE_COLOR && e.index == 0 &&
                 e.type == D3DDECLTYPE_D3DCOLOR) {
        // These values are already packed D3DCOLORs, so they are copied as they are, without
        // to_color.
        have_colors = true;
        colors->resize(vertex_count);
        each(e, [&](uint32_t v, const uint8_t* p) { std::memcpy(&(*colors)[v], p, 4); });
      }
    }
    return S_OK;
  }

  static bool read_material(const object_t& mat, material_t* out) {
    data_cursor_t c(mat);
    // Four floats of diffuse, one of power, three of specular and three of emissive. The last two
    // have no alpha in the file and get 1; ambient stays zero from the initialiser.
    float v[11];
    if (!c.reals(v, 11)) return false;
    D3DMATERIAL9& m = out->material;
    m.Diffuse = {v[0], v[1], v[2], v[3]};
    m.Power = v[4];
    m.Specular = {v[5], v[6], v[7], 1.0f};
    m.Emissive = {v[8], v[9], v[10], 1.0f};
    for (const auto& owned : mat.children) {
      const object_t& child = owned->target();
      if (!is(child, TID_D3DRMTextureFilename)) continue;
      data_cursor_t t(child);
      std::string_view name;
      if (!t.string(&name)) return false;
      out->texture = std::string(name);
      out->has_texture = true;
    }
    return true;
  }

  // Makes one looping set in which each Animation child becomes one animation, named after the
  // frame it refers to. Needs root_ to be complete, as frames are searched for their rest pose.
  HRESULT load_animation_set(const object_t& o, double ticks, ID3DXAnimationController* controller) {
    // Counted beforehand because the set is created with a fixed number of animation slots.
    size_t animations = 0;
    for (const auto& owned : o.children)
      if (is(owned->target(), TID_D3DRMAnimation)) ++animations;
    com_ref_t<ID3DXKeyframedAnimationSet> set;
    HRESULT hr = D3DXCreateKeyframedAnimationSet(o.name.c_str(), ticks, D3DXPLAY_LOOP,
                                                 static_cast<UINT>(animations), 0, nullptr, set.out());
    if (FAILED(hr)) return hr;
    for (const auto& owned : o.children) {
      const object_t& a = owned->target();
      if (!is(a, TID_D3DRMAnimation)) continue;
      std::string frame_name;
      std::vector<D3DXKEY_VECTOR3> scales, translations;
      std::vector<D3DXKEY_QUATERNION> rotations;
      for (const auto& child_owned : a.children) {
        const object_t& child = *child_owned;
        if (is(child, TID_D3DRMFrame)) {
          frame_name = child.name;
          continue;
        }
        if (!is(child, TID_D3DRMAnimationKey)) continue;
        data_cursor_t c(child);
        uint32_t type = 0, count = 0;
        if (!c.dword(&type) || !c.dword(&count) || count > c.left() / 8)
          return fail(child, "animation keys cut short");
        // Floats per key, by key type: rotation, scale, translation, an unsupported type, and
        // matrix. Requiring n to equal the entry also keeps it within the 16 floats of v.
        static constexpr uint32_t kValues[5] = {4, 3, 3, 0, 16};
        if (type > 4 || type == 3) return fail(child, "unknown animation key type");
        for (uint32_t k = 0; k < count; ++k) {
          uint32_t time = 0, n = 0;
          float v[16];
          if (!c.dword(&time) || !c.dword(&n)) return fail(child, "animation key cut short");
          if (n != kValues[type]) return fail(child, "animation key of the wrong size");
          if (!c.reals(v, n)) return fail(child, "animation key cut short");
          const float t = static_cast<float>(time);
          if (type == 0) {
            // The file stores w first while D3DXQUATERNION takes it last, so file values 1, 0, 0,
            // 0 become (0, 0, 0, 1), the identity rotation.
            rotations.push_back({t, D3DXQUATERNION(v[1], v[2], v[3], v[0])});
          } else if (type == 1) {
            scales.push_back({t, D3DXVECTOR3(v[0], v[1], v[2])});
          } else if (type == 2) {
            translations.push_back({t, D3DXVECTOR3(v[0], v[1], v[2])});
          } else {
            // A matrix key is split into one key in each of the three channels at the same time,
            // since the set stores scale, rotation and translation separately.
            D3DXMATRIX m(v);
            D3DXVECTOR3 s, tr;
            D3DXQUATERNION r;
            D3DXMatrixDecompose(&s, &r, &tr, &m);
            scales.push_back({t, s});
            rotations.push_back({t, r});
            translations.push_back({t, tr});
          }
        }
      }
      // Channels without keys hold the frame's own pose.
      if (const D3DXFRAME* frame = D3DXFrameFind(root_, frame_name.c_str());
          frame && (scales.empty() || rotations.empty() || translations.empty())) {
        D3DXVECTOR3 s, tr;
        D3DXQUATERNION r;
        D3DXMATRIX m = frame->TransformationMatrix;
        D3DXMatrixDecompose(&s, &r, &tr, &m);
        // One key at time 0 makes the channel constant. Without it an animation holding only
        // rotations would lose the frame's own position and scale. If the frame is not found, the
        // channels stay as read.
        if (scales.empty()) scales.push_back({0.0f, s});
        if (rotations.empty()) rotations.push_back({0.0f, r});
        if (translations.empty()) translations.push_back({0.0f, tr});
      }
      hr = set->RegisterAnimationSRTKeys(frame_name.c_str(), static_cast<UINT>(scales.size()),
                                         static_cast<UINT>(rotations.size()),
                                         static_cast<UINT>(translations.size()), scales.data(),
                                         rotations.data(), translations.data(), nullptr);
      if (FAILED(hr)) return hr;
    }
    return controller->RegisterAnimationSet(set.get());
  }

  const char* source_;
  DWORD options_;
  IDirect3DDevice9* device_;
  ID3DXAllocateHierarchy* allocator_;
  ID3DXLoadUserData* user_;
  // Owns the parsed objects. The raw object pointers used throughout the loader point into it, so
  // it must live as long as they are in use.
  std::shared_ptr<parsed_file_t> parsed_;
  com_ref_t<ID3DXFileEnumObject> enum_;
  // First of the top-level frames and the start of everything abandon frees. After a successful
  // run it belongs to the caller.
  D3DXFRAME* root_ = nullptr;
  D3DXFRAME* parent_ = nullptr;
  bool default_material_ = true;
};

// Shared by all the entry points. Clears the outputs before parsing, so after a later failure the
// caller sees null rather than an old pointer. user_data and controller may be null; data,
// allocator and root may not.
HRESULT load_hierarchy(const char* source, const void* data, size_t size, DWORD options,
                       IDirect3DDevice9* device, ID3DXAllocateHierarchy* allocator,
                       ID3DXLoadUserData* user_data, D3DXFRAME** root,
                       ID3DXAnimationController** controller, bool keep_missing_materials = false) {
  if (!data || !allocator || !root) return D3DERR_INVALIDCALL;
  *root = nullptr;
  if (controller) *controller = nullptr;
  auto parsed = std::make_shared<parsed_file_t>();
  // Parsing works on a copy held with the document, while is_standard looks types up in
  // StandardTemplates() itself.
  parsed->templates = StandardTemplates();
  std::string error;
  if (!ParseDocument(data, size, &parsed->templates, &parsed->document, &error)) {
    platform::Report("%s: %s: %s", "D3DXLoadMeshHierarchyFromX", source, error.c_str());
    return D3DXFERR_PARSEERROR;
  }
  loader_t loader(source, options, device, allocator, user_data, std::move(parsed));
  if (keep_missing_materials) loader.keep_missing_materials();
  return loader.run(root, controller);
}

}  // namespace

namespace platform::d3dx9 {

// Loads frames and meshes only: with no controller the animation sets are skipped, and with no
// user data interface unknown objects are ignored. A mesh without a material list reaches the
// allocator with a material count of 0.
HRESULT LoadHierarchyKeepingMaterials(const void* data, size_t size, DWORD options, IDirect3DDevice9* device,
                                      ID3DXAllocateHierarchy* allocator, D3DXFRAME** root) {
  return load_hierarchy(MemorySourceName(), data, size, options, device, allocator, nullptr, root, nullptr,
                        true);
}

}  // namespace platform::d3dx9

namespace {

// Counts the frame, its later siblings and everything below them. Frames sharing a name are
// counted separately, so the total can exceed the number of distinct names.
void count_named(const D3DXFRAME* frame, UINT* count) {
  for (; frame; frame = frame->pFrameSibling) {
    if (frame->Name) ++*count;
    count_named(frame->pFrameFirstChild, count);
  }
}

}  // namespace

HRESULT D3DXLoadMeshHierarchyFromXInMemory(const void* data, DWORD size, DWORD options,
                                           IDirect3DDevice9* device, ID3DXAllocateHierarchy* allocator,
                                           ID3DXLoadUserData* user_data, D3DXFRAME** root,
                                           ID3DXAnimationController** controller) {
  return load_hierarchy(platform::d3dx9::MemorySourceName(), data, size, options, device, allocator,
                        user_data, root, controller);
}

// Reads the whole file into memory first. The buffer lives until load_hierarchy returns. If
// reading fails, the outputs are left as they were.
HRESULT D3DXLoadMeshHierarchyFromXA(const char* path, DWORD options, IDirect3DDevice9* device,
                                    ID3DXAllocateHierarchy* allocator, ID3DXLoadUserData* user_data,
                                    D3DXFRAME** root, ID3DXAnimationController** controller) {
  if (!path) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  const HRESULT hr = platform::d3dx9::ReadWholeFile("D3DXLoadMeshHierarchyFromX", path, &bytes);
  if (FAILED(hr)) return hr;
  return load_hierarchy(path, bytes.data(), bytes.size(), options, device, allocator, user_data, root,
                        controller);
}

// Destroys the given frame together with its later siblings and all they contain. Called on a
// frame inside a larger tree, it would leave the link that led there dangling, so it belongs at
// the head of a list.
HRESULT D3DXFrameDestroy(D3DXFRAME* root, ID3DXAllocateHierarchy* allocator) {
  if (!root || !allocator) return D3DERR_INVALIDCALL;
  // Siblings iteratively, children recursively (depth is the tree's height).
  while (root) {
    // Read before DestroyFrame, after which the frame may no longer be touched. Containers are
    // handled the same way, with their next link saved first.
    D3DXFRAME* sibling = root->pFrameSibling;
    if (root->pFrameFirstChild) D3DXFrameDestroy(root->pFrameFirstChild, allocator);
    D3DXMESHCONTAINER* container = root->pMeshContainer;
    while (container) {
      D3DXMESHCONTAINER* next = container->pNextMeshContainer;
      allocator->DestroyMeshContainer(container);
      container = next;
    }
    allocator->DestroyFrame(root);
    root = sibling;
  }
  return S_OK;
}

// Searches depth first: a frame, then its children, then its next sibling, so with duplicate names
// the first in that order is returned. An empty name matches a frame without a name; a null name
// matches nothing.
D3DXFRAME* D3DXFrameFind(const D3DXFRAME* root, const char* name) {
  for (const D3DXFRAME* f = root; f; f = f->pFrameSibling) {
    if (f->Name && name && std::strcmp(f->Name, name) == 0) return const_cast<D3DXFRAME*>(f);
    if (!f->Name && name && !*name) return const_cast<D3DXFRAME*>(f);
    if (D3DXFRAME* found = D3DXFrameFind(f->pFrameFirstChild, name)) return found;
  }
  return nullptr;
}

// Links the child after the existing children, and any siblings it already has come along. It must
// not be in this list already: appending the last child again would link it to itself, and list
// walks would never end.
HRESULT D3DXFrameAppendChild(D3DXFRAME* parent, const D3DXFRAME* child) {
  if (!parent || !child) return D3DERR_INVALIDCALL;
  D3DXFRAME** link = &parent->pFrameFirstChild;
  while (*link) link = &(*link)->pFrameSibling;
  *link = const_cast<D3DXFRAME*>(child);
  return S_OK;
}

UINT D3DXFrameNumNamedMatrices(const D3DXFRAME* root) {
  UINT count = 0;
  count_named(root, &count);
  return count;
}

// Registers the address of each named frame's matrix, not its value, visiting children before the
// next sibling. Stops at the first failure, leaving earlier registrations in place. A null root
// registers nothing and succeeds.
HRESULT D3DXFrameRegisterNamedMatrices(D3DXFRAME* root, ID3DXAnimationController* controller) {
  if (!controller) return D3DERR_INVALIDCALL;
  for (D3DXFRAME* f = root; f; f = f->pFrameSibling) {
    if (f->Name) {
      const HRESULT hr =
          controller->RegisterAnimationOutput(f->Name, &f->TransformationMatrix, nullptr, nullptr, nullptr);
      if (FAILED(hr)) return hr;
    }
    if (f->pFrameFirstChild) {
      const HRESULT hr = D3DXFrameRegisterNamedMatrices(f->pFrameFirstChild, controller);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}
