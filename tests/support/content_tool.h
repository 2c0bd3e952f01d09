// Runs a sub-command of the content compiler on a source a test writes, in a
// temporary folder of the test's own, and keeps what it reported.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "support/temp_folder.h"

namespace test_support {

class content_tool_t {
 public:
  // `tool` is the compiler's path, `prefix` names the temporary folder.
  content_tool_t(std::string tool, const std::string& prefix) : tool_(std::move(tool)), temp_(prefix) {}

  bool made() const { return temp_.made(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return temp_ / name; }

  // Writes `text` to in.txt, runs "tool COMMAND in.txt OUTPUT" (OUTPUT in the
  // folder) and returns its exit status; what it wrote to standard error is
  // then in errors().
  int run(const std::string& command, const std::string& text, const std::string& output) {
    std::ofstream(temp_ / "in.txt") << text;
    const std::string line = "\"" + tool_ + "\" " + command + " \"" + (temp_ / "in.txt").string() + "\" \"" +
                             (temp_ / output).string() + "\" 2>\"" + (temp_ / "errors.txt").string() + "\"";
    const int status = std::system(line.c_str());
    errors_ = read("errors.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The whole file `name` of the folder (empty when it is missing).
  std::string read(const std::string& name) const {
    std::ifstream in(temp_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::string& errors() const { return errors_; }

 private:
  std::string tool_;
  temp_folder_t temp_;
  std::string errors_;
};

}  // namespace test_support
