/*
 * Makes the zero-filled, reference-counted byte block in which D3DX calls return data; it starts
 * with one reference, owned by the caller, and deletes itself when Release drops the last.
 */
#include "platform/d3dx9/d3dx9core.h"

#include <atomic>
#include <new>
#include <vector>

namespace {

class buffer_t final : public ID3DXBuffer {
 public:
  explicit buffer_t(DWORD size) : bytes_(size, 0) {}

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  void* GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

 private:
  std::atomic<ULONG> references_{1};
  std::vector<uint8_t> bytes_;
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // Turns a failed allocation into a result code; *buffer is then still null.
  try {
    *buffer = new buffer_t(size);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
