// The owned C strings of the framework's resource records (names and paths).
#pragma once

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/base/win_types.h"

// Replaces `owned` by a copy of `text` (null clears it); E_OUTOFMEMORY when
// the copy cannot be made, leaving `owned` as it was.
inline HRESULT ReplaceOwnedText(std::unique_ptr<char[]>& owned, const char* text) {
  if (!text) {
    owned.reset();
    return S_OK;
  }
  const size_t size = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new (std::nothrow) char[size]);
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy.get(), text, size);
  owned = std::move(copy);
  return S_OK;
}
