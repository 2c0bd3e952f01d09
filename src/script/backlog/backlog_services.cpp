// The scenario's own answers for the backlog, the frame and the button bar:
// the message commands feed the backlog through these, and the scenario
// process hands them its input and drawing once per frame.
#include <string>

#include "framework/sound/play_sound_effect.h"
#include "script/backlog/backlog.h"
#include "script/backlog/backlog_window.h"
#include "script/host/input_helpers.h"
#include "script/message/message_buttons.h"
#include "script/message_window_services.h"
#include "script/scenario_state.h"
#include "script/voice_services.h"

namespace {

// A string_view need not end in a null character, so the text is copied to get one. The copy lives
// until the end of the calling statement, long enough for the c_str() passed there.
std::string text_of(std::string_view text) { return std::string(text); }

}  // namespace

// Differs from BacklogOpen during the fade out, when the window still exists but is no longer
// open.
bool message_window_services_t::BacklogExists() { return GetBacklog().window != nullptr; }
bool message_window_services_t::BacklogOpen() { return GetBacklog().IsWindowOpen(); }
void message_window_services_t::CloseBacklog() { GetBacklog().CloseWindow(); }
void message_window_services_t::BacklogSetName(std::string_view name) {
  GetBacklog().SetName(text_of(name).c_str());
}
void message_window_services_t::BacklogSetText(std::string_view text) {
  GetBacklog().AddLine(text_of(text).c_str());
}
void message_window_services_t::BacklogSetFont(layout_font_t* font) {
  GetBacklog().SetFont(font ? &font->desc() : nullptr);
}
void message_window_services_t::BacklogSetFace(std::string_view face) {
  GetBacklog().SetFace(text_of(face).c_str());
}
void message_window_services_t::BacklogRecordPage() { GetBacklog().Commit(); }
void message_window_services_t::BacklogDump() { GetBacklog().Dump(); }
void message_window_services_t::BacklogAddEntry(std::string_view name, std::string_view text) {
  // AddEntry takes the line before the name, the reverse of this function's order. The null voice
  // and face are stored as empty strings.
  GetBacklog().AddEntry(text_of(text).c_str(), text_of(name).c_str(), nullptr, nullptr);
}
// The leading :: picks the free function; without it the member would call itself.
bool voice_services_t::BacklogReplayingVoice() { return ::BacklogReplayingVoice(); }
void voice_services_t::BacklogRecordVoice(const char* name) { GetBacklog().AddVoice(name); }
void voice_services_t::PlaySound(const char* name) { PlaySoundEffectNow(name, 100); }

void message_window_services_t::RefreshWindowButtons() { RefreshButtons(); }
void message_window_services_t::DrawBacklog() { GetBacklog().Draw(); }
void message_window_services_t::DrawWindowButtons(double fade) { DrawButtons(fade); }
bool message_window_services_t::DrawWindowFrame(int32_t index, double fade) {
  return ::DrawWindowFrame(index, fade);
}
bool message_window_services_t::SetUpMessageWindowFrame() { return LoadMessageFrame(); }
void message_window_services_t::ReleaseFrameParts() { ::ReleaseFrameParts(); }

bool message_window_services_t::WindowButtonsInput(double& step) {
  const backlog_input_t in = ReadBacklogInput();
  Backlog& log = GetBacklog();
  // The pause after the backlog opens or closes holds its input too.
  bool consumed = Scenario().input_cooldown > 0;
  // Runs first and takes `step` by reference: an open backlog shrinks it to almost 0, so the bar's
  // slide and keys below see hardly any time pass.
  log.HandleInput(in, step, consumed);
  UpdateBarSlide(in.pointer, step);
  // Tests the window itself and not whether it is open, so the buttons stay dead until the fade
  // out has ended.
  if (!consumed && !log.window) {
    const int32_t hovered = UpdateButtonHover(in.pointer, true, false);
    if (hovered != kNoButton && in.left_pushed) {
      ActButton(hovered, !(hovered == kLog && log.IsWindowOpen()));
      consumed = true;
    }
  }
  // One code is passed on, and later tests replace earlier ones: cancel beats decide, decide beats
  // right, right beats left. Left held together with cancel gives 1.
  uint16_t held = 0;
  if (IsLeftHeld() || in.pad_x <= -in.pad_threshold) held = 203;
  if (IsRightHeld() || in.pad_x >= in.pad_threshold) held = 205;
  if (in.decide || in.pad_decide) held = 28;
  if (in.cancel || in.pad_cancel) held = 1;
  // Called even when the input is already consumed; the flag goes along as an argument.
  if (HandleBarKeys(in.pointer, step, consumed, held)) consumed = true;
  return consumed;
}
