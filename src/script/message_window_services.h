// What the scenario asks of the backlog and the message window's button bar
// and frames. By default the scenario's own backlog and button bar answer.
#pragma once

#include <cstdint>
#include <string_view>

class layout_font_t;

class message_window_services_t {
 public:
  virtual ~message_window_services_t() = default;

  virtual bool BacklogExists();
  virtual bool BacklogOpen();
  virtual void CloseBacklog();
  virtual void BacklogSetName(std::string_view name);
  virtual void BacklogSetText(std::string_view text);
  virtual void BacklogSetFont(layout_font_t* font);
  virtual void BacklogSetFace(std::string_view face);
  virtual void BacklogRecordPage();
  virtual void BacklogDump();
  // One finished entry (a choice taken: its text under the name of a choice).
  virtual void BacklogAddEntry(std::string_view name, std::string_view text);
  virtual void RefreshWindowButtons();
  // The backlog's and the button bar's input for a frame; true when they used
  // it. The backlog may shorten `step` while it is open.
  virtual bool WindowButtonsInput(double& step);
  virtual void DrawBacklog();
  virtual void DrawWindowButtons(double fade);
  // Draws a window's frame sprite; false when it has none (the window's own
  // back is drawn then).
  virtual bool DrawWindowFrame(int32_t index, double fade);
  // Sets the current window's frame and geometry up; false when it cannot.
  virtual bool SetUpMessageWindowFrame();
  // Drops the frame sprites of both windows and the eight button sprites that
  // share the first one's data; the set-up makes them again.
  virtual void ReleaseFrameParts();
};

// The installed services; never null (the default object when none is set).
message_window_services_t& MessageWindowServices();
// Null puts the default back. The caller keeps the object alive.
void SetMessageWindowServices(message_window_services_t* services);
