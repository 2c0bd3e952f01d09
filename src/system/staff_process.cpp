/*
 * Runs a staff roll as a process: BeginStaffroll creates it and loads a roll, Update advances the
 * rolls' clocks and the fade, and Draw paints the rolls and reports through done when they have
 * ended. Update acts on that done in its next call and starts the fade, so the two must keep
 * alternating. Outside readings go through StaffProcessHooks when an entry is set.
 */
#include "system/staff_process.h"

#include "framework/sound/music.h"
#include "platform/dinput/key_state.h"
#include "platform/win32/virtual_keys.h"
#include "plib/log.h"
#include "plib/registry.h"
#include "plib/resource_path.h"

staff_process_hooks_t StaffProcessHooks;

namespace {

CStaffProcess* g_current = nullptr;
bool g_skip_permission = false;  // kept from the last value read

uint32_t music_time() {
  if (StaffProcessHooks.music_time) return StaffProcessHooks.music_time();
  return static_cast<uint32_t>(SendMusicMessage(WM_MUSIC_ELAPSED, 0, 0));
}

bool down(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

bool fast_key() {
  if (StaffProcessHooks.fast_key) return StaffProcessHooks.fast_key();
  return down(VK_LCONTROL) || down(VK_RCONTROL) || down(VK_CONTROL);
}

bool skip_key() {
  if (StaffProcessHooks.skip_key) return StaffProcessHooks.skip_key();
  return down(VK_ESCAPE) || down(VK_RBUTTON);
}

staff_view_t view() { return StaffProcessHooks.view ? StaffProcessHooks.view() : CurrentStaffView(); }

}  // namespace

CStaffProcess::CStaffProcess(bool dark_background)
    : CProcess("Staffroll"),
      dark(dark_background),
      media_(StaffProcessHooks.make_media ? StaffProcessHooks.make_media() : MakeStaffRollMedia()) {
  g_current = this;
}

CStaffProcess::~CStaffProcess() {
  // Each roll holds a reference to media_, which is declared after rolls and so is destroyed
  // first; clearing here lets the rolls go while it still exists.
  rolls.clear();
  done = false;
  fade_time = kNotStarted;
  // A newer process may have taken over g_current, and that one must stay.
  if (g_current == this) g_current = nullptr;
}

bool CStaffProcess::AddRoll(const char* name) {
  auto roll = std::make_unique<CStaffRoll>(*media_, view(), music_time());
  roll->dark = dark;
  if (!roll->Load(GetResourcePath(RESOURCE_FOLDER::DATA, name ? name : ""))) return false;
  rolls.push_back(std::move(roll));
  return true;
}

bool CStaffProcess::Update(double step) {
  const bool fast = skip_allowed && fast_key();
  const bool skip = skip_allowed && skip_key();
  // The roll keeps time with its music. Without music (none started, or no
  // sound device to play it) its clock would stand still and the screen stay
  // empty: the frames then carry it on in real time.
  const double added = fast ? step * 10000 : music_time() == 0 ? step * 1000 : step;
  for (auto& roll : rolls) roll->extra_time += added;
  // kNotStarted is infinity and would pass the end test below at once, so it has to be replaced by
  // 0 before any time is added.
  if (fade_time == kNotStarted) {
    if (!skip && !done) return true;
    fade_time = 0;
  }
  fade_time += fast ? step * 10 : step;
  if (fade_time >= kStaffFadeSeconds) {
    if (StaffProcessHooks.capture_background) StaffProcessHooks.capture_background();
    Release();  // leaves the stack; nothing of this object is touched after
  }
  return true;
}

bool CStaffProcess::Draw() {
  const D3DCOLOR background = dark ? 0xFF000000u : 0xFFFFFFFFu;
  media_->BeginFrame(background);
  bool ended = true;
  // Frame stands left of && so that a roll is still drawn after another one has ended.
  for (auto& roll : rolls) ended = roll->Frame(music_time()) && ended;
  done = ended;
  if (fade_time != kNotStarted) {
    // Two seconds into the four give 2 * 255 / 4 = 127, a half covering veil in the background's
    // colour.
    const auto alpha = static_cast<uint32_t>(std::min(255.0, fade_time * 255 / kStaffFadeSeconds));
    media_->FillScene(alpha << 24 | (background & 0x00FFFFFFu));
  }
  if (skip_allowed && skip_key()) done = true;
  return true;
}

LRESULT CStaffProcess::WindowMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }

void CStaffProcess::OnPop() {}

CStaffProcess* CurrentStaffProcess() { return g_current; }

bool BeginStaffroll(const char* name, bool dark) {
  auto* process = new CStaffProcess(dark);  // owned by the process stack
  DWORD skip = 0;
  DWORD size = 0;
  const bool read = ReadRegistryValue(HKEY_CURRENT_USER, "main", "StaffSkip", &skip, 0, &size) != 0;
  // The 1 is written as the roll begins, so a first run finds no value and cannot be skipped,
  // while the next one reads 1 and can.
  if (!read || skip == 0) WriteRegistryDword(1, "main", "StaffSkip");
  if (read) g_skip_permission = skip != 0;
  process->skip_allowed = g_skip_permission;
  // On failure the process stays with no rolls: Draw then finds nothing left to wait for, sets
  // done, and the fade runs.
  if (!process->AddRoll(name)) {
    LogPrintf("%s", "staffroll begin error(new CStaffRoll)");
    return false;
  }
  return true;
}
