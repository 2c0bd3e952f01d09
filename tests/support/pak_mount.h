// Serves files to the program through a ".pak" archive that a test writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "support/archive_writer.h"

namespace test_support {

// Writes the files (backslash paths, bytes) into an archive at `os_path` and
// opens it beside the archives already mounted.
inline ::testing::AssertionResult mount_pak(const std::filesystem::path& os_path,
                                            const std::vector<std::pair<std::string, std::string>>& files) {
  pak_writer_t pak;
  for (const auto& [path, bytes] : files) pak.add_file(path, bytes);
  if (!write_bytes(os_path.string(), pak.build()))
    return ::testing::AssertionFailure() << "cannot write " << os_path;
  if (!OpenPakArchive(platform::game_path_from_os(os_path.string()).c_str(), nullptr))
    return ::testing::AssertionFailure() << "cannot open " << os_path;
  return ::testing::AssertionSuccess();
}

}  // namespace test_support
