// The settings-file reader: any bytes load without a crash, and what they
// load as, written back and read again, is the same and reads cleanly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  int problems = 0;
  std::string saved = platform::registry_normalize(text, &problems);
  int again = 0;
  std::string resaved = platform::registry_normalize(saved, &again);
  if (again != 0 || resaved != saved) {
    std::fprintf(stderr, "settings text does not read back as written (%d problems)\n", again);
    std::abort();
  }
  return 0;
}
