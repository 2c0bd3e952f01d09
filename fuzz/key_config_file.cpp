// The key configuration file "save\save910.dat": a damaged document gives
// the default keys, and whatever loads is written back in the same form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "battle/key_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plovik::battle::key_config_t config;
  const bool used = config.load(std::span<const uint8_t>(data, size));
  if (!used && config.bindings != plovik::battle::key_config_t().bindings) std::abort();
  plovik::battle::key_config_t again;
  if (!again.load(config.encode()) || again.directions != config.directions ||
      again.shortcuts != config.shortcuts)
    std::abort();
  return 0;
}
