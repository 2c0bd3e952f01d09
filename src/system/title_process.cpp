/*
 * Runs the title screen as a process: window messages set item indexes in the shared TitleState,
 * and a later Update turns the chosen item into a script call. InitTitle installs an empty state,
 * BeginAddTitleItem and EndAddTitleItem bracket a load so that new items replace the old, and
 * ExecTitle creates the process. When another process covers the title, Update captures its
 * picture and switches updating and drawing off until ActiveMouse turns them on again. The state
 * goes away with the process.
 */
#include "system/title_process.h"

#include <memory>

#include "system/title_balloon_services.h"
#include "system/title_data.h"
#include "system/title_device_services.h"
#include "system/title_draw.h"
#include "system/title_effect_services.h"
#include "system/title_menu_services.h"
#include "system/title_script_services.h"
#include "system/title_state.h"

namespace {

// Does not own the process. It is cleared before Release wherever the title is ended, so nothing
// reaches a process that is going away.
CTitleProcess* current_process = nullptr;
// Set once the title was drawn in the current frame.
bool drawn_this_frame = false;

constexpr UINT kMouseMove = 0x0200, kLeftDown = 0x0201, kLeftUp = 0x0202, kRightDown = 0x0204,
               kRightUp = 0x0205, kKeyDown = 0x0100, kUser = 0x0400;

void delete_balloon() { TitleBalloonServices().DeleteBalloon(); }

void reset_pointer_indexes(TitleState& state) {
  // These are positions in the item list and mean nothing once the list has changed.
  state.hovered = state.press_candidate = state.pressed = state.chosen = state.last_called = -1;
}

bool selectable(const TitleState& state, int32_t index) {
  return state.Valid(index) && state.items[size_t(index)]->result != -1;
}

void update_hover(TitleState& state, POINT point) {
  int32_t hovered = -1;
  // While a button press is pending only the pressed item can be hovered, so dragging across other
  // items doesn't light them up.
  if (state.press_candidate == -1) {
    hovered = HitTitleItem(state, point, [](const TitleItem&) { return true; });
  } else if (state.Valid(state.press_candidate)) {
    const RECT& r = state.items[size_t(state.press_candidate)]->destination;
    // Right and bottom edges are outside: a rectangle from 100 to 200 holds 100 but not 200.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
      hovered = state.press_candidate;
  }
  if (hovered != state.hovered) {
    state.hovered = hovered;
    state.hover_time = 0;
    delete_balloon();
  }
}

void mouse_move(TitleState& state, POINT point) {
  const bool could_choose = selectable(state, state.hovered);
  const int32_t before = state.hovered;
  update_hover(state, point);
  const bool can_choose = selectable(state, state.hovered);
  TitleDeviceServices().SetCursorKind(can_choose ? 2 : 1);
  // Sounds only on entering a selectable item, not on each move within it.
  if (can_choose && (!could_choose || before != state.hovered)) TitleDeviceServices().PlaySound("se004");
}

void release_left(TitleState& state, POINT point) {
  const int32_t hit = HitTitleItem(state, point, [](const TitleItem& item) { return item.result != -1; });
  if (hit == -1) {
    state.press_candidate = -1;
    update_hover(state, point);
    return;
  }
  // A click counts only if the release lands on the item where the press began. Releasing
  // elsewhere just moves the hover.
  if (hit == state.press_candidate) {
    state.pressed = state.chosen = hit;
    TitleScriptServices().SetResult(state.items[size_t(hit)]->result);
    TitleDeviceServices().PlaySound("se001");
  }
  state.hovered = hit;
  state.press_candidate = -1;
}

// Acts on the press, not the release. It sets the same chosen index as a left click, so the same
// label is called; Result tells the two apart.
void press_right(TitleState& state, POINT point) {
  if (state.right_guard) return;
  const int32_t hit =
      HitTitleItem(state, point, [](const TitleItem& item) { return item.right_value != -1; });
  if (hit == -1) return;
  state.chosen = hit;
  TitleScriptServices().SetResult(state.items[size_t(hit)]->right_value);
  TitleDeviceServices().PlaySound("se002");
}

// Calls the label of the chosen item; true when it did.
bool call_chosen_item(TitleState& state) {
  if (!state.Valid(state.chosen)) return false;
  const TitleItem& item = *state.items[size_t(state.chosen)];
  // An item without a label stays chosen; its value has already been put into Result.
  if (item.label.empty()) return false;
  TitleScriptServices().CallScriptLabel(item.script.c_str(), item.label.c_str());
  state.last_called = state.chosen;
  state.chosen = -1;
  return true;
}

}  // namespace

CTitleProcess::CTitleProcess() : CProcess("Title") { current_process = this; }

CTitleProcess::~CTitleProcess() {
  delete_balloon();
  TitleMenuServices().CloseMemoryMenu();
  ResetTitleState(nullptr);
  if (current_process == this) current_process = nullptr;
}

CTitleProcess* CurrentTitleProcess() { return current_process; }

// The balloon is drawn last so that it lies over the items.
void DrawTitleNow() {
  drawn_this_frame = true;
  if (TitleState* state = CurrentTitleState()) DrawTitle(*state);
  if (TitleBalloonServices().BalloonExists()) TitleBalloonServices().DrawBalloon();
}

