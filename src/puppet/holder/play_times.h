// Where a counted play of an animation really starts: whole passes the start
// time skips are taken off the count, so that the play always begins inside
// one pass.
#pragma once

#include <cstdint>

namespace plovik::puppet {

struct pass_start_t {
  double start;
  int32_t count;
};

// `start` and `count` against one pass of `length` seconds: while the start
// lies at or beyond a pass and passes remain, one pass comes off both; the
// largest double starts at the end of the last pass (count 0); a count below
// 0 counts as 0; a length that is not a positive finite number starts at 0.
pass_start_t normalise_passes(double start, int32_t count, double length);

}  // namespace plovik::puppet
