// Shared by the archive, file-load and table tests: a game folder of their own
// under a temporary HOME that the archive service takes as the executable's
// folder, archives written into it, and the log lines captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/debug_output.h"
#include "platform/base/special_folders.h"
#include "platform/base/text_codec.h"
#include "plib/archive.h"
#include "plib/log.h"
#include "support/archive_writer.h"
#include "support/scoped_home.h"

// Every text that reaches the log, as it arrives (any thread).
class log_capture_t {
 public:
  log_capture_t() {
    platform::set_debug_output_hook([this](std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  ~log_capture_t() { platform::set_debug_output_hook(nullptr); }
  log_capture_t(const log_capture_t&) = delete;
  log_capture_t& operator=(const log_capture_t&) = delete;

  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  // Lines containing a text.
  size_t count(std::string_view text) {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& line : lines_)
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = home_.path() / "game";
    std::filesystem::create_directories(game_);
    game_wide_ = platform::game_path_from_os(game_.string());
    SetArchiveBaseFolder(game_wide_.c_str());
  }
  void TearDown() override {
    UnmountPakArchives();
    CloseArchiveEvents();
    SetArchiveBaseFolder(nullptr);
  }

  // The game path (wide) of a name relative to the game folder.
  std::wstring game_path(const std::wstring& relative) const { return game_wide_ + L"\\" + relative; }
  void write_pak(const std::string& file, const std::vector<uint8_t>& bytes) const {
    ASSERT_TRUE(test_support::write_bytes((game_ / file).string(), bytes));
  }
  void write_loose(const std::string& relative, const std::string& text) const {
    scoped_home_t::write_file(game_ / relative, text);
  }
  bool mount_all() const { return MountPakArchives(game_path(L"*.pak").c_str()); }
  bool open(const std::string& file) const {
    return OpenPakArchive(game_path(platform::utf8_to_wide(file)).c_str(), nullptr);
  }

  scoped_home_t home_;
  std::filesystem::path game_;
  std::wstring game_wide_;
  log_capture_t log_;
};