bool CTitleProcess::Update(double step) {
  TitleBusyTime = std::max(0.0, TitleBusyTime - step);
  // Comes after the busy time is counted down, so fast forward speeds up animations and effects
  // but not the input pause.
  if (TitleDeviceServices().FastForward()) step *= 10;
  drawn_this_frame = false;
  if (TitleDeviceServices().TypedWord("brackwid"))
    for (uint8_t& byte : Title().flag_bits) byte = 255;
  TitlePadInput(step);
  TitleState* state = CurrentTitleState();
  if (state) AdvanceTitleAnimations(*state, step);
  TitleEffectServices().SetUpEffectCamera();
  TitleEffectServices().UpdateEffects(step);

  // Draws and captures a last picture, then leaves at once, because neither the process nor the
  // state may be used after Release.
  if (state && state->exit_request) {
    DrawTitleNow();
    TitleEffectServices().CaptureLayer(nullptr);
    current_process = nullptr;
    Release();  // may delete this process and the state
    return true;
  }
  if (CProcess::IsTop("Title")) {
    const bool called = state && call_chosen_item(*state);
    // Polled into its own variable so that a menu choice is taken even when an item was called in
    // the same update.
    const bool memory_called = PollMemoryMenu();
    if (called || memory_called) {
      DrawTitleNow();
      if (called) TitleEffectServices().CaptureLayer(nullptr);
    }
  }
  // Something other than the title or the system menu is on top. The title is captured once and
  // then stops; the flag avoids this when the frame was already drawn above.
  if (!drawn_this_frame && !CProcess::IsTop("Title") && !CProcess::IsTop("SystemMenu")) {
    Draw();
    TitleEffectServices().CaptureLayer(nullptr);
    SetUpdateEnabled(false);
    SetDrawEnabled(false);
  }
  return true;
}

bool CTitleProcess::Draw() {
  DrawTitleNow();
  return true;
}

LRESULT CTitleProcess::WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM) {
  TitleState* state = CurrentTitleState();
  // An open memory menu swallows the title's mouse and key input.
  if (!state || TitleDeviceServices().FramesSuspended() || TitleMenuServices().MemoryMenuOpen()) return 1;
  const POINT point = TitleDeviceServices().CursorPos();
  switch (message) {
    case kMouseMove:
      mouse_move(*state, point);
      return 0;
    case kLeftDown:
      if (TitleBusyTime > 0) return 0;
      // Any item can start a press, even one that can't be chosen; release_left then checks its
      // result.
      state->press_candidate = HitTitleItem(*state, point, [](const TitleItem&) { return true; });
      if (state->press_candidate != -1) state->hovered = state->press_candidate;
      return 0;
    case kLeftUp:
      release_left(*state, point);
      return 0;
    case kRightDown:
      press_right(*state, point);
      return 0;
    case kRightUp:
      state->right_guard = false;
      return 0;
    case kUser:
      TitleMenuServices().ShowLoadPopup(window);
      return 0;
    case kKeyDown: {
      if (TitleBusyTime > 0) return 1;
      int32_t key = static_cast<int32_t>(wparam);
      // The up and down arrows are left to the active list menu.
      if (TitleMenuServices().ListMenuActive() && (key == 38 || key == 40)) return 1;
      if (key == 0x5D) key = 27;  // the Applications key acts as Escape
      state->cursor.Key(point, key);
      return 1;
    }
    default:
      return 1;
  }
}

void InitTitle() {
  if (current_process) {
    CTitleProcess* process = current_process;
    current_process = nullptr;
    process->Release();
  }
  // Installed only after the old process is released, since that process's destructor empties the
  // state slot.
  auto state = std::make_unique<TitleState>();
  ResetTitleState(std::move(state));
}

void ExecTitle() {
  if (current_process) return;
  new CTitleProcess();  // owned by the process stack
  if (CurrentTitleState()) {
    TitleScriptServices().SetResult(0);
    TitleDeviceServices().SetCursorPos(TitleDeviceServices().CursorPos());
  }
}

// Only marks the request; the next Update that runs draws the last picture and releases the
// process.
void ExitTitle() {
  if (TitleState* state = CurrentTitleState()) state->exit_request = true;
}

void InitMouse() {
  if (TitleState* state = CurrentTitleState()) reset_pointer_indexes(*state);
}

void ActiveMouse() {
  TitleDeviceServices().SetCursorPos(TitleDeviceServices().CursorPos());
  if (current_process) {
    current_process->SetUpdateEnabled(true);
    current_process->SetDrawEnabled(true);
  }
  // Left presses and keys are dropped until Update has counted this down.
  TitleBusyTime = 0.1;
}

void BeginAddTitleItem() {
  if (TitleState* state = CurrentTitleState()) state->kept_count = static_cast<uint32_t>(state->items.size());
}

void EndAddTitleItem() {
  TitleState* state = CurrentTitleState();
  if (!state) return;
  // With 5 items before the load and 12 after it, the first 5 are erased and 7 remain. If nothing
  // was added, the old items stay.
  if (state->kept_count != 0 && state->kept_count < state->items.size())
    state->items.erase(state->items.begin(), state->items.begin() + state->kept_count);
  state->kept_count = 0;
  // Erasing shifts the positions, so the cursor targets are rebuilt and the pointer indexes
  // cleared.
  BuildCursorTargets(*state);
  reset_pointer_indexes(*state);
  delete_balloon();
}

// Draws the items alone, without the hover balloon that DrawTitleNow adds.
void CaptureTitle() {
  if (TitleState* state = CurrentTitleState()) DrawTitle(*state);
  TitleEffectServices().CaptureLayer("title");
}
