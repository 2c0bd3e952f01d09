#include "effect/meshes/mesh_buffers.h"

#include <limits>

#include "framework/graphics/d3d_application.h"

uint64_t CBuffer::created = 0;

CBuffer::~CBuffer() { Release(); }

void CBuffer::Release() {
  if (buffer_) buffer_->Release();
  buffer_ = nullptr;
  count = 0;
}

UINT CBuffer::ByteLength(UINT n, UINT size) {
  if (n == 0 || size == 0 || n > std::numeric_limits<UINT>::max() / size) return 0;
  return n * size;
}

namespace {

IDirect3DDevice9* buffer_device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

}  // namespace

IUnknown* CBasicVertexBuffer::Create(UINT n) {
  Release();
  const UINT bytes = ByteLength(n, stride);
  IDirect3DVertexBuffer9* made = nullptr;
  if (bytes == 0 || !buffer_device() ||
      FAILED(buffer_device()->CreateVertexBuffer(bytes, 0, fvf, D3DPOOL_MANAGED, &made, nullptr)) || !made)
    return nullptr;
  ++created;
  buffer_ = made;
  count = n;
  return made;
}

IUnknown* CBasicIndexBuffer::Create(UINT n) {
  Release();
  const UINT bytes = ByteLength(n, index_size);
  IDirect3DIndexBuffer9* made = nullptr;
  if (bytes == 0 || !buffer_device() ||
      FAILED(buffer_device()->CreateIndexBuffer(bytes, 0, format, D3DPOOL_MANAGED, &made, nullptr)) || !made)
    return nullptr;
  ++created;
  buffer_ = made;
  count = n;
  return made;
}
