// The "names" family: the speaker name table "mainName.dat" from its text
// source. Each record is a block that starts with a "[name]" line and holds
//   name      = the speaker's name (UTF-8 here, Shift-JIS in the file)
//   format    = the shown text with exactly one "%s"
//   indent    = offset in name-font sizes
//   attribute = 0xAARRGGBB, or -1
// '#' starts a comment. The file is the 72-byte records one after the other.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "output.h"
#include "platform/base/text_codec.h"
#include "script/message/speaker_names.h"
#include "source_text.h"

namespace content {

namespace {

namespace L = speaker_name_layout;

struct record_t {
  std::string name, format;  // CP932
  int32_t indent = 0;
  int32_t attribute = -1;
  bool has_name = false, has_format = false;
};

bool text_field(source_text_t& source, const std::string& value, const char* what, std::string& out) {
  std::string bytes = platform::utf8_to_cp932(value);
  if (platform::cp932_to_utf8(bytes) != value)
    return source.fail(std::string("the ") + what + " '" + value + "' is not text that Shift-JIS can hold");
  if (bytes.size() >= 32)
    return source.fail(std::string("the ") + what + " takes " + std::to_string(bytes.size()) +
                       " bytes in Shift-JIS; at most 31 fit");
  out = std::move(bytes);
  return true;
}

bool number(source_text_t& source, const std::string& value, const char* what, int32_t& out) {
  try {
    size_t used = 0;
    const long long n = std::stoll(value, &used, 0);
    if (used != value.size() || n < INT32_MIN || n > UINT32_MAX) throw std::out_of_range(what);
    out = static_cast<int32_t>(n);
    return true;
  } catch (const std::exception&) {
    return source.fail(std::string("'") + value + "' is no 32-bit number for " + what);
  }
}

}  // namespace

int CompileNames(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  std::vector<record_t> records;
  std::string line, name, value;
  while (source.next(line)) {
    if (line == "[name]") {
      records.emplace_back();
      continue;
    }
    if (records.empty()) return source.fail("expected \"[name]\" before the first field"), 1;
    record_t& r = records.back();
    if (!source.field(line, name, value)) return 1;
    if (name == "name") {
      if (!text_field(source, value, "name", r.name)) return 1;
      r.has_name = true;
    } else if (name == "format") {
      if (!text_field(source, value, "format", r.format)) return 1;
      if (!IsSingleTextFormat(r.format)) return source.fail("the format must hold exactly one %s"), 1;
      r.has_format = true;
    } else if (name == "indent") {
      if (!number(source, value, "indent", r.indent)) return 1;
    } else if (name == "attribute") {
      if (!number(source, value, "attribute", r.attribute)) return 1;
    } else {
      return source.fail("unknown field '" + name + "'"), 1;
    }
  }
  if (records.empty()) return source.fail("no \"[name]\" record"), 1;
  std::vector<uint8_t> bytes(records.size() * L::kSize, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    const record_t& r = records[i];
    if (!r.has_name || !r.has_format) {
      std::fprintf(stderr, "%s: record %zu needs a name and a format\n", source_path, i + 1);
      return 1;
    }
    uint8_t* out = bytes.data() + i * L::kSize;
    std::copy(r.name.begin(), r.name.end(), out + L::name.offset);
    std::copy(r.format.begin(), r.format.end(), out + L::format.offset);
    plovik::layout::write(out, L::indent, r.indent);
    plovik::layout::write(out, L::attribute, r.attribute);
  }
  return WriteContentFile(output_path, bytes) ? 0 : 1;
}

}  // namespace content
