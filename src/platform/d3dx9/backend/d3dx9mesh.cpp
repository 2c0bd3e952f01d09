/*
 * Implements a mesh as one vertex buffer and one index buffer on a Direct3D 9 device, together
 * with the helpers that translate between FVF codes and vertex declarations. The public creation
 * functions and both clone methods lead to mesh_t::Create, which validates the sizes and allocates
 * the buffers; FVF callers first expand their code into a declaration. The declaration, its stride
 * and the FVF inside a mesh describe one layout and have to change together. Drawing picks the FVF
 * when the layout has one and a declaration object otherwise. The normal computation at the end
 * works through the public mesh interface alone.
 */
#include "platform/d3dx9/d3dx9mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/d3d9/vertex_layout.h"
#include "platform/d3dx9/backend/com_ref.h"
#include "platform/d3dx9/backend/mesh_layout.h"

namespace {

using platform::d3dx9::com_object_t;
using platform::d3dx9::com_ref_t;
using platform::d3dx9::find_element;

// Fixes stream 0 and the default method, so whatever D3DXDeclaratorFromFVF builds has a single
// stream.
D3DVERTEXELEMENT9 element(WORD offset, BYTE type, BYTE usage, BYTE index = 0) {
  return {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

// Compares field by field; D3DXFVFFromDeclarator relies on it to prove that a layout survives the
// round trip through an FVF.
bool same_element(const D3DVERTEXELEMENT9& a, const D3DVERTEXELEMENT9& b) {
  return a.Stream == b.Stream && a.Offset == b.Offset && a.Type == b.Type && a.Method == b.Method &&
         a.Usage == b.Usage && a.UsageIndex == b.UsageIndex;
}

// The system memory flag wins when both flags are set, and neither flag means the default pool.
D3DPOOL pool_of(DWORD options, DWORD system_flag, DWORD managed_flag) {
  if (options & system_flag) return D3DPOOL_SYSTEMMEM;
  if (options & managed_flag) return D3DPOOL_MANAGED;
  return D3DPOOL_DEFAULT;
}

// A mesh handed out by Create has both buffers, a terminated declaration and one attribute per
// face. The attribute table is optional and may be empty.
class mesh_t final : public com_object_t<ID3DXMesh> {
 public:
  // Validates everything before allocating, then builds the mesh inside a com_ref_t so that a
  // failed buffer creation drops the half-built object. The caller's pointer stays null until the
  // last step.
  static HRESULT Create(DWORD faces, DWORD vertices, DWORD options, const D3DVERTEXELEMENT9* declaration,
                        IDirect3DDevice9* device, mesh_t** out) {
    *out = nullptr;
    if (!device || !declaration || faces == 0 || vertices == 0) return D3DERR_INVALIDCALL;
    const UINT length = D3DXGetDeclLength(declaration);
    // D3DXGetDeclLength stops counting at MAX_FVF_DECL_SIZE, so reaching that value means no
    // terminator was found. Passing this test also guarantees that the elements plus terminator
    // fit into decl_.
    if (length >= MAX_FVF_DECL_SIZE) return D3DERR_INVALIDCALL;
    // With 16-bit indices at most 65535 vertices are allowed, which makes 65534 the highest index
    // in use. A mesh of 65536 vertices needs D3DXMESH_32BIT.
    if (!(options & D3DXMESH_32BIT) && vertices > 0xFFFF) return D3DERR_INVALIDCALL;
    // Keeps the index buffer size below within 32 bits: the limit is 357913941 faces, and
    // 357913941 * 3 * 4 = 4294967292 still fits.
    if (faces > 0x3FFFFFFF / 3) return E_OUTOFMEMORY;
    const UINT stride = D3DXGetDeclVertexSize(declaration, 0);
    // The product is formed in 64 bits, so the 32-bit stride * vertices passed to
    // CreateVertexBuffer cannot wrap. A stride of 0 means that stream 0 has no elements.
    if (stride == 0 || uint64_t{stride} * vertices > 0x7FFFFFFF) return D3DERR_INVALIDCALL;
    com_ref_t<mesh_t> mesh(new mesh_t);
    mesh_t& m = *mesh.get();
    m.device_ = device;
    // The device is kept as a raw pointer, so this reference is taken by hand and given back in
    // the destructor.
    device->AddRef();
    m.options_ = options;
    // The extra element is the terminator, which later walks over decl_ need.
    std::memcpy(m.decl_, declaration, sizeof(D3DVERTEXELEMENT9) * (length + 1));
    m.decl_length_ = length;
    m.stride_ = stride;
    // Not every layout has an FVF. Zero marks that case and sends DrawSubset to the vertex
    // declaration.
    if (FAILED(D3DXFVFFromDeclarator(declaration, &m.fvf_))) m.fvf_ = 0;
    m.faces_ = faces;
    m.vertices_ = vertices;
    DWORD vb_usage = 0, ib_usage = 0;
    if (options & D3DXMESH_VB_WRITEONLY) vb_usage |= D3DUSAGE_WRITEONLY;
    if (options & D3DXMESH_VB_DYNAMIC) vb_usage |= D3DUSAGE_DYNAMIC;
    if (options & D3DXMESH_IB_WRITEONLY) ib_usage |= D3DUSAGE_WRITEONLY;
    if (options & D3DXMESH_IB_DYNAMIC) ib_usage |= D3DUSAGE_DYNAMIC;
    HRESULT hr = device->CreateVertexBuffer(stride * vertices, vb_usage, m.fvf_,
                                            pool_of(options, D3DXMESH_VB_SYSTEMMEM, D3DXMESH_VB_MANAGED),
                                            m.vb_.out(), nullptr);
    if (FAILED(hr)) return hr;
    const bool wide = options & D3DXMESH_32BIT;
    hr = device->CreateIndexBuffer(
        faces * 3 * (wide ? 4 : 2), ib_usage, wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
        pool_of(options, D3DXMESH_IB_SYSTEMMEM, D3DXMESH_IB_MANAGED), m.ib_.out(), nullptr);
    if (FAILED(hr)) return hr;
    // All faces start in attribute 0, so DrawSubset(0) draws the whole mesh until the attributes
    // are edited or a table is set.
    m.attributes_.assign(faces, 0);
    *out = mesh.detach();
    return S_OK;
  }

  // Members are destroyed only after the destructor body, so the resources are reset explicitly
  // here to let them go before the device reference does.
  ~mesh_t() override {
    vdecl_.reset();
    vb_.reset();
    ib_.reset();
    if (device_) device_->Release();
  }

  // Binds the mesh's buffers and vertex format to the device and leaves them bound afterwards. The
  // attribute table, when there is one, decides what is drawn; otherwise the per-face attributes
  // do.
  HRESULT DrawSubset(DWORD attribute) override {
    HRESULT hr = device_->SetStreamSource(0, vb_.get(), 0, stride_);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = device_->SetIndices(ib_.get()))) return hr;
    if (fvf_) {
      hr = device_->SetFVF(fvf_);
    } else {
      // The declaration object is created on the first draw that needs it and kept;
      // UpdateSemantics discards it when the layout changes.
      if (!vdecl_ && FAILED(hr = device_->CreateVertexDeclaration(decl_, vdecl_.out()))) return hr;
      hr = device_->SetVertexDeclaration(vdecl_.get());
    }
    if (FAILED(hr)) return hr;
    if (!table_.empty()) {
      for (const D3DXATTRIBUTERANGE& r : table_) {
        // Several ranges may carry the same attribute, so the search goes on after a match. Each
        // face has three indices: a range with FaceStart 10 and FaceCount 4 starts at index 30 and
        // draws 4 triangles.
        if (r.AttribId != attribute || r.FaceCount == 0) continue;
        hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, r.VertexStart, r.VertexCount,
                                           r.FaceStart * 3, r.FaceCount);
        if (FAILED(hr)) return hr;
      }
      // An attribute that the table doesn't list draws nothing and still succeeds.
      return S_OK;
    }
    // Without a table, runs of faces with the attribute are drawn in order.
    for (DWORD f = 0; f < faces_;) {
      if (attributes_[f] != attribute) {
        ++f;
        continue;
      }
      // Finds the end of the run, exclusive. With attributes {0, 1, 1, 0} and attribute 1, f is 1
      // and end becomes 3, giving one call of 2 faces from index 3.
      DWORD end = f;
      while (end < faces_ && attributes_[end] == attribute) ++end;
      // The vertices used by this run aren't known without scanning the indices, so the full
      // vertex range is declared.
      hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices_, f * 3, end - f);
      if (FAILED(hr)) return hr;
      f = end;
    }
    return S_OK;
  }

  DWORD GetNumFaces() override { return faces_; }
  DWORD GetNumVertices() override { return vertices_; }
  // Zero means that the layout can't be expressed as an FVF; GetDeclaration then is the way to
  // learn it.
  DWORD GetFVF() override { return fvf_; }
  // Copies the terminator too, so the caller's array needs room for one element more than the
  // declaration's length.
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    std::memcpy(declaration, decl_, sizeof(D3DVERTEXELEMENT9) * (decl_length_ + 1));
    return S_OK;
  }
  DWORD GetNumBytesPerVertex() override { return stride_; }
  DWORD GetOptions() override { return options_; }
  // The caller receives its own reference and has to release it.
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return S_OK;
  }

  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** mesh) override {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
    if (FAILED(hr)) return hr;
    return CloneMesh(options, declaration, device, mesh);
  }

  // Creates a mesh with the same face and vertex counts, then copies attributes, table, indices
  // and vertices into it, converting the latter two to the requested index width and layout. A
  // null device means this mesh's own device.
  HRESULT CloneMesh(DWORD options, const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                    ID3DXMesh** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    mesh_t* raw = nullptr;
    HRESULT hr = Create(faces_, vertices_, options, declaration, device ? device : device_, &raw);
    if (FAILED(hr)) return hr;
    // Owns the clone from here on, so each early return below releases it.
    com_ref_t<mesh_t> copy(raw);
    copy->attributes_ = attributes_;
    copy->table_ = table_;
    // Indices, widened or narrowed as the options ask.
    void* src = nullptr;
    void* dst = nullptr;
    if (FAILED(hr = ib_->Lock(0, 0, &src, D3DLOCK_READONLY))) return hr;
    // The source buffer is already locked at this point and must be unlocked before leaving.
    if (FAILED(hr = copy->ib_->Lock(0, 0, &dst, 0))) {
      ib_->Unlock();
      return hr;
    }
    const bool src_wide = options_ & D3DXMESH_32BIT;
    const bool dst_wide = options & D3DXMESH_32BIT;
    // Narrowing loses nothing for an index below the vertex count, because Create refuses more
    // than 65535 vertices without D3DXMESH_32BIT.
    for (size_t i = 0; i < size_t{faces_} * 3; ++i) {
      const uint32_t index =
          src_wide ? static_cast<const uint32_t*>(src)[i] : static_cast<const uint16_t*>(src)[i];
      if (dst_wide)
        static_cast<uint32_t*>(dst)[i] = index;
      else
        static_cast<uint16_t*>(dst)[i] = static_cast<uint16_t>(index);
    }
    copy->ib_->Unlock();
    ib_->Unlock();
    if (FAILED(hr = vb_->Lock(0, 0, &src, D3DLOCK_READONLY))) return hr;
    if (FAILED(hr = copy->vb_->Lock(0, 0, &dst, 0))) {
      vb_->Unlock();
      return hr;
    }
    // Each side passes its own declaration and stride, since the clone's vertices may be laid out
    // differently and have another size.
    platform::d3dx9::ConvertVertices(decl_, stride_, src, copy->decl_, copy->stride_, dst, vertices_);
    copy->vb_->Unlock();
    vb_->Unlock();
    *out = copy.detach();
    return S_OK;
  }

  // Like GetIndexBuffer, this adds a reference that the caller has to release.
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer) override {
    if (!buffer) return D3DERR_INVALIDCALL;
    vb_->AddRef();
    *buffer = vb_.get();
    return S_OK;
  }
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer) override {
    if (!buffer) return D3DERR_INVALIDCALL;
    ib_->AddRef();
    *buffer = ib_.get();
    return S_OK;
  }
  // An offset and size of 0 lock the entire buffer. Each successful lock needs the matching unlock
  // call.
  HRESULT LockVertexBuffer(DWORD flags, void** data) override { return vb_->Lock(0, 0, data, flags); }
  HRESULT UnlockVertexBuffer() override { return vb_->Unlock(); }
  HRESULT LockIndexBuffer(DWORD flags, void** data) override { return ib_->Lock(0, 0, data, flags); }
  HRESULT UnlockIndexBuffer() override { return ib_->Unlock(); }

  // Can be called with a null table to learn the count first. The incoming value of count is not
  // read as a capacity, so the array must have room for the whole table.
  HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* count) override {
    if (!count) return D3DERR_INVALIDCALL;
    if (table) std::copy(table_.begin(), table_.end(), table);
    *count = static_cast<DWORD>(table_.size());
    return S_OK;
  }

  // Works on copies of the indices and positions; each buffer is unlocked again before the next
  // step. The positions and epsilon yield the point representatives, from which the adjacency is
  // then derived together with the indices.
  HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) override {
    if (!adjacency) return D3DERR_INVALIDCALL;
    std::vector<uint32_t> indices;
    HRESULT hr = read_indices(&indices);
    if (FAILED(hr)) return hr;
    std::vector<D3DXVECTOR3> positions;
    if (FAILED(hr = read_positions(&positions))) return hr;
    const std::vector<uint32_t> reps = platform::d3dx9::PointReps(positions, epsilon);
    platform::d3dx9::AdjacencyFromIndices(indices, reps, adjacency);
    return S_OK;
  }

  // Gives the existing vertex bytes a new meaning without converting them. That only works when
  // the vertex size stays the same: a mesh with 32-byte vertices takes another 32-byte layout but
  // refuses a 36-byte one.
  HRESULT UpdateSemantics(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    const UINT length = D3DXGetDeclLength(declaration);
    if (length >= MAX_FVF_DECL_SIZE || D3DXGetDeclVertexSize(declaration, 0) != stride_)
      return D3DERR_INVALIDCALL;
    std::memcpy(decl_, declaration, sizeof(D3DVERTEXELEMENT9) * (length + 1));
    decl_length_ = length;
    // The FVF follows the new layout, and the cached declaration object is dropped so that the
    // next draw doesn't use the old one.
    if (FAILED(D3DXFVFFromDeclarator(decl_, &fvf_))) fvf_ = 0;
    vdecl_.reset();
    return S_OK;
  }

  // Hands out the live array with one entry per face, so edits take effect at once and unlocking
  // has nothing to do. While a table is set, DrawSubset goes by the table and these edits don't
  // show.
  HRESULT LockAttributeBuffer(DWORD, DWORD** data) override {
    if (!data) return D3DERR_INVALIDCALL;
    *data = attributes_.data();
    return S_OK;
  }
  HRESULT UnlockAttributeBuffer() override { return S_OK; }
  // Replaces the table as a whole; a count of 0 clears it and returns DrawSubset to the per-face
  // attributes.
  HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD count) override {
    if (count && !table) return D3DERR_INVALIDCALL;
    // All ranges are checked before the old table is touched, so a refusal leaves it intact. The
    // sums use 64 bits because a start of 0xFFFFFFFF plus a count of 2 would wrap to 1 and pass.
    for (DWORD i = 0; i < count; ++i)
      if (uint64_t{table[i].FaceStart} + table[i].FaceCount > faces_ ||
          uint64_t{table[i].VertexStart} + table[i].VertexCount > vertices_)
        return D3DERR_INVALIDCALL;
    table_.assign(table, table + count);
    return S_OK;
  }

 private:
  // Widens 16-bit indices so that callers handle one type whatever the mesh's options are.
  HRESULT read_indices(std::vector<uint32_t>* out) {
    void* data = nullptr;
    const HRESULT hr = ib_->Lock(0, 0, &data, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    out->resize(size_t{faces_} * 3);
    for (size_t i = 0; i < out->size(); ++i)
      (*out)[i] = (options_ & D3DXMESH_32BIT) ? static_cast<const uint32_t*>(data)[i]
                                              : static_cast<const uint16_t*>(data)[i];
    ib_->Unlock();
    return S_OK;
  }

  // Accepts three- or four-float positions but copies just the first 12 bytes, so a w component is
  // dropped. Pre-transformed positions have another usage and are not found.
  HRESULT read_positions(std::vector<D3DXVECTOR3>* out) {
    const D3DVERTEXELEMENT9* position = find_element(decl_, D3DDECLUSAGE_POSITION, 0);
    if (!position || (position->Type != D3DDECLTYPE_FLOAT3 && position->Type != D3DDECLTYPE_FLOAT4))
      return D3DERR_INVALIDCALL;
    void* data = nullptr;
    const HRESULT hr = vb_->Lock(0, 0, &data, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    out->resize(vertices_);
    // Vertex v starts at v * stride_: with a stride of 32 and a position offset of 0, vertex 2 is
    // read from byte 64.
    for (DWORD v = 0; v < vertices_; ++v)
      std::memcpy(&(*out)[v], static_cast<const uint8_t*>(data) + size_t{v} * stride_ + position->Offset, 12);
    vb_->Unlock();
    return S_OK;
  }

  IDirect3DDevice9* device_ = nullptr;
  DWORD options_ = 0;
  // Holds decl_length_ elements followed by the terminator.
  D3DVERTEXELEMENT9 decl_[MAX_FVF_DECL_SIZE];
  UINT decl_length_ = 0;
  // Zero when decl_ has no FVF equivalent.
  DWORD fvf_ = 0;
  UINT stride_ = 0;
  DWORD faces_ = 0;
  DWORD vertices_ = 0;
  com_ref_t<IDirect3DVertexBuffer9> vb_;
  com_ref_t<IDirect3DIndexBuffer9> ib_;
  // Null until a draw needs it, and null again after UpdateSemantics.
  com_ref_t<IDirect3DVertexDeclaration9> vdecl_;
  // Indexed by face; its size stays equal to faces_.
  std::vector<DWORD> attributes_;
  std::vector<D3DXATTRIBUTERANGE> table_;
};

}  // namespace

