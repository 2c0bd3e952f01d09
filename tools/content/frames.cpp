// The "frames" family: the frame layout record "mainFrame.dat" from its text
// source. Each field of the record's layout is one "name = value" line (any
// order, every name exactly once).
#include <cstdint>
#include <string>
#include <vector>

#include "commands.h"
#include "menu2/main_frame_layout.h"
#include "output.h"
#include "source_text.h"

namespace content {

namespace {

using layout_t = menu2::main_frame_layout;
constexpr size_t kFields = std::size(layout_t::fields);

bool Parse(source_text_t& source, int32_t (&values)[kFields]) {
  bool seen[kFields] = {};
  std::string line, name, value;
  while (source.next(line)) {
    if (!source.field(line, name, value)) return false;
    size_t index = kFields;
    for (size_t i = 0; i < kFields; ++i)
      if (name == layout_t::fields[i].name) index = i;
    if (index == kFields) return source.fail("unknown field '" + name + "'");
    if (seen[index]) return source.fail("field '" + name + "' given twice");
    std::vector<int32_t> number;
    if (!source.integers(value, 1, name, number)) return false;
    values[index] = number[0];
    seen[index] = true;
  }
  for (size_t i = 0; i < kFields; ++i)
    if (!seen[i]) return source.fail(std::string("field '") + layout_t::fields[i].name + "' missing");
  return true;
}

}  // namespace

int CompileFrames(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  int32_t values[kFields] = {};
  if (!Parse(source, values)) return 1;
  std::vector<uint8_t> bytes(layout_t::size, 0);
  for (size_t i = 0; i < kFields; ++i) plovik::layout::write(bytes.data(), layout_t::fields[i], values[i]);
  return WriteContentFile(output_path, bytes) ? 0 : 1;
}

}  // namespace content
