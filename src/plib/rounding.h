#pragma once

// Rounds to an integer value, ties to the even neighbour, in single precision.
float round_half_even(float x);