// On failure the caller's pointer ends up null, because Create clears its output first.
HRESULT D3DXCreateMesh(DWORD faces, DWORD vertices, DWORD options, const D3DVERTEXELEMENT9* declaration,
                       IDirect3DDevice9* device, ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  mesh_t* m = nullptr;
  const HRESULT hr = mesh_t::Create(faces, vertices, options, declaration, device, &m);
  *mesh = m;
  return hr;
}

// Clears the output itself, since an invalid FVF returns before D3DXCreateMesh is reached.
HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
  if (FAILED(hr)) return hr;
  return D3DXCreateMesh(faces, vertices, options, declaration, device, mesh);
}

// Emits the elements in the fixed order of FVF vertices, each right after the one before.
// Position, normal and one two-float texture coordinate land at offsets 0, 12 and 24, a vertex of
// 32 bytes. When it fails, the array may be partly filled and lack a terminator, so callers must
// not use it.
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
  if (!declaration) return D3DERR_INVALIDCALL;
  int n = 0;
  WORD offset = 0;
  // Appends one element and moves the running offset past it, so the order of the calls defines
  // the layout.
  auto add = [&](BYTE type, BYTE usage, BYTE index = 0) {
    declaration[n++] = element(offset, type, usage, index);
    offset = static_cast<WORD>(offset + platform::d3d9::decl_type_size(type));
  };
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  switch (position) {
    case 0:
      break;
    case D3DFVF_XYZ:
      add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION);
      break;
    case D3DFVF_XYZRHW:
      add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT);
      break;
    case D3DFVF_XYZW:
      add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION);
      break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5: {
      add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION);
      // The XYZBn codes are 2 apart, so XYZB3 gives 4 / 2 + 1 = 3 betas. If a LASTBETA flag is
      // set, the last beta holds the indices, leaving 2 weights.
      int betas = static_cast<int>((position - D3DFVF_XYZB1) / 2 + 1);
      const bool indices = fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR);
      const int weights = indices ? betas - 1 : betas;
      // Five betas are valid only when one of them holds indices, as no declaration type has five
      // floats.
      if (weights > 4) return D3DERR_INVALIDCALL;
      // The float types are consecutive, so 2 weights select FLOAT2.
      if (weights > 0) add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT);
      if (indices)
        add((fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR,
            D3DDECLUSAGE_BLENDINDICES);
      break;
    }
    default:
      return D3DERR_INVALIDCALL;
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  const DWORD textures = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field can hold values above 8, but the format bits and texture stages end at 8.
  if (textures > 8) return D3DERR_INVALIDCALL;
  for (DWORD i = 0; i < textures; ++i) {
    // Two format bits per coordinate set start at bit 16. Their codes aren't in size order: 0
    // means two floats, 1 three, 2 four and 3 one, hence the order of this array.
    static constexpr BYTE kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                       D3DDECLTYPE_FLOAT1};
    add(kTypes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
  }
  declaration[n] = D3DDECL_END();
  return S_OK;
}

