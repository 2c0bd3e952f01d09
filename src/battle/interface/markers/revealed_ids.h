// The unit ids a saved array of revealed units holds, read from a document
// nobody here wrote.
#pragma once

#include <cstddef>
#include <set>

#include "battle/battle_screen.h"
#include "plib/pdl.h"

namespace plovik::Interface {

// The elements of a saved array that are non-zero whole numbers of 32 bits (ids above the
// signed range are saved as negative integers); `skipped` counts the other
// elements (texts, containers, fractions, numbers out of range, zeros).
std::set<unit_id_t> saved_revealed_ids(const pdl_array_t& elements, size_t& skipped);

}  // namespace plovik::Interface
