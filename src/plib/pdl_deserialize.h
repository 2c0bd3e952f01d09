// Loading tagged data documents from the data folder, and the errors the
// data loaders raise and log.
#pragma once

#include <exception>

#include "platform/base/local_heap.h"
#include "plib/basic_string.h"
#include "plib/pdl.h"

// A document file: its name in the data folder ("data\<name>.dat"), whether
// object keys are lower-cased, and whether the program cannot do without it.
struct pdl_resource_t {
  plovik::string_t name;
  bool lowercase_keys = false;
  bool required = false;
};

// A decoded document and the bytes its scalars point into. Destroying it
// frees the value first, then the bytes.
struct pdl_loaded_t {
  local_block_t<uint8_t> block;  // declared first: destroyed after the value
  pdlValue root;

  pdl_loaded_t() = default;
  pdl_loaded_t(pdl_loaded_t&&) noexcept = default;
  pdl_loaded_t& operator=(pdl_loaded_t&& other) noexcept {
    root = std::move(other.root);  // the old value goes before its old bytes
    block = std::move(other.block);
    return *this;
  }
  pdl_loaded_t(const pdl_loaded_t&) = delete;
  pdl_loaded_t& operator=(const pdl_loaded_t&) = delete;
};

// Loads and decodes a document. A required one that is missing throws
// "can't load. <name>"; one that decodes to nothing or is damaged throws
// "can't deserialize. <name>". An optional one comes back empty instead (a
// damaged one logged).
pdl_loaded_t pdl_deserialize(const pdl_resource_t& resource);

// The log line for a failed pdl_deserialize:
// plib\pdlDeserialize(81): error: deserialize. <what> "<name>"
void pdl_log_deserialize_error(const pdl_resource_t& resource, const std::exception& error);

// Throws a std::exception whose text is "<line>:<error's text>".
[[noreturn]] void RaiseDataError(unsigned line, const std::exception& error);
