// Parameter records the generator tests run over, and their fixed seeds.
#pragma once

#include <cstdint>

#include "stratum/rogue/rogue_types.h"

namespace stratum_test {

struct preset_t {
  const char* name;
  ROGUE::RogueParam param;
  uint32_t seed[4];
};

inline constexpr preset_t kPresets[] = {
    {"defaults",
     {5, 5, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6},
     {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978}},
    // Rooms of two blocks a side at least: blocks with no room for one become passages.
    {"two_block_rooms", {6, 6, 2, 2, 3, 3, 2, 4, 7, 7, 12, 12, 5, 5}, {7, 11, 13, 17}},
    {"big", {8, 7, 1, 1, 3, 2, 8, 14, 9, 9, 14, 12, 5, 4}, {0xDEADBEEF, 0xCAFEF00D, 0x8BADF00D, 0x0D15EA5E}},
    {"small", {2, 2, 1, 1, 1, 1, 1, 2, 7, 7, 7, 7, 3, 3}, {1, 2, 3, 4}},
    {"one_block", {1, 1, 1, 1, 1, 1, 1, 1, 10, 10, 10, 10, 4, 4}, {5, 6, 7, 8}},
    {"corridor", {7, 1, 1, 1, 2, 1, 2, 3, 8, 8, 11, 11, 4, 4}, {99, 98, 97, 96}},
};

}  // namespace stratum_test
