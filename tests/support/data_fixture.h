// A temporary game folder whose data files come from an archive mounted for
// the test, record and table-file builders for the fixed-record tables, and
// the log lines captured. Every table and document is dropped around a test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/records.h"
#include "data/tables.h"
#include "platform/base/debug_output.h"
#include "platform/base/special_folders.h"
#include "plib/archive.h"
#include "plib/pdl.h"
#include "plib/resource_path.h"
#include "support/archive_writer.h"
#include "support/scoped_home.h"

namespace data_test {

// One record, zero unless set, written through the game's layout
// declarations (a record of a bare size serves the table-file tests).
class record_t {
 public:
  explicit record_t(size_t size, int32_t id = 0) : bytes_(size, '\0') {
    if (size >= 4) set(plovik::data::id_layout::id, id);
  }
  template <class Layout>
  requires requires { Layout::size; }
  explicit record_t(Layout, int32_t id = 0) : record_t(Layout::size) {
    // Where the layout keeps its id (btField: at 24); a layout without one
    // takes the id at 0 as the bare-size records do.
    if constexpr (requires { Layout::id; })
      set(Layout::id, id);
    else
      set(plovik::data::id_layout::id, id);
  }

  template <typename T>
  record_t& set(const plovik::layout::field_t<T>& field, std::type_identity_t<T> value, size_t index = 0) {
    if (fits(field.at(index) + sizeof(T))) plovik::layout::write(data(), field, value, index);
    return *this;
  }
  // A field of sub-record `n` of a nested list (btMaster's entries).
  template <typename T>
  record_t& set(const plovik::data::nested_t& list, size_t n, const plovik::layout::field_t<T>& field,
                std::type_identity_t<T> value) {
    if (n < list.count && fits(list.at(n) + field.end()))
      plovik::layout::write(data() + list.at(n), field, value);
    return *this;
  }
  record_t& set(const plovik::layout::text_field_t& field, std::string_view text) {
    EXPECT_TRUE(fits(field.end()) && plovik::layout::write(data(), field, text)) << field.name;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  bool fits(size_t end) {
    EXPECT_LE(end, bytes_.size()) << "field past the record";
    return end <= bytes_.size();
  }
  uint8_t* data() { return reinterpret_cast<uint8_t*>(bytes_.data()); }
  std::string bytes_;
};

inline std::string u32_bytes(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

inline std::string join(const std::vector<record_t>& records) {
  std::string body;
  for (const record_t& r : records) body += r.bytes();
  return body;
}

// "FLD0": magic and total size, then the body.
inline std::string fld0(const std::string& body) { return "FLD0" + u32_bytes(8 + body.size()) + body; }
inline std::string fld0(const std::vector<record_t>& records) { return fld0(join(records)); }
// "FLD1": magic, total size, record size and count, then the records.
inline std::string fld1(const std::vector<record_t>& records, uint32_t record_size, int32_t count = -1) {
  const std::string body = join(records);
  const uint32_t n = count < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(count);
  return "FLD1" + u32_bytes(16 + body.size()) + u32_bytes(record_size) + u32_bytes(n) + body;
}

inline std::string doc_bytes(std::vector<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = home_.path() / "game";
    std::filesystem::create_directories(game_);
    SetArchiveBaseFolder(nullptr);
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    plovik::data::reset_all_tables();
    platform::set_debug_output_hook([this](std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(text);
    });
  }
  void TearDown() override {
    platform::set_debug_output_hook(nullptr);
    plovik::data::reset_all_tables();
    UnmountPakArchives();
    CloseArchiveEvents();
  }

  // Sets a data file ("btUnit" -> data\btUnit.dat) for the next mount.
  void file(const std::string& name, const std::string& bytes) { files_[name] = bytes; }
  // Sets every table of a game folder's data folder (its ".dat" files).
  void files_from(const std::filesystem::path& data_folder) {
    for (const auto& entry : std::filesystem::directory_iterator(data_folder)) {
      if (entry.path().extension() != ".dat") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      ASSERT_TRUE(in) << entry.path();
      file(entry.path().stem().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
  void remove_file(const std::string& name) { files_.erase(name); }
  // Replaces every mounted archive by one holding the files set so far.
  void mount() {
    UnmountPakArchives();
    test_support::pak_writer_t pak;
    for (const auto& [name, bytes] : files_) pak.add_file("data\\" + name + ".dat", bytes);
    const std::filesystem::path path = game_ / ("data" + std::to_string(++mounts_) + ".pak");
    ASSERT_TRUE(test_support::write_bytes(path.string(), pak.build()));
    ASSERT_TRUE(OpenPakArchive(platform::game_path_from_os(path.string()).c_str(), nullptr));
    clear_log();
  }

  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void clear_log() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  size_t count_lines(std::string_view text) {
    size_t n = 0;
    for (const std::string& line : lines())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }

  scoped_home_t home_;
  std::filesystem::path game_;

 private:
  std::map<std::string, std::string> files_;
  int mounts_ = 0;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace data_test
