// The message backlog: every message the scenario has shown, with its
// speaker, face, voices and font, the entry being built for the message on
// screen, and the window that pages through them (backlog_window.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "script/message/message_window.h"

class BacklogWindow;
struct backlog_input_t;

struct BacklogEntry {
  BacklogEntry() { lines.reserve(3); }
  std::string name;
  std::string face;
  std::vector<std::string> voices;
  MessageFontDesc font{};
  std::vector<std::string> lines;

  // Empties everything and takes the current message window's font.
  void Clear();
  // Whether Commit keeps it: a voice, or a line with more than blanks.
  bool Worth() const;
};

// Scroll kinds of ScrollUp / ScrollDown.
enum backlog_scroll_t : int32_t {
  kScrollKeyLine = 0,
  kScrollPointerLine = 1,
  kScrollPage = 2,
  kScrollEnd = 3
};

class Backlog {
 public:
  Backlog();
  ~Backlog();
  Backlog(const Backlog&) = delete;
  Backlog& operator=(const Backlog&) = delete;

  // The pending entry's parts; null counts as empty. Nothing changes while
  // the window is open.
  void SetName(const char* text);
  void SetFace(const char* text);
  void AddVoice(const char* text);
  // Null: the current message window's font.
  void SetFont(const MessageFontDesc* font);
  void AddLine(const char* text);
  // Records the pending entry when it holds anything, then clears it.
  void Commit();
  // Records a whole one-line entry, leaving the pending entry as it was.
  void AddEntry(const char* line, const char* name, const char* voice, const char* face);
  bool IsWindowOpen() const;
  // The log's tail to the log file; DumpLines gives the same lines.
  void Dump() const;
  std::vector<std::string> DumpLines() const;
  // The game reset: no window, no pending entry, no entries.
  void Reset();

  // The window (backlog_window.cpp).
  void OpenWindow(bool from_start);
  void CloseWindow();
  bool ScrollUp(int32_t kind);
  bool ScrollDown(int32_t kind);
  bool ScrollTo(size_t index);
  // One frame's input; `step` becomes almost 0 while the window is open.
  void HandleInput(const backlog_input_t& input, double& step, bool& consumed);
  // One frame's drawing; destroys a window whose fade has ended.
  void Draw();
  int32_t SlotAt(int32_t x, int32_t y) const;
  bool SlotHasVoice(int32_t slot) const;
  bool PlaySlotVoices(int32_t slot);
  bool IsOpenForInput() const;

  std::unique_ptr<BacklogWindow> window;
  std::deque<std::unique_ptr<BacklogEntry>> entries;
  BacklogEntry pending;

 private:
  void Fill();
  void LayOut();
  bool CursorUp();
  bool CursorDown();
  // The window may open from the scroll keys: a message waits, the script
  // is on top, nothing blocks and the log is not empty.
  bool MayOpen() const;
};

Backlog& GetBacklog();
// Destroys the one backlog (program exit and tests).
void DestroyBacklog();

// Set while the scenario replays messages without showing them.
extern bool BacklogNoRecord;

// Sounds of the backlog and the button bar go through the scenario's
// services; the ones played are what tests read.
void PlayBacklogSound(const char* name);