// Collects flags from the elements, then expands the result again and demands an identical
// declaration. The loop can therefore be lenient about order, offsets and odd types. The output is
// written only on success.
HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf) {
  if (!declaration || !fvf) return D3DERR_INVALIDCALL;
  DWORD f = 0;
  int weights = 0;
  DWORD last_beta = 0;
  DWORD textures = 0;
  const UINT length = D3DXGetDeclLength(declaration);
  if (length >= MAX_FVF_DECL_SIZE) return D3DERR_INVALIDCALL;
  for (UINT i = 0; i < length; ++i) {
    const D3DVERTEXELEMENT9& e = declaration[i];
    switch (e.Usage) {
      case D3DDECLUSAGE_POSITION:
        f |= e.Type == D3DDECLTYPE_FLOAT4 ? D3DFVF_XYZW : D3DFVF_XYZ;
        break;
      case D3DDECLUSAGE_POSITIONT:
        f |= D3DFVF_XYZRHW;
        break;
      case D3DDECLUSAGE_BLENDWEIGHT:
        // FLOAT3 gives 3 weights. Types beyond the floats give 5 or more and are turned down by
        // the later checks.
        weights = e.Type - D3DDECLTYPE_FLOAT1 + 1;
        break;
      case D3DDECLUSAGE_BLENDINDICES:
        last_beta = e.Type == D3DDECLTYPE_UBYTE4 ? D3DFVF_LASTBETA_UBYTE4 : D3DFVF_LASTBETA_D3DCOLOR;
        break;
      case D3DDECLUSAGE_NORMAL:
        f |= D3DFVF_NORMAL;
        break;
      case D3DDECLUSAGE_PSIZE:
        f |= D3DFVF_PSIZE;
        break;
      case D3DDECLUSAGE_COLOR:
        f |= e.UsageIndex == 0 ? D3DFVF_DIFFUSE : D3DFVF_SPECULAR;
        break;
      case D3DDECLUSAGE_TEXCOORD: {
        if (e.UsageIndex >= 8) return D3DERR_INVALIDCALL;
        // Takes the highest index, not the number of elements. A declaration with only set 1
        // counts as 2 textures, and the rebuilt declaration then has one element too many and is
        // refused.
        textures = std::max<DWORD>(textures, e.UsageIndex + 1u);
        static constexpr DWORD kFormats[4] = {D3DFVF_TEXTUREFORMAT1, D3DFVF_TEXTUREFORMAT2,
                                              D3DFVF_TEXTUREFORMAT3, D3DFVF_TEXTUREFORMAT4};
        // The type is used as an index into four entries, so this check has to come first.
        if (e.Type > D3DDECLTYPE_FLOAT4) return D3DERR_INVALIDCALL;
        f |= kFormats[e.Type] << (16 + 2 * e.UsageIndex);
        break;
      }
      default:
        return D3DERR_INVALIDCALL;
    }
  }
  const int betas = weights + (last_beta ? 1 : 0);
  if (betas > 0) {
    // Blend data can be combined only with a plain three-float position.
    if ((f & D3DFVF_POSITION_MASK) != D3DFVF_XYZ || betas > 5) return D3DERR_INVALIDCALL;
    // Reverses the beta arithmetic of D3DXDeclaratorFromFVF: 2 weights plus indices make 3 betas,
    // and XYZB1 + 4 is XYZB3.
    f = (f & ~D3DFVF_POSITION_MASK) | static_cast<DWORD>(D3DFVF_XYZB1 + 2 * (betas - 1)) | last_beta;
  }
  f |= textures << D3DFVF_TEXCOUNT_SHIFT;
  // Only a declaration laid out exactly as the FVF would be has an FVF.
  D3DVERTEXELEMENT9 check[MAX_FVF_DECL_SIZE];
  // Catches what the flags can't show, such as padding, reordered elements, duplicates or a second
  // stream.
  if (FAILED(D3DXDeclaratorFromFVF(f, check)) || D3DXGetDeclLength(check) != length)
    return D3DERR_INVALIDCALL;
  for (UINT i = 0; i < length; ++i)
    if (!same_element(check[i], declaration[i])) return D3DERR_INVALIDCALL;
  *fvf = f;
  return S_OK;
}

