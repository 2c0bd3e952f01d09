// Starting the display: SDL's video, refusing a driver without a display
// (offscreen, dummy) that SDL falls back to when the real display fails to
// open, unless SDL_VIDEODRIVER asks for it by name.
#pragma once

#include <string>

namespace platform::win32 {

// Starts SDL's video (reference counted); false when no display could be
// opened, with the reason written to standard error once and kept for
// VideoFailure.
bool StartVideo();
// Releases one StartVideo.
void StopVideo();
// The reason the last StartVideo failed (empty when it did not).
const std::string& VideoFailure();

// Whether the video runs on a driver without a display (asked for by name).
bool VideoHeadless();

// Whether the driver SDL chose may be used: a real display always; a
// driver without one only when `requested` (SDL_VIDEODRIVER, a comma
// separated list, null when unset) names it.
bool VideoDriverAllowed(const char* chosen, const char* requested);

}  // namespace platform::win32
