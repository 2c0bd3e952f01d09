#include "stratum/scene/floor_path.h"

#include "platform/base/mbcs.h"

namespace plovik::stratum {

floor_path_t split_floor_path(std::string_view path) {
  constexpr size_t none = std::string_view::npos;
  // The last separator and where the run of separators it ends began.
  size_t last = none, run = none;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (IsCp932LeadByte(byte) && i + 1 < path.size()) {
      ++i;
    } else if (byte == '\\') {
      if (last == none || last + 1 != i) run = i;
      last = i;
    }
  }
  if (last == none) return {std::string(path), std::string(path)};
  return {std::string(path.substr(0, run)), std::string(path.substr(last + 1))};
}

}  // namespace plovik::stratum
