/*
 * Collects messages into a pending entry and keeps the finished ones for the backlog window to
 * show. The setters fill `pending` piece by piece, Commit moves it to the end of `entries`, and
 * AddEntry records a complete line around it. While the window is open the setters do nothing and
 * Commit keeps nothing, so the log does not change under the window's view. One Backlog lives in
 * g_backlog, made by the first GetBacklog call.
 */
#include "script/backlog/backlog.h"

#include <utility>

#include "plib/log.h"
#include "script/backlog/backlog_window.h"
#include "script/choices/choice_replay.h"
#include "script/voice_services.h"

bool BacklogNoRecord = false;

namespace {

std::unique_ptr<Backlog> g_backlog;

std::string text_or_empty(const char* text) { return text ? std::string(text) : std::string(); }

// A line of nothing but full-width spaces, spaces, tabs, CR and LF.
bool blank(const std::string& line) {
  for (size_t i = 0; i < line.size();) {
    // Compared as unsigned, because 0x81 is negative in a signed char and would not equal the
    // constant below.
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == 0x81 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) == 0x40) {
      i += 2;  // the full-width space in CP932
    } else {
      return false;
    }
  }
  // An empty line gets here without a pass of the loop and counts as blank.
  return true;
}

}  // namespace

void BacklogEntry::Clear() {
  lines.clear();
  font = CurrentWindow().font_desc;
  voices.clear();
  face.clear();
  name.clear();
}

bool BacklogEntry::Worth() const {
  if (!voices.empty()) return true;
  for (const std::string& line : lines)
    if (!blank(line)) return true;
  return false;
}

Backlog::Backlog() { pending.font = CurrentWindow().font_desc; }
Backlog::~Backlog() = default;

void Backlog::SetName(const char* text) {
  if (!IsWindowOpen()) pending.name = text_or_empty(text);
}

void Backlog::SetFace(const char* text) {
  if (!IsWindowOpen()) pending.face = text_or_empty(text);
}

void Backlog::AddVoice(const char* text) {
  if (!IsWindowOpen()) pending.voices.push_back(text_or_empty(text));
}

void Backlog::SetFont(const MessageFontDesc* font) {
  if (!IsWindowOpen()) pending.font = font ? *font : CurrentWindow().font_desc;
}

void Backlog::AddLine(const char* text) {
  if (!IsWindowOpen()) pending.lines.push_back(text_or_empty(text));
}

void Backlog::Commit() {
  const bool frozen = IsWindowOpen() || BacklogNoRecord || ChoiceReplay().replaying;
  if (!frozen && pending.Worth()) {
    auto entry = std::make_unique<BacklogEntry>();
    // The swap leaves `pending` with a new entry's defaults, among them a zeroed font; the Clear
    // below gives it the window's font again.
    std::swap(*entry, pending);
    entries.push_back(std::move(entry));
  }
  // Runs in the frozen case too, so a message that came while frozen is dropped and does not run
  // into the next one.
  pending.Clear();
}

void Backlog::AddEntry(const char* line, const char* name, const char* voice, const char* face) {
  // The entry in progress waits in `kept` while the setters and Commit work on an empty one, and
  // the last swap brings it back untouched by Commit's Clear.
  BacklogEntry kept;
  std::swap(kept, pending);
  SetName(name);
  SetFace(face);
  AddVoice(voice);
  if (!IsWindowOpen()) pending.font = CurrentWindow().font_desc;
  AddLine(line);
  Commit();
  std::swap(kept, pending);
}

bool Backlog::IsWindowOpen() const { return window && window->open; }

std::vector<std::string> Backlog::DumpLines() const {
  std::vector<std::string> out;
  if (entries.empty()) {
    out.emplace_back("<none>");
    return out;
  }
  const auto entry_lines = [&out](const BacklogEntry& entry) {
    out.push_back(" name  : " + entry.name);
    if (!entry.face.empty()) out.push_back(" face  : " + entry.face);
    for (const std::string& voice : entry.voices) out.push_back(" voice : " + voice);
    for (size_t i = 0; i < entry.lines.size(); ++i)
      out.push_back((i == 0 ? " msg   : " : "         ") + entry.lines[i]);
  };
  // Fill packs entries towards the last slot, so that slot is set whenever the window shows
  // anything.
  if (IsWindowOpen() && window->slots[kBacklogSlots - 1]) {
    for (int32_t i = 0; i < kBacklogSlots; ++i) {
      if (!window->slots[i]) continue;
      out.push_back("<back " + std::to_string(i) + ">");
      entry_lines(*window->slots[i]);
    }
    out.emplace_back("<new>");
  }
  entry_lines(*entries.back());
  return out;
}

void Backlog::Dump() const {
  for (const std::string& line : DumpLines()) LogPrintf("%s", line.c_str());
}

void Backlog::Reset() {
  // The window goes before the entries because its slots are plain pointers to them.
  window.reset();
  pending.Clear();
  entries.clear();
}

Backlog& GetBacklog() {
  if (!g_backlog) g_backlog = std::make_unique<Backlog>();
  return *g_backlog;
}

void DestroyBacklog() { g_backlog.reset(); }

void PlayBacklogSound(const char* name) { VoiceServices().PlaySound(name); }
