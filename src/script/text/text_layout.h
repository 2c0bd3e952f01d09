// The layout of a page of message text, one line at a time, into the current
// window's text texture: columns and wrapping with the no-line-start rule,
// colour tags, ruby groups, "#" words, indentation, the speaker-name line,
// and the typewriter reveal of the queued characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/message/message_window.h"
#include "script/scenario_state.h"

// Where laid-out text goes: the window's text texture, or a test's recorder.
class glyph_sink_t {
 public:
  virtual ~glyph_sink_t() = default;
  virtual void DrawGlyphs(int32_t x, int32_t y, layout_font_t& font, D3DCOLOR colour, D3DCOLOR* colour_state,
                          std::string_view text) = 0;
  // The text texture filled with 0xff000000 for a new page.
  virtual void ClearText() {}
  // Whether the window can take text now (its texture and planes made).
  virtual bool Begin() { return true; }
};
// The sink of the message window; null installs one that drops everything.
void SetMessageGlyphSink(glyph_sink_t* sink);
glyph_sink_t& MessageGlyphSink();

constexpr size_t kLineBufferSize = 4096;

struct line_request_t {
  std::string_view text;
  size_t* consumed = nullptr;   // byte position in text; text.size() + 1 once used up
  std::string* line = nullptr;  // what the line holds so far (at most kLineBufferSize - 1 bytes)
  D3DCOLOR colour = 0xFFFFFFFFu;
  D3DCOLOR* colour_state = nullptr;
  bool breaks = true;
  glyph_sink_t* routine = nullptr;
  font_ref_t font;
  bool reveal = false;
  int32_t line_number = 1;
};

// The per-character reveal time now (the override, else the TextSpeed table).
double CharacterTime();
double CharacterTimeForSpeed(int32_t speed);

// Bytes of the Shift-JIS character at `text` (1 or 2; 1 at the end).
size_t CharLength(std::string_view text, size_t at);
bool IsNoLineStart(std::string_view character);
bool IsOpeningCharacter(std::string_view character);

int32_t LayoutTextLine(line_request_t& request, int32_t x, int32_t y);
int32_t LayoutMessageLine(const char* name, std::string_view text, size_t* counter, D3DCOLOR* colour_state,
                          bool page_start, bool is_name_line, const font_ref_t& font, bool indent_space);

void QueueGlyph(glyph_sink_t* routine, int32_t x, int32_t y, const font_ref_t& font, D3DCOLOR colour,
                std::string_view text, bool advance);
void UpdateTextEndPosition(int32_t x, int32_t y, const layout_font_t& font, std::string_view text);
void GetTextEndPosition(int32_t* x, int32_t* y);
void RevealDueGlyphs();
bool AreAllGlyphsRevealed();
// Every waiting glyph due at once (the rest of the page shown).
void RevealAllGlyphsNow();
void ResetTextLayoutState();

int32_t Script_GetTextColumn();
std::string GetGlobalWord(int32_t number);
std::string ExpandGlobalWords(std::string_view text);
std::string StripRuby(std::string_view text);
std::string StripBracketTags(std::string_view text);
std::string Script_GetMsgLength(std::string_view text);
int32_t ProportionalColumnCount(layout_font_t& font, std::string_view line, std::string_view rest);
void AppendPlainText(std::string& out, std::string_view text);
