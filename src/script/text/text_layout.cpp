/*
 * Breaks code page 932 message text into lines, follows its inline codes and either queues each
 * glyph with a reveal time or hands the finished line to a sink at once. LayoutMessageLine places
 * a name or text line and calls LayoutTextLine, which advances the caller's byte counter; a
 * counter of size plus one means the text is finished. Queued glyphs wait in the scenario state
 * until page_clock reaches their time and RevealDueGlyphs draws them. The clocks, queue and line
 * count belong to the page, so the first call of a page must reset them.
 */
#include "script/text/text_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/app_globals.h"
#include "framework/graphics/d3d_application.h"
#include "platform/base/text_codec.h"
#include "plib/log.h"
#include "script/host/script_vars.h"
#include "script/message/auto_skip.h"
#include "script/message/read_history.h"
#include "script/message/speaker_names.h"
#include "script/message_window_services.h"
#include "script/voice_services.h"

namespace {

class null_sink_t final : public glyph_sink_t {
 public:
  void DrawGlyphs(int32_t, int32_t, layout_font_t&, D3DCOLOR, D3DCOLOR*, std::string_view) override {}
};
null_sink_t null_sink;
glyph_sink_t* message_sink = &null_sink;

// Time per character for speeds 0 to 12, slowest first; the 0 at the end turns the gradual reveal
// off.
constexpr double kCharTimes[13] = {0.115, 0.095, 0.08, 0.065, 0.05,   0.04, 0.03,
                                   0.02,  0.015, 0.01, 0.005, 0.0025, 0};

constexpr std::string_view kNoLineStart =
    "’”′″、。々〉》」』】〕ぁぃぅぇぉっゃゅょゎ゛゜ゝゞァィゥェォッャュョヮヵヶ・ーヽヾ！％），．：；？］｝‥"
    "♪";
constexpr std::string_view kOpening = "　‘“〈《「『【〔（［｛";
constexpr std::string_view kFullSpace = "　";

// The sets above in code page 932, made once.
struct character_sets_t {
  std::string no_line_start;
  std::string opening;
  std::string full_space;
};
std::string to_cp932(std::string_view utf8);
const character_sets_t& sets() {
  static const character_sets_t value{to_cp932(kNoLineStart), to_cp932(kOpening), to_cp932(kFullSpace)};
  return value;
}

// Bytes 0xA1 to 0xDF are left out because they are single-byte katakana in code page 932.
bool lead_byte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Whether `set` (code page 932 text) holds the character as one of its own.
bool set_holds(std::string_view set, std::string_view character) {
  for (size_t i = 0; i < set.size();) {
    // Stepping by whole characters keeps a trail byte and the lead byte after it from passing for
    // a match.
    const size_t n = CharLength(set, i);
    if (set.substr(i, n) == character) return true;
    i += n;
  }
  return false;
}

int32_t trunc_int(double value) { return static_cast<int32_t>(value); }

std::string_view char_at(std::string_view text, size_t at) { return text.substr(at, CharLength(text, at)); }

// The colour a reveal tag asks for.
D3DCOLOR tag_colour(std::string_view tag, D3DCOLOR request) {
  uint32_t value = 0;
  size_t digits = 0;
  for (char c : tag) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) break;
    value = value * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                   ? c - '0'
                                                   : std::tolower(c) - 'a' + 10);
    ++digits;
  }
  // An empty tag, or one that does not start with a hex digit, goes back to the line's own colour.
  if (digits == 0) return request;
  // A value without full alpha borrows the request's alpha: "ff0000" on 0xffffffff gives
  // 0xffff0000. "ff00c0ff" is taken as it stands, and so is 0, which has no alpha at all.
  if (value != 0 && value < 0xff000000u) return (request & 0xff000000u) | (value & 0x00ffffffu);
  return value;
}

}  // namespace

