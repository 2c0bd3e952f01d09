// Unit-table rows for the floor benchmarks: one record of a kind with a
// flat 50 in its base values, the table file ("FLD1") that holds them, and
// the archive that mounts it as the game's unit table.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/support/archive_writer.h"
#include "data/tables.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/record_layout.h"

namespace bench_rows {

inline std::string u32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

inline std::string unit_row(int32_t id, int32_t kind) {
  using L = plovik::data::unit_layout;
  std::string r(L::size, '\0');
  auto* p = reinterpret_cast<uint8_t*>(r.data());
  plovik::layout::write(p, L::id, id);
  plovik::layout::write(p, L::type, kind);
  plovik::layout::write(p, L::create_value, 1);
  plovik::layout::write(p, L::base, 50.0f, 0);
  return r;
}

inline std::string fld1(const std::vector<std::string>& records) {
  std::string body;
  for (const std::string& r : records) body += r;
  return "FLD1" + u32(static_cast<uint32_t>(16 + body.size())) + u32(plovik::data::unit_layout::size) +
         u32(static_cast<uint32_t>(records.size())) + body;
}

// Writes the rows as "data\\btUnit.dat" of an archive in a new folder made
// from `pattern` (ending in XXXXXX), mounts it and reloads the tables.
inline void mount_unit_table(std::string pattern, const std::vector<std::string>& records) {
  const std::filesystem::path folder = mkdtemp(pattern.data());
  test_support::pak_writer_t pak;
  pak.add_file("data\\btUnit.dat", fld1(records));
  const std::filesystem::path path = folder / "data.pak";
  test_support::write_bytes(path.string(), pak.build());
  OpenPakArchive(::platform::game_path_from_os(path.string()).c_str(), nullptr);
  plovik::data::reset_all_tables();
}

}  // namespace bench_rows
