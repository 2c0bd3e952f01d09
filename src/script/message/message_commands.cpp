/*
 * Turns script commands into what the current message window shows. Texts are only queued at
 * first; the page command expands them, feeds them to the backlog and the snapshot, lays them out
 * line by line, then works out how long the page waits. Name, font and frame commands change
 * window state that later layout reads, so they must run before the page they belong to. The
 * scenario state carries the waiting times, and the window's line count tells a fresh page from a
 * continued one.
 */
#include "script/message/message_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/app_globals.h"
#include "app/settings/message_font.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "plib/log.h"
#include "plib/registry.h"
#include "script/host/script_host.h"
#include "script/message/auto_skip.h"
#include "script/message/message_window.h"
#include "script/message/message_window_view.h"
#include "script/message/read_history.h"
#include "script/message_window_services.h"
#include "script/scene_services.h"
#include "script/text/text_layout.h"
#include "script/voice_services.h"

namespace {

// Each part keeps its low 8 bits and alpha is always full: 255, 128, 0 gives 0xFFFF8000, while 256
// wraps to 0.
D3DCOLOR rgb(int32_t red, int32_t green, int32_t blue) {
  return 0xFF000000u | static_cast<uint32_t>(red & 0xff) << 16 | static_cast<uint32_t>(green & 0xff) << 8 |
         static_cast<uint32_t>(blue & 0xff);
}

// Lays out one pending text; false when any line failed.
bool layout_text(MessageWindow& window, const std::string& text) {
  bool ok = true;
  // The name line begins the page (clearing the texture); the text's first
  // line then must not clear it again, or the name would be wiped.
  bool page_start = true;
  // A leading '*' marks a name already laid out, so later texts of the same page do not draw it
  // again.
  if (!window.name.empty() && window.name[0] != '*') {
    size_t name_counter = 0;
    ok = LayoutMessageLine(window.name.c_str(), text, &name_counter, nullptr, true, true, window.font,
                           false) &&
         ok;
    window.name.assign(1, '*');
    page_start = false;
  }
  D3DCOLOR colour_state = 0;
  size_t counter = 0;
  bool first = true;
  // The bound is inclusive, so an empty text still gets one layout call; the loop ends once the
  // counter passes the text's size.
  while (counter <= text.size()) {
    const size_t before = counter;
    // The call stands before `&& ok` so that an earlier failure does not skip this line.
    ok = LayoutMessageLine(nullptr, text, &counter, &colour_state, page_start, false, window.font, first) &&
         ok;
    first = false;
    if (counter == before) {
      // A line that takes nothing (a ruby group wider than the window) would
      // never end the text.
      ok = false;
      break;
    }
  }
  return ok;
}

}  // namespace

bool Script_text(const char* text) {
  CurrentWindow().pending_texts.emplace_back(text ? text : "");
  return true;
}

void Script_font(int32_t weight, bool italic, float size, bool underline, bool strike_out, const char* face,
                 int32_t red, int32_t green, int32_t blue) {
  MessageWindow& window = CurrentWindow();
  const MessageFontDesc& built_in = DefaultMessageFont();
  // A named face starts from the built-in description and cuts the window loose from the default
  // font; null or empty copies the current record and follows it again.
  if (face && *face) {
    window.font_desc = built_in;
    std::strncpy(window.font_desc.log_font.lfFaceName, face, sizeof window.font_desc.log_font.lfFaceName - 1);
    window.font_desc.log_font.lfFaceName[sizeof window.font_desc.log_font.lfFaceName - 1] = 0;
    window.follow_default_font = false;
  } else {
    window.font_desc = MessageFontRecord;
    window.follow_default_font = true;
  }
  LOGFONTA& log_font = window.font_desc.log_font;
  // A negative weight keeps the one from the description just copied.
  if (weight >= 0) log_font.lfWeight = weight;
  // The size is a factor on the line height, cut to whole pixels: a line height of 26 at 1.5 gives
  // 39.
  log_font.lfHeight = static_cast<LONG>(LineHeight() * size);
  log_font.lfItalic = italic;
  log_font.lfUnderline = underline;
  log_font.lfStrikeOut = strike_out;
  // Read only after the face name is settled, since the shift is looked up by it.
  window.font_desc.shift = ReadSharedFontValue(log_font.lfFaceName, true);
  window.font_desc.style = log_font.lfWeight != built_in.log_font.lfWeight || (built_in.style & 3) ? 3 : 4;
  window.text_colour = rgb(red, green, blue);
}

void Script_frame(const char* first, const char* second, bool force) {
  MessageWindow& current = CurrentWindow();
  const std::string a = first ? first : "";
  const std::string b = second ? second : "";
  // Only the current window's names are compared, yet a change resets both windows below, because
  // the frame parts are released for both at once.
  if (!force && a == current.frame_name && b == current.second_frame_name) return;
  current.frame_name = a;
  current.second_frame_name = b;
  for (MessageWindow& window : MessageWindows()) {
    window.back_plane.reset();
    window.mark_x = window.mark_y = window.name_x = window.name_y = window.text_x = window.text_y = 0;
    window.stored_x = window.stored_y = -1;
  }
  MessageWindowServices().ReleaseFrameParts();
}

