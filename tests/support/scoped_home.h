// A fresh, empty HOME for one test: the user folder, the settings folder and
// the temporary folder all move under it, and come back when it ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

// Redirects HOME and TMPDIR and clears XDG_CONFIG_HOME while the object lives, and offers static
// helpers that read and write whole files. The constructor saves the three variables before it
// changes them, and the destructor puts them back. The environment belongs to the whole process,
// so nested objects must end in reverse order.
class scoped_home_t {
 public:
  scoped_home_t() {
    saved_home_ = read("HOME");
    saved_config_ = read("XDG_CONFIG_HOME");
    saved_tmpdir_ = read("TMPDIR");
    std::string base = saved_home_ && !saved_home_->empty() ? *saved_home_ : std::string("/tmp");
    std::string pattern = base + "/home-XXXXXX";
    if (!mkdtemp(pattern.data())) pattern = base;
    path_ = pattern;
    setenv("HOME", path_.c_str(), 1);
    // Programs that follow the XDG convention then fall back to .config under HOME, which has just
    // moved.
    unsetenv("XDG_CONFIG_HOME");
    // The folder must exist before TMPDIR names it: std::filesystem::temp_directory_path fails on
    // a path that is not a directory.
    std::filesystem::create_directories(path_ / "tmp");
    setenv("TMPDIR", (path_ / "tmp").c_str(), 1);
  }
  ~scoped_home_t() {
    restore("HOME", saved_home_);
    restore("XDG_CONFIG_HOME", saved_config_);
    restore("TMPDIR", saved_tmpdir_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  scoped_home_t(const scoped_home_t&) = delete;
  scoped_home_t& operator=(const scoped_home_t&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The user folder the program writes into (Documents/maker/product).
  std::filesystem::path user_folder() const {
    return path_ / "Documents" / "KestimarWorks" / "ostrawen_9_trial";
  }

  static std::string read_file(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void write_file(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
  }

 private:
  static std::optional<std::string> read(const char* name) {
    // The value is copied at once because a later setenv may invalidate getenv's pointer; nullopt
    // keeps an unset variable distinct from an empty one.
    const char* value = getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

  std::filesystem::path path_;
  std::optional<std::string> saved_home_, saved_config_, saved_tmpdir_;
};
