// Whole files in and out for the D3DX functions that take paths (game paths:
// backslashes, any letter case). Failures are logged with the function's
// name and returned as the result codes D3DX gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/d3dx9/source_name.h"

namespace platform::d3dx9 {

HRESULT ReadWholeFile(const char* function, const char* path, std::vector<uint8_t>* bytes);
HRESULT ReadWholeFile(const char* function, const wchar_t* path, std::vector<uint8_t>* bytes);

// Writes beside the file, then replaces it: a failed save leaves the old file
// as it was.
HRESULT WriteWholeFile(const char* function, const char* path, const void* data, size_t size);
HRESULT WriteWholeFile(const char* function, const wchar_t* path, const void* data, size_t size);

}  // namespace platform::d3dx9
