// What the message windows show and when: visibility and the fade between
// shown and hidden, and the save snapshot's text and timing. The drawing of
// the text texture and its planes is in message_window_draw.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/message/message_window.h"

constexpr float kWindowFadeSeconds = 0.2f;

void ShowMessageWindow(bool instant);
void HideMessageWindow(bool instant);
void ShowMessageWindowNow();
// 0 shown to 1 hidden, from the current window's visibility and the fade.
double WindowFadeFraction();

// Runs the plane updates of both windows once; set by the drawing side.
void SetMessagePlaneUpdater(void (*update)());
void UpdateMessagePlanes();

// Shows or hides the click-wait mark (the sprite's visible bit and bit 1 of
// the mark flags).
void SetClickWaitMarkVisible(bool on);

struct SaveSnapshot {
  bool small = false;
  std::string snapshot_text;
  std::string page_text;
  bool text_restart = false;
  bool pending = false;
  bool take_now = false;
  bool first = true;
  int32_t hold = 0;
  uint32_t request = 0xFFFFFFFFu;  // a nonzero upper half skips the next automatic snapshot
  std::vector<int32_t> waiting_slots;
  bool thumbnails_suppressed = false;  // automatic saves queue no thumbnail
  bool replaying = false;
  // The picture the slots receive (one more reference on the render texture
  // it was captured into), and that render texture, kept between captures.
  texture_ref_t texture;
  texture_ref_t render_texture;
  bool render_small = false;  // the size the render texture was made for
};
SaveSnapshot& Snapshot();

void AppendSnapshotText(std::string_view text);
void DecideSaveSnapshot();
void ClearSaveSnapshot();
