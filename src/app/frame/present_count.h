// Tells a program watching the game (a benchmark) how many frames it has
// presented: the first eight bytes of the file named by the environment
// variable below count the successful presents, through a shared mapping, so
// that counting costs no call per frame.
#pragma once

#include <cstdint>

// The variable: the path of a file the watcher made and reads.
constexpr const char* kPresentCountFileVariable = "OSTRAWEN_PRESENT_COUNT_FILE";

// Called after every successful present. The first call maps the file; one
// that cannot be opened or mapped is logged, and nothing is counted.
void CountFramePresented();

// Unmaps the file, so that the next present reads the variable again (tests).
void ResetPresentCount();
