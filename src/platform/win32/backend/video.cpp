/*
 * Starts and stops SDL's video subsystem and refuses a driver that shows nothing unless it was
 * requested by name. SDL counts initialisations, so each successful StartVideo needs one
 * StopVideo, while a failed one leaves nothing to undo. The last failure text is kept for
 * VideoFailure and a later success does not clear it.
 */
#include "platform/win32/video.h"

#include <SDL2/SDL.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/base/debug_output.h"

namespace platform::win32 {
namespace {

// Drivers that draw nowhere a player could see.
constexpr const char* kHeadlessDrivers[] = {"offscreen", "dummy"};

std::string& failure() {
  static std::string text;
  return text;
}

bool headless(const char* driver) {
  for (const char* name : kHeadlessDrivers)
    if (strcasecmp(driver, name) == 0) return true;
  return false;
}

// Compares whole entries of a comma-separated list, ignoring case and surrounding spaces: "x11,
// offscreen" holds "offscreen" but not "off", since the lengths must agree too.
bool names(std::string_view list, std::string_view driver) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.size() == driver.size() && strncasecmp(name.data(), driver.data(), name.size()) == 0)
      return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Only the latest text is remembered, so a different failure in between makes an old one print
// again.
void report(std::string text) {
  // Said once: every later window would only repeat it.
  if (failure() != text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    OutputDebugStringA((text + "\n").c_str());
  }
  failure() = std::move(text);
}

std::string display_name() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string text = "DISPLAY=";
  text += x ? x : "(unset)";
  text += ", WAYLAND_DISPLAY=";
  text += wayland ? wayland : "(unset)";
  return text;
}

}  // namespace

bool VideoDriverAllowed(const char* chosen, const char* requested) {
  if (!chosen) return false;
  if (!headless(chosen)) return true;
  return requested && names(requested, chosen);
}

bool StartVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    report(std::string("No display could be opened (") + display_name() + "): " + SDL_GetError());
    return false;
  }
  const char* chosen = SDL_GetCurrentVideoDriver();
  if (!VideoDriverAllowed(chosen, SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
    // The subsystem did come up, so its count is given back before failing.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    report(std::string("No display could be opened (") + display_name() +
           "); the only video driver left was \"" + (chosen ? chosen : "none") +
           "\", which shows nothing. Set SDL_VIDEODRIVER=offscreen to run without a display.");
    return false;
  }
  return true;
}

bool VideoHeadless() {
  // Without running video there is no driver, and that counts as headless.
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return !driver || headless(driver);
}

void StopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

const std::string& VideoFailure() { return failure(); }

}  // namespace platform::win32