namespace {
std::string to_cp932(std::string_view utf8) { return platform::utf8_to_cp932(utf8); }
}  // namespace

void SetMessageGlyphSink(glyph_sink_t* sink) { message_sink = sink ? sink : &null_sink; }
glyph_sink_t& MessageGlyphSink() { return *message_sink; }

double CharacterTimeForSpeed(int32_t speed) {
  // The unsigned cast turns a negative speed into a huge number, so it ends at index 12 and means
  // no delay.
  const uint32_t index = std::min<uint32_t>(static_cast<uint32_t>(speed), 12);
  return kCharTimes[index];
}

double CharacterTime() {
  const double override_time = Scenario().char_time_override;
  // A negative override means none is set; 0 is a real override and shows the text at once.
  return override_time >= 0 ? override_time : CharacterTimeForSpeed(AppSettings.TextSpeed);
}

size_t CharLength(std::string_view text, size_t at) {
  if (at >= text.size()) return 1;
  // A lead byte that ends the text counts as one byte, so stepping by this length never passes the
  // end.
  return lead_byte(static_cast<uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

bool IsNoLineStart(std::string_view character) { return set_holds(sets().no_line_start, character); }
bool IsOpeningCharacter(std::string_view character) { return set_holds(sets().opening, character); }

int32_t Script_GetTextColumn() {
  return MessageWindowServices().BacklogExists() ? 28 : Scenario().text_columns;
}

void UpdateTextEndPosition(int32_t x, int32_t y, const layout_font_t& font, std::string_view text) {
  // Lines laid out while the backlog exists must not move the message's own end position.
  if (MessageWindowServices().BacklogExists()) return;
  ScenarioRunState& state = Scenario();
  const int32_t cell = font.CellHeight() ? font.CellHeight() : LineHeight();
  // Two bytes count as one cell, plus three quarters of a cell. A two-byte character at x 100 with
  // cell 24 gives 1.75 * 24 + 100 = 142.
  state.text_end_x = trunc_int((static_cast<double>(text.size() / 2) + 0.75) * cell + x);
  state.text_end_y = y + font.BaselineOffset();
}

// Stamps the glyph with the current reveal_clock and then, if asked to advance, moves the clock on
// for the next one. Glyphs queued without advancing share their time with whatever follows. The
// font must not be null, since the end position is measured with it.
void QueueGlyph(glyph_sink_t* routine, int32_t x, int32_t y, const font_ref_t& font, D3DCOLOR colour,
                std::string_view text, bool advance) {
  ScenarioRunState& state = Scenario();
  GlyphEntry entry;
  entry.time = state.reveal_clock;
  entry.routine = routine;
  entry.x = x;
  entry.y = y;
  entry.font = font;
  entry.colour = colour;
  // The last byte is left for the terminator, because RevealDueGlyphs passes the text on as a C
  // string; longer text is cut.
  const size_t n = std::min(text.size(), entry.text.size() - 1);
  std::memcpy(entry.text.data(), text.data(), n);
  state.glyph_queue.push_back(std::move(entry));
  if (advance) state.reveal_clock += CharacterTime();
  UpdateTextEndPosition(x, y, *font, text);
}

void GetTextEndPosition(int32_t* x, int32_t* y) {
  const ScenarioRunState& state = Scenario();
  *x = state.text_end_x;
  *y = state.text_end_y;
  if (state.text_pos_x == kNoTextPosition || state.text_pos_y == kNoTextPosition) return;
  // The planes are drawn at the custom position for the frame; the end moves with them.
  const int32_t inset = trunc_int(0.25 * SceneScale);
  const int32_t L = LineHeight();
  *x += trunc_int(state.text_pos_x * SceneScale + SceneRect.left) - SceneRect.left - inset;
  *y += trunc_int(state.text_pos_y * SceneScale + SceneRect.top) - inset - trunc_int(4.0 * L / 9) -
        SceneRect.top;
}

void RevealDueGlyphs() {
  ScenarioRunState& state = Scenario();
  for (GlyphEntry& entry : state.glyph_queue) {
    // A negative time marks a glyph already drawn. The entry stays in the queue but is never drawn
    // twice.
    if (entry.time < 0 || entry.time > state.page_clock) continue;
    // Marked even if there is no sink or font to draw with; otherwise AreAllGlyphsRevealed would
    // stay false for this page.
    entry.time = -1;
    if (entry.routine && entry.font) {
      entry.routine->DrawGlyphs(entry.x, entry.y, *entry.font, entry.colour, nullptr, entry.text.data());
    }
    entry.font.reset();
  }
}

bool AreAllGlyphsRevealed() {
  for (const GlyphEntry& entry : Scenario().glyph_queue) {
    if (entry.time >= 0) return false;
  }
  return true;
}

void RevealAllGlyphsNow() {
  for (GlyphEntry& entry : Scenario().glyph_queue) {
    // Time 0 makes the glyph due at the next RevealDueGlyphs. Drawn ones have to keep their
    // negative time or they would be drawn again.
    if (entry.time >= 0) entry.time = 0;
  }
}

void ResetTextLayoutState() {
  ScenarioRunState& state = Scenario();
  state.glyph_queue.clear();
  state.reveal_clock = 0;
  state.page_clock = 0;
  // -1 hands the timing back to the player's text speed.
  state.char_time_override = -1;
  state.text_pos_x = state.text_pos_y = kNoTextPosition;
  state.text_columns = 28;
  state.advance_again = false;
  state.page_end_wait = 0;
}

namespace {

// The character at the line's pen: queued for its time or only measured.
struct line_pen_t {
  line_request_t& request;
  int32_t x;
  int32_t y;
  int32_t width = 0;  // of the line buffer so far
  D3DCOLOR colour;

  // The glyph goes to the pen's place before the width grows. Without reveal nothing is drawn
  // here: the character only joins the line buffer, which LayoutTextLine draws whole at its end.
  void put(std::string_view character) {
    if (request.reveal) {
      QueueGlyph(request.routine, x + width, y, request.font, colour, character, true);
    } else {
      UpdateTextEndPosition(x + width, y, *request.font, character);
    }
    request.line->append(character);
    width += request.font->TextWidth(character);
  }
};

// The ruby of a group over the base just put at [base_x, base_x + base_width).
void put_ruby(line_pen_t& pen, std::string_view ruby, int32_t base_x, int32_t base_width) {
  MessageWindow& window = CurrentWindow();
  const int32_t L = LineHeight();
  const int32_t R = trunc_int(4.0 * L / 9);
  // The ruby font is made once and kept in the window. If it cannot be made, the ruby is left out
  // and the base text still shows.
  if (!window.ruby_font) {
    // The window font's description at the ruby's height.
    MessageFontDesc desc = window.font ? window.font->desc() : WindowFontDesc();
    desc.log_font.lfHeight = R;
    window.ruby_font = MakeMessageFont(desc);
    if (!window.ruby_font) return;
  }
  const int32_t y = pen.y + trunc_int(0.25 * SceneScale) - R;
  const int32_t bytes = static_cast<int32_t>(ruby.size());
  // Two bytes of ruby take R pixels. With L 36, R is 16, so four two-byte characters need 64 and
  // are wider than a single 36-pixel base character.
  const bool wider = R * bytes / 2 > base_width;
  int32_t index = 0;
  for (size_t k = 0; k < ruby.size(); ++index) {
    const std::string_view character = char_at(ruby, k);
    // Wide ruby is centred and sticks out on both sides: in that case it starts at base_x + 18 -
    // 32, 14 pixels left of the base. Narrower ruby is spread evenly: two characters over a base
    // of 72 start at 10 and 46, centred on 18 and 54.
    const int32_t x = wider ? base_x + base_width / 2 - R * bytes / 4 + R * index
                            : base_x + (static_cast<int32_t>(k) + 1) * base_width / bytes - R / 2;
    if (pen.request.reveal) {
      // The base has already moved the clock on, so the whole ruby appears together, at the time
      // of the character after the group.
      QueueGlyph(pen.request.routine, x, y, window.ruby_font, pen.colour, character, false);
    } else if (pen.request.routine) {
      pen.request.routine->DrawGlyphs(x, y, *window.ruby_font, pen.colour, nullptr, character);
    }
    k += character.size();
  }
}

}  // namespace

int32_t LayoutTextLine(line_request_t& request, int32_t x, int32_t y) {
  // With no time between characters the line is drawn directly, and the request is changed to say
  // so.
  request.reveal = request.reveal && CharacterTime() > 0;
  int32_t result = 1;
  std::string& line = *request.line;
  const std::string_view text = request.text;
  size_t& pos = *request.consumed;
  layout_font_t& font = *request.font;
  const int32_t L = LineHeight();

  int32_t D;
  if (font.Proportional()) {
    D = ProportionalColumnCount(font, line, pos < text.size() ? text.substr(pos) : std::string_view());
  } else {
    // D counts two-byte columns, so the byte limit is 2 * D: 28 text columns give D 30 and 60
    // bytes. Another cell height rescales it to fill about the same width: L 24 with cell 32 gives
    // 30 * 24 / 32 = 22.
    D = Script_GetTextColumn() + 2;
    const int32_t h = font.CellHeight();
    if (h != 0 && h != L) D = D * L / h;
  }
  // From the third line of a page on, twice as many columns are allowed.
  if (request.line_number >= 3) D *= 2;

  line_pen_t pen{request, x, y, 0, request.colour};
  // A colour set by a tag on an earlier line carries over; 0 means no tag has set one.
  if (request.reveal && request.colour_state && *request.colour_state != 0)
    pen.colour = *request.colour_state;
  pen.width = line.empty() ? 0 : font.TextWidth(line);
  if (request.reveal && !line.empty()) {
    // Text already in the line, such as the indent space, appears together with the first
    // character because the clock does not advance.
    QueueGlyph(request.routine, x, y, request.font, pen.colour, line, false);
  } else {
    UpdateTextEndPosition(x, y, font, line);
  }
  int32_t visible = static_cast<int32_t>(line.size());

  for (;;) {
    // A hard stop, reached once a hanging character has used up the spare column.
    if (pos < text.size() && visible >= 2 * D) break;
    if (request.breaks && pos < text.size()) {
      const std::string_view rest = text.substr(pos);
      size_t used = 0;
      // The text may hold breaks as written-out backslash codes as well as real control bytes. The
      // four-byte pair is tested first, or its second half would be left over as another break.
      if (rest.starts_with("\\r\\n"))
        used = 4;
      else if (rest.starts_with("\\r") || rest.starts_with("\\n") || rest.starts_with("\r\n"))
        used = 2;
      else if (rest[0] == '\r' || rest[0] == '\n')
        used = 1;
      if (used) {
        pos += used;
        break;
      }
    }
    if (pos >= text.size()) {
      pos = text.size() + 1;
      break;
    }
    if (line.size() + 2 >= kLineBufferSize) {
      // The rest of the text is given up and the result becomes 0, so the caller does not come
      // back for more.
      LogPrintf("LayoutTextLine: line buffer full; text cut");
      pos = text.size() + 1;
      result = 0;
      break;
    }
    std::string_view character = char_at(text, pos);
    const uint8_t first = static_cast<uint8_t>(character[0]);
    // Control bytes, single-byte katakana and a lone lead byte at the end of the text turn into a
    // space, and the result reports it with 0.
    if (character.size() == 1 && (first < 0x20 || first > 0x7E)) {
      character = " ";
      result = 0;
    }
    if (character == "[") {
      const size_t close = text.find(']', pos + 1);
      // An unclosed tag takes in everything up to the end of the text.
      const size_t end = close == std::string_view::npos ? text.size() : close;
      const std::string_view tag = text.substr(pos + 1, end - pos - 1);
      const std::string_view piece = text.substr(pos, std::min(end + 1, text.size()) - pos);
      if (line.size() + piece.size() + 1 >= kLineBufferSize) {
        LogPrintf("LayoutTextLine: line buffer full; text cut");
        pos = text.size() + 1;
        result = 0;
        break;
      }
      // The tag stays in the line, since a line drawn whole reaches the sink with its tags, but it
      // adds nothing to the visible count or the pen's width.
      line.append(piece);
      if (request.reveal) {
        // Built on the request's colour and not the pen's, so an empty tag undoes the ones before
        // it. The result is stored for the following lines.
        pen.colour = tag_colour(tag, request.colour);
        if (request.colour_state) *request.colour_state = pen.colour;
      }
      pos = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    if (character == "{") {
      const size_t close_at = text.find('}', pos + 1);
      const size_t close = close_at == std::string_view::npos ? text.size() : close_at;
      // Only a slash before the closing brace divides base from ruby; without one the whole group
      // is base text.
      const size_t slash_at = text.substr(0, close).find('/', pos + 1);
      const size_t base_end = slash_at == std::string_view::npos ? close : slash_at;
      const std::string_view base = text.substr(pos + 1, base_end - pos - 1);
      const std::string_view ruby = slash_at == std::string_view::npos
                                        ? std::string_view()
                                        : text.substr(slash_at + 1, close - slash_at - 1);
      // A group is not split. If its base does not fit, pos still points at the brace and the next
      // line starts with the whole group.
      if (static_cast<int32_t>(line.size() + base.size()) > 2 * D - 2 ||
          line.size() + base.size() + 2 >= kLineBufferSize) {
        break;
      }
      const int32_t base_x = x + pen.width;
      for (size_t k = 0; k < base.size();) {
        const std::string_view c = char_at(base, k);
        pen.put(c);
        k += c.size();
      }
      visible += static_cast<int32_t>(base.size());
      // The base goes first because its final width decides where the ruby sits.
      if (AppSettings.MsgUseRuby && !ruby.empty()) put_ruby(pen, ruby, base_x, x + pen.width - base_x);
      pos = close_at == std::string_view::npos ? text.size() : close_at + 1;
      continue;
    }
    // Exactly one character after the sign picks the word: in "#12" word 1 is inserted and the 2
    // remains text. A word that does not fit moves whole to the next line.
    if (character == "#") {
      const std::string_view digit = char_at(text, pos + 1);
      const std::string word =
          pos + 1 < text.size() ? GetGlobalWord(static_cast<uint8_t>(digit[0]) - '0') : std::string();
      if (static_cast<int32_t>(word.size() + line.size()) >= 2 * D - 2 ||
          line.size() + word.size() + 2 >= kLineBufferSize) {
        break;
      }
      for (size_t k = 0; k < word.size();) {
        const std::string_view c = char_at(word, k);
        pen.put(c);
        k += c.size();
      }
      visible += static_cast<int32_t>(word.size());
      pos += 1 + (pos + 1 < text.size() ? digit.size() : 0);
      continue;
    }
    // The last column is kept for a character that must not start a line. With D 30 this begins at
    // 58 bytes, the indent space plus 28 characters; one such character may still hang there, but
    // two in a row both go to the next line.
    if (visible >= 2 * D - 2) {
      if (!IsNoLineStart(character)) break;
      const size_t next = pos + character.size();
      if (next < text.size() && IsNoLineStart(char_at(text, next))) break;
    }
    pen.put(character);
    pos += text.substr(pos, CharLength(text, pos)).size();
    visible += static_cast<int32_t>(character.size());
  }
  if (!request.reveal && request.routine) {
    // The sink gets the line in one piece, tags included, with the colour state to follow them.
    request.routine->DrawGlyphs(x, y, font, request.colour, request.colour_state, line);
  }
  return result;
}

int32_t LayoutMessageLine(const char* name, std::string_view text, size_t* counter, D3DCOLOR* colour_state,
                          bool page_start, bool is_name_line, const font_ref_t& font, bool indent_space) {
  ScenarioRunState& state = Scenario();
  MessageWindow& window = CurrentWindow();
  // Nothing has been consumed or cleared at this point, so the counter still points at the same
  // text.
  if (!font) return 0;
  if (window.line_count < 0) window.line_count = 0;
  // A name line leaves line_count at 0, so passing page_start again for the first text line would
  // wipe the name just drawn.
  if (page_start && window.line_count == 0) {
    MessageGlyphSink().ClearText();
    state.page_auto_wait_ms = AppSettings.MsgAutoInterval;
    state.glyph_queue.clear();
    state.reveal_clock = 0;
    state.page_clock = 0;
  }
  const int32_t L = LineHeight();
  std::string line;
  line.reserve(kLineBufferSize);

  if (is_name_line && name && *name) {
    const speaker_name_t* entry = FindSpeakerName(name);
    const std::string shown = FormatSpeakerName(*entry, name);
    // name_x is the middle of the name: a name 72 wide starts 36 to its left, then moves right by
    // the entry's indent in line heights.
    int32_t x = window.name_x - font->TextWidth(shown) / 2 + L * entry->indent;
    // A further quarter of L per byte to the left: six bytes at L 24 move the name by 36.
    if (window.centre_name) x -= static_cast<int32_t>(shown.size()) * L / 4;
    // Measured from the higher of name and text, as is the text's y below: name at 100 and text at
    // 140 give 0 for the name and 40 plus half a line for the text.
    const int32_t y = window.name_y - std::min(window.name_y, window.text_y);
    size_t used = 0;
    line_request_t request;
    request.text = shown;
    request.consumed = &used;
    request.line = &line;
    request.colour = entry->attribute == -1 ? window.text_colour : static_cast<D3DCOLOR>(entry->attribute);
    request.colour_state = colour_state;
    request.breaks = false;
    request.routine = &MessageGlyphSink();
    request.font = font;
    // Names are drawn at once and take no reveal time from the message.
    request.reveal = false;
    return LayoutTextLine(request, x, y);
  }

  // line_heights has a fixed number of entries. The counter is set to finished, so a caller
  // looping over the text stops.
  if (window.line_count >= static_cast<int32_t>(state.line_heights.size())) {
    LogPrintf("LayoutMessageLine: more than %d lines on a page; the rest is not shown",
              static_cast<int>(state.line_heights.size()));
    *counter = text.size() + 1;
    return 0;
  }
  int32_t x;
  int32_t y;
  if (state.text_pos_x != kNoTextPosition && state.text_pos_y != kNoTextPosition) {
    x = trunc_int(0.25 * SceneScale);
    // The 4/9 of a line leaves room for ruby above the first line, as put_ruby goes up by the same
    // amount.
    y = x + trunc_int(4.0 * L / 9);
  } else {
    // One line height to the left, where the indent space goes, so that the text after it starts
    // at text_x. A shown face moves the line two more to the left.
    x = window.text_x - L - (window.face_shown && window.face_mode ? 2 * L : 0);
    y = L / 2 + std::max(0, window.text_y - window.name_y);
  }
  // The advance to the next line is the font's cell plus 0.45 of L: with both at 24 it is 24 + 34
  // - 24 = 34. Each line keeps its own, so lines in different fonts stack correctly.
  state.line_heights[static_cast<size_t>(window.line_count)] = font->CellHeight() + trunc_int(1.45 * L) - L;
  for (int32_t i = 0; i < window.line_count; ++i) y += state.line_heights[static_cast<size_t>(i)];
  const D3DCOLOR colour =
      AppSettings.MsgAlreadyColor && !CurrentMessageUnread() ? 0xff00c0ffu : window.text_colour;

  // A break at the very end leaves the counter at size; this finishes the text without adding an
  // empty line.
  if (*counter >= text.size()) {
    *counter = text.size() + 1;
    return 1;
  }
  const std::string_view first = char_at(text, *counter);
  const std::string& space = sets().full_space;
  // An opening bracket or quote stands in the indent column itself, so the text after it lines up
  // with the other lines. A leading full-width space gets a second one only when indent_space asks
  // for it.
  if ((indent_space && first == space) || !IsOpeningCharacter(first)) {
    line = space;
  } else if (font->Proportional()) {
    // In a proportional font the opening character is pushed right until it ends where the space
    // would: widths 24 and 12 shift it by 12.
    x += font->TextWidth(space) - font->TextWidth(first);
  }

  line_request_t request;
  request.text = text;
  request.consumed = counter;
  request.line = &line;
  request.colour = colour;
  request.colour_state = colour_state;
  request.breaks = true;
  request.routine = &MessageGlyphSink();
  request.font = font;
  request.reveal = !(IsSkipping() || IsPageCompletionRequested());
  request.line_number = window.line_count + 1;
  const int32_t result = LayoutTextLine(request, x, y);
  ++window.line_count;

  if (!VoiceServices().PageHasVoice() && AppSettings.MsgAutoNoVoiceToSkip) {
    // A page without voice can be left almost at once in auto mode; this replaces the wait
    // gathered so far.
    state.page_auto_wait_ms = 1;
  } else {
    // Two bytes add one MsgAutoUnit, and the indent space and tags count too: 42 bytes with a unit
    // of 50 add 1050 ms.
    state.page_auto_wait_ms += static_cast<int32_t>(line.size()) * AppSettings.MsgAutoUnit / 2;
  }
  return result;
}

std::string GetGlobalWord(int32_t number) {
  char buffer[64];
  switch (number) {
    case 0:
      std::snprintf(buffer, sizeof buffer, "%d", GetScriptVar("Result"));
      return buffer;
    case 1:
      std::snprintf(buffer, sizeof buffer, "%d", GetScriptVar("Code"));
      return buffer;
    case 2:
      // The same variable read as unsigned: -1 becomes 4294967295.
      std::snprintf(buffer, sizeof buffer, "%u", static_cast<uint32_t>(GetScriptVar("Result")));
      return buffer;
    case 3:
      std::snprintf(buffer, sizeof buffer, "%u", static_cast<uint32_t>(GetScriptVar("Code")));
      return buffer;
    case 4:
    case 5: {
      std::ostringstream stream;
      // Default stream formatting, so at most six significant digits appear.
      stream << Script_GetVarF(number == 4 ? "Result" : "Code");
      return stream.str();
    }
    default:
      LogPrintf("GetGlobalWord: error. no(%d)", number);
      return {};
  }
}

std::string ExpandGlobalWords(std::string_view text) {
  std::string out;
  out.reserve(std::min(text.size(), kLineBufferSize));
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '#') {
      int32_t number = 0;
      size_t j = i + 1;
      // Unlike LayoutTextLine this reads a whole number, so "#12" asks for word 12. The bound
      // keeps it from overflowing, and a sign with no digit after it counts as word 0.
      while (j < text.size() && text[j] >= '0' && text[j] <= '9' && number < 100000)
        number = number * 10 + (text[j++] - '0');
      out += GetGlobalWord(number);
      i = j;
    } else {
      const size_t n = CharLength(text, i);
      out.append(text.substr(i, n));
      i += n;
    }
    if (out.size() >= kLineBufferSize) {
      LogPrintf("ExpandGlobalWords: text longer than %d bytes; cut", static_cast<int>(kLineBufferSize - 1));
      out.resize(kLineBufferSize - 1);
      break;
    }
  }
  return out;
}

std::string StripRuby(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '{') {
      const size_t n = CharLength(text, i);
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    const size_t close = text.find('}', i + 1);
    // An unclosed group drops the rest of the text.
    if (close == std::string_view::npos) break;
    const size_t slash = text.substr(0, close).find('/', i + 1);
    // Only the part before the slash is kept; a group without a slash disappears entirely,
    // although LayoutTextLine shows it as base text.
    if (slash != std::string_view::npos) out.append(text.substr(i + 1, slash - i - 1));
    i = close + 1;
  }
  return out;
}

