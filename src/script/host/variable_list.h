// The variable viewer's list "_variable.esc": after the heading line of the
// global variable index, each variable name with the comment that follows
// it, up to the identifier "end". Shift-JIS text; every read stays inside
// the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct variable_entry_t {
  std::string name;
  std::string comment;
};

std::vector<variable_entry_t> ParseVariableList(const uint8_t* data, size_t size);
