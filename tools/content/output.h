// Reading a source whole, and writing a content file safely: the bytes go to a file beside the target
// which is then renamed over it, so a failed or interrupted build never
// leaves half a file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// False (reported on standard error, nothing left behind) when the file
// cannot be written.
bool WriteContentFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The whole file at `path`; false (reported on standard error) when it
// cannot be read.
bool ReadSourceFile(const char* path, std::string* bytes);

}  // namespace content
