/*
 * Makes and releases the device buffers of a mesh. Both Create methods supply only the device
 * call; Adopt does the shared work of releasing the old buffer, checking the size and recording
 * the new one.
 */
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
  // Dividing avoids the overflow it tests for: at 24 bytes each, 178956970 elements pass and one
  // more gives 0.
  if (n == 0 || size == 0 || n > std::numeric_limits<UINT>::max() / size) return 0;
  return n * size;
}

template <typename Interface, typename Make>
IUnknown* CBuffer::Adopt(UINT n, UINT size, Make make) {
  Release();
  const UINT bytes = ByteLength(n, size);
  IDirect3DDevice9* device = g_D3DApp ? g_D3DApp->device : nullptr;
  Interface* made = nullptr;
  if (bytes == 0 || !device || FAILED(make(device, bytes, &made)) || !made) return nullptr;
  ++created;
  // No reference is added for the caller: the returned pointer is borrowed and lasts until Release
  // or the next Create.
  buffer_ = made;
  count = n;
  return made;
}

IUnknown* CBasicVertexBuffer::Create(UINT n) {
  return Adopt<IDirect3DVertexBuffer9>(n, stride, [this](IDirect3DDevice9* device, UINT bytes, auto** out) {
    return device->CreateVertexBuffer(bytes, 0, fvf, D3DPOOL_MANAGED, out, nullptr);
  });
}

IUnknown* CBasicIndexBuffer::Create(UINT n) {
  return Adopt<IDirect3DIndexBuffer9>(
      n, index_size, [this](IDirect3DDevice9* device, UINT bytes, auto** out) {
        return device->CreateIndexBuffer(bytes, 0, format, D3DPOOL_MANAGED, out, nullptr);
      });
}
