// Whole files in and out for the D3DX functions that take paths (game paths:
// backslashes, any letter case). Failures are logged with the function's
// name and returned as the result codes D3DX gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/win_types.h"

namespace platform::d3dx9 {

HRESULT ReadWholeFile(const char* function, const char* path, std::vector<uint8_t>* bytes);
HRESULT ReadWholeFile(const char* function, const wchar_t* path, std::vector<uint8_t>* bytes);

// Writes beside the file, then replaces it: a failed save leaves the old file
// as it was.
HRESULT WriteWholeFile(const char* function, const char* path, const void* data, size_t size);
HRESULT WriteWholeFile(const char* function, const wchar_t* path, const void* data, size_t size);

// The D3DX-shaped loaders that take bytes cannot say where the bytes came
// from, so their messages would name "(memory)". A caller that read the bytes
// from a file names it here for as long as this object lives; the .x loaders
// on the same thread then name it in their messages. Scopes nest; `name` must
// outlive the scope.
class scoped_source_name_t {
 public:
  explicit scoped_source_name_t(const char* name);
  ~scoped_source_name_t();
  scoped_source_name_t(const scoped_source_name_t&) = delete;
  scoped_source_name_t& operator=(const scoped_source_name_t&) = delete;

 private:
  const char* previous_;
};

// The name of the innermost scope on this thread, else "(memory)".
const char* MemorySourceName();

}  // namespace platform::d3dx9
