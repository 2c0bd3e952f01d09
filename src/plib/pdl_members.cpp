/*
 * Turns member names into clamped 32-bit numbers and lists an object's members as pointers in byte
 * order of their names.
 */
#include "plib/pdl_members.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

int32_t pdl_decimal_key(const plovik::string_t& name) {
  // Text without leading digits gives 0; "4294967296" ends up as 2147483647.
  const long long v = std::strtoll(name.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The pointers lead into the object itself, so they hold only while its members stay in place.
std::vector<std::pair<const plovik::string_t*, const pdlValue*>> pdl_sorted_members(const pdlValue& object) {
  std::vector<std::pair<const plovik::string_t*, const pdlValue*>> members;
  members.reserve(object.size());
  for (const auto& [name, value] : object.members()) members.emplace_back(&name, &value);
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
    return std::string_view(a.first->c_str()) < std::string_view(b.first->c_str());
  });
  return members;
}