void Script_name(const char* name) {
  MessageWindow& window = CurrentWindow();
  std::string shown = name ? name : "";
  // "#12" stands for global word 12; a lone "#" stays a plain name. The '*' test comes after the
  // lookup, so a word cannot pass for the mark of a drawn name either.
  if (shown.size() > 1 && shown[0] == '#') shown = GetGlobalWord(std::atoi(shown.c_str() + 1));
  if (!shown.empty() && shown[0] == '*') shown.clear();
  window.name = shown;
  window.line_count = -1;
  if (window.text_texture) MessageGlyphSink().ClearText();
  SceneServices().ShowFace(nullptr);
}

void Script_setbgcolor(int32_t red, int32_t green, int32_t blue) {
  Scenario().background_colour = rgb(red, green, blue);
}

void FlushPendingTexts() {
  ScenarioRunState& state = Scenario();
  MessageWindow& window = CurrentWindow();
  // The queue is emptied before the work starts, so each text is handled once even if its layout
  // fails.
  std::vector<std::string> texts = std::move(window.pending_texts);
  window.pending_texts.clear();
  for (const std::string& queued : texts) {
    const std::string text = ExpandGlobalWords(queued);
    // The backlog must get the name before layout_text replaces it with "*".
    if (!window.name.empty() && window.name[0] != '*') MessageWindowServices().BacklogSetName(window.name);
    MessageWindowServices().BacklogSetText(text);
    AppendSnapshotText(text);
    if (!window.font) window.font = MakeMessageFont(WindowFontDesc());
    MessageWindowServices().BacklogSetFont(window.font.get());
    // A page that already has lines goes on from its collected wait; a fresh one starts from the
    // automatic interval.
    const int32_t start_wait = window.line_count >= 1 ? state.page_auto_wait_ms : AppSettings.MsgAutoInterval;
    bool ok = false;
    if (window.font && MessageGlyphSink().Begin()) {
      ok = layout_text(window, text);
      const uint32_t wait = static_cast<uint32_t>(state.page_auto_wait_ms);
      const uint32_t start = static_cast<uint32_t>(start_wait);
      // A text that lengthens the wait adds at least the interval, and no less than 200 ms. With a
      // start of 3000, a wait of 3100 after layout and an interval of 1000, the result is 4000.
      // The test also keeps the unsigned subtraction from wrapping.
      if (wait > start) {
        const uint32_t least = std::max<uint32_t>(static_cast<uint32_t>(AppSettings.MsgAutoInterval), 200);
        state.page_auto_wait_ms = static_cast<int32_t>(start + std::max(least, wait - start));
      }
    }
    // One failed text does not stop the rest; the log shows it as queued, before its words were
    // expanded.
    if (!ok) {
      LogPrintf("%s", "");
      LogPrintf("%s:%s: warning. %s", "script", "_text", queued.c_str());
      MessageWindowServices().BacklogDump();
      LogPrintf("%s", "");
    }
  }
}

void Script_page(int32_t number, bool record_read, double voice_seconds) {
  ScenarioRunState& state = Scenario();
  MessageWindow& window = CurrentWindow();
  ++state.replay_pages;
  if (record_read) {
    const char* file = GetScriptFileName(0);
    MarkMessageRead(file ? file : "", number);
  }
  // Must come before the waits below, as layout settles page_auto_wait_ms.
  FlushPendingTexts();
  SceneServices().RequestThumbnail();
  state.page_begun = true;
  // Cleared only after the flush has used it; the next page has a speaker only if a name is set
  // again.
  window.name.clear();
  // The text texture stops being the render target: the device lets go of
  // its surface until the next text is drawn.
  if (window.text_texture && g_D3DApp && g_D3DApp->device) D3D_SetRenderTarget(nullptr);
  BeginPageWait();

  const double character = CharacterTime();
  // Milliseconds until the text is fully revealed, held at 0 because a negative value must not
  // reach the unsigned cast: clocks of 2.5 and 1.0 give 1500.
  uint32_t rest = static_cast<uint32_t>(1000 * std::max(0.0, state.reveal_clock - character));
  // A given voice length wins over automatic mode: a rest of 1500 and 2 seconds wait 3500 ms. With
  // neither, wait_ms is not set here.
  if (voice_seconds > 0) {
    state.page_end_wait = voice_seconds;
    state.wait_ms = rest + static_cast<uint32_t>(1000 * voice_seconds);
  } else if (state.auto_mode) {
    rest += static_cast<uint32_t>(AppSettings.MsgAutoInterval);
    if (VoiceServices().FirstVoicePlaying()) {
      state.wait_ms = static_cast<uint32_t>(AppSettings.MsgAutoInterval);
    } else {
      // The setting drops the page's own reveal time, leaving page_auto_wait_ms alone: a rest of
      // 2500 against 2000 waits 2500, or 2000 with the setting on.
      const uint32_t own = AppSettings.MsgAutoNoVoiceToSkip ? 0 : rest;
      state.wait_ms = std::max(own, static_cast<uint32_t>(state.page_auto_wait_ms));
    }
  }
  ShowMessageWindowNow();
  SetClickWaitMarkVisible(!state.input_locked && window.line_count >= 1);
}
