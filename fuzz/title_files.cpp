// Title data files: the name, balloon, page and scramble-code files, the flag
// file (unscrambled, its names set, written back), and the item and animation
// records walked into cells, then the flag searches and page steps over what
// was loaded. The input is seven parts, each but the last with a 16-bit
// little-endian length in front.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "system/title_cells.h"
#include "system/title_data.h"

namespace {

struct reader_t {
  const uint8_t* data;
  size_t size;
  // The next part; the rest of the input when asked for the last.
  std::pair<const uint8_t*, size_t> part(bool last) {
    size_t n = size;
    if (!last) {
      n = size >= 2 ? size_t(data[0] | data[1] << 8) : 0;
      const size_t skip = size >= 2 ? 2 : size;
      data += skip;
      size -= skip;
      if (n > size) n = size;
    }
    const std::pair<const uint8_t*, size_t> out{data, n};
    data += n;
    size -= n;
    return out;
  }
};

const std::wstring& flag_path() {
  static const std::wstring path = [] {
    char folder[] = "/tmp/fuzz-title-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    const std::string path = std::string(folder) + "/save099.dat";
    return std::wstring(path.begin(), path.end());
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Title() = TitleData{};
  reader_t in{data, size};
  const auto names = in.part(false);
  const auto balloons = in.part(false);
  const auto pages = in.part(false);
  const auto code = in.part(false);
  const auto flags = in.part(false);
  const auto items = in.part(false);
  const auto animations = in.part(true);

  LoadTitleNameBytes(names.first, names.second);
  LoadTitleBalloonBytes(balloons.first, balloons.second, balloons.second == 0);
  LoadTitlePageBytes(pages.first, pages.second);
  if (!LoadTitleScrambleBytes(code.first, code.second)) Title().scramble_code = 0x5A3C9E17u;
  LoadTitleFlagBytes(flag_path().c_str(), flags.first, flags.second);
  if (Title().flag_bits.size() > Title().names.size()) std::abort();

  // The page of mode 0 from the page part, when there is one.
  SetTitleMode(pages.second > 4 ? pages.first[4] % 3 : 0);
  SetTitlePage(pages.second > 5 ? int8_t(pages.first[5]) : -1);
  const int32_t entries = int32_t(Title().names.size());
  ForEachTitleCell(items.first, items.second, [&](const title_cell_t& cell) {
    // A name index is an entry of the list, or none.
    if (cell.name_index != -1 && (cell.name_index < 0 || cell.name_index >= entries)) std::abort();
    return true;
  });
  for (const TitleAnimation& a : ReadTitleAnimations(animations.first, animations.second)) (void)a;

  for (const std::string& entry : std::vector<std::string>(Title().names))
    for (const std::string& name : SplitTitleNames(entry)) {
      FindFlag(name.c_str());
      SetMeFlag(name.c_str(), false);
    }
  for (int32_t step : {1, -1, 1, 1}) StepTitlePage(step);
  GetSave99Flag(-1);
  Title() = TitleData{};
  return 0;
}
