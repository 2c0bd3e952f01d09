// Whole-number draws from the program-wide xorshift128 engine.
#pragma once

#include <cstdint>

namespace plovik::Xorshift {

// An int in [0, 2^31 − 1] from the program-wide engine: words are drawn until
// one has its top bit clear (about two words on average).
int32_t random_int();

}  // namespace plovik::Xorshift
