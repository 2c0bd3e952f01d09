// Data tables of the test's own for the camp tests: the files ("btUnit" →
// its bytes) packed into one archive in a folder of the test and mounted in
// place of the game's, and dropped again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/data_fixture.h"
#include "data/game_state.h"

namespace camp_test {

inline void mount_table_archive(const std::filesystem::path& folder,
                                const std::map<std::string, std::string>& files) {
  SetArchiveBaseFolder(nullptr);
  SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
  plovik::data::reset_all_tables();
  UnmountPakArchives();
  test_support::pak_writer_t pak;
  for (const auto& [name, bytes] : files) pak.add_file("data\\" + name + ".dat", bytes);
  const std::filesystem::path path = folder / "tables.pak";
  ASSERT_TRUE(test_support::write_bytes(path.string(), pak.build()));
  ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(path.string()).c_str(), nullptr));
}

inline void unmount_table_archive() {
  plovik::data::reset_all_tables();
  UnmountPakArchives();
  CloseArchiveEvents();
}

}  // namespace camp_test
