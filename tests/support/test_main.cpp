// The entry point of every test program: each test process gets a home of its
// own (HOME, XDG_CONFIG_HOME and TMPDIR under a fresh folder), removed when it
// ends, so tests that write beside the user's files never meet when the runner
// starts them side by side.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::filesystem::path make_process_home() {
  const char* base = getenv("HOME");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/test-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    pattern = "/tmp/test-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
  }
  const std::filesystem::path home = pattern;
  std::error_code ignored;
  std::filesystem::create_directories(home / ".config", ignored);
  std::filesystem::create_directories(home / "tmp", ignored);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("TMPDIR", (home / "tmp").c_str(), 1);
  return home;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  const std::filesystem::path home = make_process_home();
  const int result = RUN_ALL_TESTS();
  if (!home.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  return result;
}
