// The keyword text files beside models and fields come from any tool: both
// grammars must read any bytes without a crash, stop at the first error with
// one error line, and keep what they read before it.
#include <cstdint>
#include <cstring>
#include <string>

#include "field/field_extend.h"
#include "field/xfile_extend.h"

namespace {

// Error lines are checked here instead of going to the log.
template <class Loader>
class quiet_t : public Loader {
 public:
  using Loader::Loader;
  void Report(const char* text) override {
    ++lines;
    const std::string prefix = this->loader_name() + ": error: file(*): line(";
    if (std::strncmp(text, prefix.c_str(), prefix.size()) != 0) __builtin_trap();
  }
  int lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quiet_t<CXFileExtend> model;
  const bool model_ok = model.ParseText(data, size);
  // A failed parse reports exactly one line; a good one none.
  if (model.lines != (model_ok ? 0 : 1)) __builtin_trap();
  for (const SXFileMaterialEntry& e : model.entries) {
    if (e.layer < 0 || e.layer > 15 || e.blend < 0 || e.blend > 14) __builtin_trap();
    if (!(e.depth_bias >= 0.0f && e.depth_bias <= 16.0f)) __builtin_trap();
    if (e.animation_frames.size() > static_cast<size_t>(kMaxAnimationFrames)) __builtin_trap();
  }

  SFieldEnvironment environment;
  quiet_t<CFieldExtend> field(&environment);
  const bool field_ok = field.ParseText(data, size);
  if (field.lines != (field_ok ? 0 : 1)) __builtin_trap();
  if (environment.camera_min.yaw > environment.camera_max.yaw) __builtin_trap();
  return 0;
}
