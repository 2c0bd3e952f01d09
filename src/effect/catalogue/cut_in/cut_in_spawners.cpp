// The cut-in's builders: every one shows its picture at the viewport's
// centre at full visibility.
#include <new>

#include "effect/base/shared_values.h"
#include "effect/catalogue/cut_in/cut_in.h"

namespace {

// The allocation does not throw, so the result is null when memory runs out, and the builders pass
// that null on to their caller.
CEffect* cut_in(int32_t picture, int32_t variant, float size, bool mirror, bool sound) {
  const float centre[3] = {0.0f, 0.0f, 0.0f};
  const float sizes[2] = {size, size};
  return new (std::nothrow) efEffect::CCutIn(picture, variant, 1.0f, centre, sizes, mirror, sound);
}

// What is made meanwhile takes time group 2.
struct spawn_group_t {
  // The initialiser of `saved` runs before this body, so the old flag is captured before it is
  // overwritten. The destructor puts that value back rather than false, which lets groups nest.
  spawn_group_t() { SpawnGroupFlag = true; }
  ~spawn_group_t() { SpawnGroupFlag = saved; }
  bool saved = SpawnGroupFlag;
};

}  // namespace

CEffect* SpawnCutIn10() { return cut_in(10, -1, 1.0f, false, false); }
CEffect* SpawnCutIn20() { return cut_in(20, -1, 1.0f, false, false); }
CEffect* SpawnCutInNumber(int32_t picture) { return cut_in(picture, -1, 1.0f, false, false); }

CEffect* SpawnCutInVariant(int32_t picture, int32_t variant, float size, int32_t mirror_sign, int32_t sound) {
  // The guard must be a named object: it then lives until the return value has been made, so the
  // cut-in is constructed while the flag is set.
  const spawn_group_t group;
  return cut_in(picture, variant, size, mirror_sign < 0, sound != 0);
}

CEffect* SpawnCutInA(int32_t picture, float size, int32_t mirror_sign) {
  const spawn_group_t group;
  return cut_in(picture, 0, size, mirror_sign < 0, false);
}
