// The process "Staffroll": runs the loaded rolls against the music's clock,
// lets a player who has seen a roll before skip it (Escape, the right
// button) or speed it up (Ctrl), and fades out once the roll has ended.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "app/frame/process.h"
#include "system/staff_roll.h"

// What the process reads and asks outside itself; null entries take the
// game's own (the music window, the key states, the device).
struct staff_process_hooks_t {
  uint32_t (*music_time)() = nullptr;      // ms since the music started, 0 without
  bool (*fast_key)() = nullptr;            // either Ctrl key down
  bool (*skip_key)() = nullptr;            // Escape or the right mouse button down
  void (*capture_background)() = nullptr;  // the screen into the scene layer "BG"
  std::unique_ptr<staff_roll_media_t> (*make_media)() = nullptr;
  staff_view_t (*view)() = nullptr;
};
extern staff_process_hooks_t StaffProcessHooks;

constexpr double kStaffFadeSeconds = 4.0;

class CStaffProcess : public CProcess {
 public:
  static constexpr double kNotStarted = std::numeric_limits<double>::infinity();

  explicit CStaffProcess(bool dark);
  ~CStaffProcess() override;

  bool Update(double step) override;
  bool Draw() override;
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnPop() override;

  // Loads a roll ("data\<name>.dat") and appends it; false when it fails.
  bool AddRoll(const char* name);

  bool dark = false;
  bool done = false;
  bool skip_allowed = false;
  double fade_time = kNotStarted;
  std::vector<std::unique_ptr<CStaffRoll>> rolls;

 private:
  std::unique_ptr<staff_roll_media_t> media_;
};

// The running staff process, or null.
CStaffProcess* CurrentStaffProcess();

// `_BeginStaffroll`: starts the process with the roll file `name`; false
// (the process stays and fades out) when the roll does not load.
bool BeginStaffroll(const char* name, bool dark);
