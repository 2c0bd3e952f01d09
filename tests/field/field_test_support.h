// Helpers of the field tests: Japanese messages as the code page 932 bytes the
// log receives, and loaders that keep their error lines.
#pragma once

#include <string>
#include <vector>

#include "field/field_extend.h"
#include "field/xfile_extend.h"
#include "platform/base/text_codec.h"

namespace field_test {

// `utf8` in code page 932.
inline std::string sjis(const std::string& utf8) { return platform::utf8_to_cp932(utf8); }

// A loader whose error lines are kept instead of logged.
template <class Loader>
class reporting_t : public Loader {
 public:
  using Loader::Loader;
  void Report(const char* text) override { lines.emplace_back(text); }
  bool parse(const std::string& text) { return this->ParseText(text.data(), text.size()); }
  std::vector<std::string> lines;
};

using xfile_t = reporting_t<CXFileExtend>;

class field_t : public reporting_t<CFieldExtend> {
 public:
  field_t() : reporting_t<CFieldExtend>(&environment) {}
  SFieldEnvironment environment;
};

}  // namespace field_test
