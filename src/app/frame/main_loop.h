// The message loop and the frame: the time step, input polling, the per-frame
// advance of sprites, planes and menus, the process stack update under its
// "SystemMenu" rule, drawing of the top process and every overlay, and the
// present. Also dialog-box mode, which every modal dialog of the program wraps
// itself in, and the list of top-level draw callbacks.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/win32/window_class.h"
#include "plib/noncopyable.h"

// Main-thread state of the loop and the frame.
extern int32_t FrameSuspended;        // while set the loop only waits for messages
extern int32_t SingleStep;            // the next frame runs 1/30 s, then frames freeze again
extern int32_t DialogBoxMode;         // a modal dialog or message box is open
extern int32_t DialogBoxDepth;        // nesting of EnableDialogBox calls
extern int32_t PendingDisplaySwitch;  // 0 none; 1 a switch to full screen failed; -1 to a window
extern int32_t RepeatFrame;           // run the frame body once more (script system flag 16)
extern int32_t DrawSkip;              // end this frame after EndScene without drawing
extern int32_t WindowActive;          // maintained by the window procedure; initially 1
extern double LastClockReading;       // seconds; 0 = none yet

// The frame-rate counter lives with its overlay (fps_overlay.h).

// Step limits of one frame, in seconds.
constexpr double kMinFrameStep = 1.0 / 990.0;
constexpr double kMaxFrameStep = 1.0 / 15.0;
constexpr double kSingleStepFrame = 1.0 / 30.0;

// Commands and private messages the frame posts to the main window.
constexpr WPARAM kCommandSystemMenu = 41024;
constexpr UINT kMessageDisplaySwitchFailed = 1043;

// What the frame touches of the device, input and the shell's own pieces.
// Start-up fills it; a null entry is skipped (a missing predicate counts as
// false). Tests replace the table to drive the frame without a device. What
// other subsystems serve the frame (the disguise, the top-level menus, the
// scenario) lives in their own tables under app/hooks/.
struct frame_services_t {
  // Clock and sleeping.
  double (*read_clock)();      // monotonic seconds
  void (*sleep_ms)(uint32_t);  // Sleep

  // The device. `device_ready`: the Direct3D application and its device exist.
  bool (*device_ready)();
  bool (*window_minimised_or_hidden)();
  HRESULT (*test_cooperative_level)();
  HRESULT (*begin_scene)();
  HRESULT (*end_scene)();
  HRESULT (*clear_target)(uint32_t argb);
  void (*overlay_states)();  // point filters, no Z, no fog, alpha blending
  HRESULT (*present)();
  HRESULT (*reset_device)();  // with PresentParameters
  // SwitchDisplayMode (target full screen) of the window code.
  bool (*switch_display_mode)(bool full_screen);
  bool (*windowed_style)();

  // Input: adds the step to the input clock; polls the devices (the pad
  // buttons that were just pressed come back through `pad_button_pushed`).
  void (*advance_input_clock)(double step);
  void (*poll_input)();
  bool (*pad_button_pushed)(uint32_t button);
  // The message queue of the main window.
  void (*post_to_main_window)(UINT message, WPARAM wparam, LPARAM lparam);

  // Movies.
  bool (*movie_playing)();

  // The advance and draw participants are FrameParticipants
  // (frame_participants.h); these run after them.
  void (*fps_overlay_draw)();  // counted by FrameRateCounter around the call
  void (*cursor_update)(double step);
  void (*cursor_reapply)();  // after a display switch: kind 4, update with step 0
  void (*cursor_draw)();
  // Dialog-box mode on the device, and the cursor re-applied afterwards.
  HRESULT (*set_dialog_box_mode)(bool enable);
  void (*dialog_box_cursor)();
};
extern frame_services_t FrameServices;
// The table with every entry the framework already provides (clock, device,
// input, frame-rate overlay); the rest null.
frame_services_t DefaultFrameServices();

// The frame with the floating-point unit at 53-bit precision; runs the body a
// second time when the repeat-frame flag is raised during it.
void RunFrame(bool from_loop);
// The frame body. `from_loop` is false for frames the window procedure runs.
void UpdateAndDrawFrame(bool from_loop);
// Polls the input devices; a newly pressed pad button 9 asks for the system menu.
void PollInputForFrame();

// The time step of a frame: measures the clock against LastClockReading
// (0 on the first frame, while inactive or suspended), sleeps 1 ms and measures
// once more when under kMinFrameStep, stores the reading and clamps a positive
// step into [kMinFrameStep, kMaxFrameStep].
double MeasureFrameStep(bool suspended);

// Updates the process stack with `step` and then with 0 while the top's name
// keeps changing; `remembered_name` is the top's name before the frame.
void UpdateProcessStack(double step, const char* remembered_name);

// Enters or leaves dialog-box mode with nesting: only the first enable and the
// last disable act; every inner call returns 1 (a warning, logged).
HRESULT EnableDialogBox(bool enable);

// Accelerator translation of the loop; null translates nothing.
using accelerator_fn = bool (*)(MSG* message);
// Runs until the quit message (returns its exit code) or a GetMessage error
// (returns -1).
int RunMessageLoop(accelerator_fn translate_accelerator);
// The loop's "a mouse button changed" check: read and clear the input
// object's flag. Replaceable for tests.
extern bool (*TakeMouseButtonChange)();

// Top-level draw callbacks.
namespace plovik::camp {
class has_toplevel_draw_t : private plovik::noncopyable {
 public:
  has_toplevel_draw_t();
  virtual void on_toplevel_draw() = 0;
  virtual ~has_toplevel_draw_t();
};
}  // namespace plovik::camp

void AddTopLevelDrawCallback(plovik::camp::has_toplevel_draw_t* object);
bool RemoveTopLevelDrawCallback(plovik::camp::has_toplevel_draw_t* object);
void RunTopLevelDrawCallbacks();
size_t TopLevelDrawCallbackCount();

// Puts the loop state back to its initial values (tests).
void ResetFrameState();
