// Replays every file of a corpus folder through a fuzz target's entry point,
// so the inputs a fuzzer found stay regression tests in ordinary builds. All
// targets share this one program (one link instead of one per target): the
// build renames each target's entry point and lists it in fuzz_targets.inc.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#define OSTRAWEN_FUZZ_TARGET(name) extern "C" int fuzz_entry_##name(const uint8_t* data, size_t size);
#include "fuzz_targets.inc"
#undef OSTRAWEN_FUZZ_TARGET

namespace {

struct target_t {
  const char* name;
  int (*entry)(const uint8_t* data, size_t size);
};

constexpr target_t kTargets[] = {
#define OSTRAWEN_FUZZ_TARGET(name) {#name, fuzz_entry_##name},
#include "fuzz_targets.inc"
#undef OSTRAWEN_FUZZ_TARGET
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const target_t* target = nullptr;
  for (const target_t& t : kTargets)
    if (std::strcmp(t.name, argv[1]) == 0) target = &t;
  if (!target) {
    std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
    return 2;
  }
  std::error_code ec;
  size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[2], ec)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    target->entry(bytes.data(), bytes.size());
    ++count;
  }
  if (ec) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[2], ec.message().c_str());
    return 1;
  }
  std::printf("%s: replayed %zu inputs\n", target->name, count);
  return 0;
}