// Counts the elements before the terminator and never reads beyond MAX_FVF_DECL_SIZE entries. A
// result equal to that limit tells callers that the declaration is unterminated.
UINT D3DXGetDeclLength(const D3DVERTEXELEMENT9* declaration) {
  if (!declaration) return 0;
  UINT n = 0;
  while (n < MAX_FVF_DECL_SIZE && declaration[n].Stream != 0xFF) ++n;
  return n;
}

// Uses the furthest end of an element instead of a sum, so gaps count: three floats at 0 and a
// colour at 16 give 20. A stream without elements gives 0.
UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream) {
  UINT size = 0;
  const UINT length = D3DXGetDeclLength(declaration);
  for (UINT i = 0; i < length; ++i)
    if (declaration[i].Stream == stream)
      size = std::max(size, declaration[i].Offset + platform::d3d9::decl_type_size(declaration[i].Type));
  return size;
}

// An invalid code gives 0, the same result as a code without elements.
UINT D3DXGetFVFVertexSize(DWORD fvf) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(D3DXDeclaratorFromFVF(fvf, declaration))) return 0;
  return D3DXGetDeclVertexSize(declaration, 0);
}

// Adds up the face normals at each vertex and normalizes the sums. Vertices are joined only by
// shared indices, so duplicates at one position keep separate normals. The second argument is not
// used.
HRESULT D3DXComputeNormals(ID3DXBaseMesh* mesh, const DWORD*) {
  if (!mesh) return D3DERR_INVALIDCALL;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  mesh->GetDeclaration(declaration);
  const D3DVERTEXELEMENT9* position = find_element(declaration, D3DDECLUSAGE_POSITION, 0);
  const D3DVERTEXELEMENT9* normal = find_element(declaration, D3DDECLUSAGE_NORMAL, 0);
  if (!position || !normal || normal->Type != D3DDECLTYPE_FLOAT3) return D3DERR_INVALIDCALL;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  const DWORD vertices = mesh->GetNumVertices();
  const DWORD faces = mesh->GetNumFaces();
  const bool wide = mesh->GetOptions() & D3DXMESH_32BIT;
  void* ib = nullptr;
  void* vb = nullptr;
  HRESULT hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &ib);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = mesh->LockVertexBuffer(0, &vb))) {
    mesh->UnlockIndexBuffer();
    return hr;
  }
  auto* bytes = static_cast<uint8_t*>(vb);
  // Copies through memcpy so that the vertex layout needs no particular alignment.
  auto pos = [&](uint32_t v) {
    D3DXVECTOR3 p;
    std::memcpy(&p, bytes + size_t{v} * stride + position->Offset, 12);
    return p;
  };
  std::vector<D3DXVECTOR3> sums(vertices, D3DXVECTOR3(0, 0, 0));
  for (DWORD f = 0; f < faces; ++f) {
    uint32_t idx[3];
    for (int k = 0; k < 3; ++k)
      idx[k] =
          wide ? static_cast<const uint32_t*>(ib)[f * 3 + k] : static_cast<const uint16_t*>(ib)[f * 3 + k];
    // A face with an index outside the vertex buffer is skipped, which keeps pos and sums within
    // bounds.
    if (idx[0] >= vertices || idx[1] >= vertices || idx[2] >= vertices) continue;
    const D3DXVECTOR3 a = pos(idx[0]), b = pos(idx[1]), c = pos(idx[2]);
    // The cross product isn't normalized here: its length is twice the triangle's area, so larger
    // faces weigh more. The corners (0,0,0), (1,0,0) and (0,1,0) give (0,0,1).
    D3DXVECTOR3 e1 = b - a, e2 = c - a, n;
    D3DXVec3Cross(&n, &e1, &e2);
    for (uint32_t v : idx) sums[v] += n;
  }
  // Writing starts after all faces are summed, and only the 12 bytes of each normal change.
  for (DWORD v = 0; v < vertices; ++v) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &sums[v]);
    std::memcpy(bytes + size_t{v} * stride + normal->Offset, &n, 12);
  }
  mesh->UnlockVertexBuffer();
  mesh->UnlockIndexBuffer();
  return S_OK;
}
