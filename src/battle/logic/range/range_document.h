// Reading a decoded "btRange" document into a range table: the pattern
// entries, the references resolved after them, and what was malformed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/logic/range/range_table.h"
#include "plib/pdl.h"

namespace plovik::battle::logic {

// An entry defined from another one (resolved once the document is read).
struct range_reference_t {
  int32_t id = 0;
  int32_t size = 0;
  int32_t target_id = 0;
  int32_t target_size = 1;
  int32_t option = 0;
};

struct range_read_t {
  range_table_t table;
  // Members skipped or cut short because they were malformed, and where the first was.
  int32_t faults = 0;
  std::string first_fault;
};

// The table a decoded document describes; an empty value gives an empty table.
range_read_t read_range_document(const pdlValue& root);

// Adds the references whose targets exist, in passes in key order while a
// pass resolved one; the rest (missing target, cycle) are dropped.
void resolve_range_references(range_table_t& table, std::vector<range_reference_t> pending);

}  // namespace plovik::battle::logic
