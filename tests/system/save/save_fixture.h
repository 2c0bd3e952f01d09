// A fresh user folder for the save slots, the slot state at its start-up
// values, and hooks that record questions, copy files through a counter that
// can make one step fail, and keep the clocks still.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plib/resource_path.h"
#include "support/scoped_home.h"
#include "system/save/save_game.h"
#include "system/save/save_hooks.h"
#include "system/save/save_slots.h"

// Runs save tests against a user folder of their own while hooks stand in for the outside world.
// SetUp first puts slot state and hooks back to their defaults and then installs its own on top,
// so the file hooks it wraps are fresh ones. The hooks read and write the fixture's members: a
// test steers them through answer, now or label_starts and afterwards looks at boxes, queued or
// started. They hold a pointer to the fixture, so TearDown must take them out before it is
// destroyed.
class SaveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    ResetSaveSlotState();
    ResetSaveSystemHooks();
    save_system_hooks_t& h = SaveSystemHooks();
    h.message_box = [this](const char* text, const char* caption, UINT type) {
      boxes.push_back({text, caption, type});
      return answer;
    };
    h.monotonic_time = [this] { return now; };
    h.system_time = [this] { return platform::make_filetime(file_time); };
    h.sleep = [](DWORD) {};
    // The installed hook is kept by value, since calling h.copy_file from inside its own
    // replacement would recurse without end.
    const auto copy = h.copy_file;
    h.copy_file = [this, copy](const wchar_t* target, const wchar_t* source) -> DWORD {
      // Copies and deletes share one counter that is raised before the test, so the first step is
      // 1. With fail_at_step at 2, a copy followed by a delete fails on the delete; -1 matches no
      // step.
      if (++file_steps == fail_at_step) return 5;  // access denied
      return copy(target, source);
    };
    const auto remove = h.delete_file;
    h.delete_file = [this, remove](const wchar_t* path) -> DWORD {
      if (++file_steps == fail_at_step) return 5;
      return remove(path);
    };
    h.save_snapshot_to_slot = [](int32_t) { return false; };
    h.queue_thumbnail = [this](int32_t slot) { queued.push_back(slot); };
    h.reset_game = [this] { ++resets; };
    h.exec_label = [this](const char* path, const char* label) {
      const std::string game_path(path);
      // Without a backslash find_last_of gives npos, and npos + 1 is 0, so the whole path is kept.
      started.push_back(game_path.substr(game_path.find_last_of('\\') + 1) + ":" + label);
      return label_starts;
    };
    h.call_script_function = [this](const char* name) { started.push_back(std::string("call ") + name); };
    h.write_game_data = [this](std::vector<uint8_t>& buffer) {
      buffer.insert(buffer.end(), game_data.begin(), game_data.end());
    };
    h.check_game_data = [](const uint8_t* data, size_t size) {
      // The size is tested first, so a block under four bytes is refused without reading past its
      // end.
      return size >= 4 && std::string(data, data + 4) == "GAME";
    };
    h.read_game_data = [this](const uint8_t* data, size_t size) {
      loaded_game_data.assign(data, data + size);
      return true;
    };
  }
  void TearDown() override {
    ResetSaveSystemHooks();
    ResetSaveSlotState();
  }

  std::filesystem::path save_folder() const { return home_.user_folder() / "save"; }
  std::filesystem::path file(const std::string& name) const { return save_folder() / name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  std::string read(const std::string& name) const { return scoped_home_t::read_file(file(name)); }

  struct box_t {
    std::string text, caption;
    UINT type;
  };
  std::vector<box_t> boxes;
  int answer = 1;  // IDOK
  double now = 100.0;
  uint64_t file_time = 133000000000000000ull;
  int file_steps = 0;
  int fail_at_step = -1;
  std::vector<int32_t> queued;
  int resets = 0;
  std::vector<std::string> started;
  bool label_starts = true;
  std::vector<uint8_t> game_data{'G', 'A', 'M', 'E', 1, 2, 3};
  std::vector<uint8_t> loaded_game_data;

  scoped_home_t home_;
};
