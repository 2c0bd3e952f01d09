// The field table "btField": per floor path, a value, an id and flags that a
// floor reads, looked up by the path in upper case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plovik::stratum {

using field_row_t = std::array<uint8_t, 32>;

// The id of rows that no floor path matches (game id kind 45, all low bits set).
inline constexpr int32_t kUnmatchedFieldId = 771751935;

// The row named by `path` (upper-cased, Shift-JIS aware), its NaN value
// replaced by the default row's; the default row when no row has that name.
field_row_t field_record(std::string_view path);
// The row whose name is empty, or all zero when there is none.
field_row_t default_field_record();
// The row named by `path` as it stands in the table, or null.
const uint8_t* find_field_row(std::string_view path);

// Frees the field and room tables; both load again on their next use.
void release_floor_tables();

// The steps behind the lookups, on rows held by the caller.

// Prepares the rows of a loaded table in place: rows of kUnmatchedFieldId are
// named ":", other names upper-cased within their 16 bytes, then the rows
// are sorted by name, stable. `bytes` must be a whole number of rows.
void prepare_field_rows(uint8_t* rows, size_t bytes);
// Bisection over prepared rows for an upper-case name; rows of
// kUnmatchedFieldId never match. Null when none.
const uint8_t* search_field_rows(const uint8_t* rows, size_t count, std::string_view upper_name);
// Upper-cases `path` into `buffer` (at most 255 bytes, up to a zero byte).
std::string_view upper_field_path(std::string_view path, std::array<char, 256>& buffer);

}  // namespace plovik::stratum
