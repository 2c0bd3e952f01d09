// The content tools' one way to write an output file: beside the target,
// then renamed over it, so an interrupted or failed build never leaves half
// a file behind. Says on the standard error what went wrong.
#pragma once

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>

namespace content {

inline bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) {
      std::fprintf(stderr, "%s: cannot be written\n", temporary.c_str());
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot be replaced\n", path.c_str());
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace content
