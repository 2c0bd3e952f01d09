/*
 * Loads source files whole into memory and puts finished bytes on disk. A new file takes its final
 * name only as the last step, after its bytes have been flushed and its stream closed.
 */
#include "output.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace content {

bool WriteContentFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings out errors still held back by the buffer, such as a full
    // disk; a failed open also ends here.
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

bool ReadSourceFile(const char* path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", path);
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace content