std::string StripBracketTags(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '[') {
      const size_t n = CharLength(text, i);
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    const size_t close = text.find(']', i + 1);
    if (close == std::string_view::npos) break;
    i = close + 1;
  }
  return out;
}

std::string Script_GetMsgLength(std::string_view text) {
  // Words are expanded first so that ruby or tags inside them are stripped as well. The result is
  // the plain text, not a number.
  return StripBracketTags(StripRuby(ExpandGlobalWords(text)));
}

void AppendPlainText(std::string& out, std::string_view text) {
  size_t i = 0;
  // Start of the plain run not yet copied; it is flushed when a code is met and once more at the
  // end.
  size_t last_code_end = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '[') {
      const size_t close = text.find(']', i + 1);
      // The pending run, with the unclosed code in it, is still copied after the loop.
      if (close == std::string_view::npos) break;
      out.append(text.substr(last_code_end, i - last_code_end));
      i = last_code_end = close + 1;
    } else if (c == '{' && text.find('/', i + 1) != std::string_view::npos) {
      const size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) break;
      const size_t slash = text.substr(0, close).find('/', i + 1);
      out.append(text.substr(last_code_end, i - last_code_end));
      out.append(text.substr(i + 1, (slash == std::string_view::npos ? close : slash) - i - 1));
      i = last_code_end = close + 1;
    } else if (c == '#' && i + 1 < text.size()) {
      out.append(text.substr(last_code_end, i - last_code_end));
      out += GetGlobalWord(static_cast<uint8_t>(text[i + 1]) - '0');
      i = last_code_end = i + 1 + CharLength(text, i + 1);
    } else {
      i += CharLength(text, i);
    }
  }
  if (last_code_end < text.size()) {
    out.append(text.substr(last_code_end));
    // Added only when plain text follows the last code. ProportionalColumnCount measures these
    // spaces like any other character.
    out.append("    ");
  }
}

int32_t ProportionalColumnCount(layout_font_t& font, std::string_view line, std::string_view rest) {
  std::string plain;
  AppendPlainText(plain, line);
  AppendPlainText(plain, rest);
  const int32_t L = LineHeight();
  const int32_t cell = font.CellHeight() ? font.CellHeight() : L;
  int32_t columns = Script_GetTextColumn() + 2;
  if (font.CellHeight() != 0 && font.CellHeight() != L) columns = columns * L / font.CellHeight();
  // The line's width in pixels. For another cell height the columns were scaled the opposite way,
  // so the width stays about the same.
  const int32_t limit = cell * columns;
  size_t best = 0;
  int32_t width = 0;
  for (size_t i = 0; i < plain.size();) {
    const size_t n = CharLength(plain, i);
    width += font.TextWidth(std::string_view(plain).substr(i, n));
    if (width >= limit) break;
    i += n;
    best = i;
  }
  // Bytes that fit become columns, plus one, and at least 4. With a limit of 720 and two-byte
  // characters 18 wide, the 40th reaches the limit, so 39 fit and 78 / 2 + 1 gives 40.
  return best == 0 ? 4 : std::max<int32_t>(4, static_cast<int32_t>(best / 2 + 1));
}
