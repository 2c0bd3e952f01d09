// The device buffers of a procedural mesh: a base that owns one Direct3D
// buffer interface and its element count, its vertex and index kinds, the
// record of both that a mesh draws from, and the mesh vertex.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

// Position, diffuse and one texture coordinate pair.
struct MeshVertex {
  float x, y, z;
  uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(MeshVertex) == 24, "a mesh vertex is 24 bytes");
constexpr DWORD kMeshFvf = 0x142;  // XYZ | DIFFUSE | TEX1

class CBuffer {
 public:
  CBuffer() = default;
  CBuffer(const CBuffer&) = delete;
  CBuffer& operator=(const CBuffer&) = delete;
  // Releases the interface.
  virtual ~CBuffer();

  // Makes a managed buffer of n elements (usage 0) on the application's
  // device, replacing any held one; the new interface, or null (and none
  // held) when there is no device, n is 0 or too large, or the device refuses.
  virtual IUnknown* Create(UINT n) = 0;
  // Gives the interface back; the count becomes 0.
  void Release();

  UINT count = 0;

  // Device buffers made by every CBuffer since start-up (vertex and index).
  static uint64_t created;

 protected:
  IUnknown* buffer_ = nullptr;
  // Bytes of n elements of `size`, or 0 when n is 0 or the bytes overflow.
  static UINT ByteLength(UINT n, UINT size);
  // Releases the held buffer, then keeps what `make` (device, bytes, out)
  // makes for n elements of `size`; the interface or null.
  template <typename Interface, typename Make>
  IUnknown* Adopt(UINT n, UINT size, Make make);
};

class CBasicVertexBuffer : public CBuffer {
 public:
  CBasicVertexBuffer(DWORD fvf, UINT stride) : fvf(fvf), stride(stride) {}
  IUnknown* Create(UINT n) override;
  IDirect3DVertexBuffer9* get() const { return static_cast<IDirect3DVertexBuffer9*>(buffer_); }

  const DWORD fvf;
  const UINT stride;
};

class CBasicIndexBuffer : public CBuffer {
 public:
  CBasicIndexBuffer(D3DFORMAT format, UINT index_size) : format(format), index_size(index_size) {}
  IUnknown* Create(UINT n) override;
  IDirect3DIndexBuffer9* get() const { return static_cast<IDirect3DIndexBuffer9*>(buffer_); }

  const D3DFORMAT format;
  const UINT index_size;
};

// What a mesh draws from: a triangle list of 24-byte vertices and 16-bit
// indices.
struct MeshBuffers {
  D3DPRIMITIVETYPE primitive = D3DPT_TRIANGLELIST;
  CBasicVertexBuffer vertices{kMeshFvf, sizeof(MeshVertex)};
  CBasicIndexBuffer indices{D3DFMT_INDEX16, 2};
};
