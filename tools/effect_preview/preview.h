// The effect preview: one effect rendered headless over a plain grey floor,
// frame by frame, into numbered PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class CEffect;

namespace effect_preview {

constexpr int32_t kFramesPerSecond = 30;
constexpr double kMostSeconds = 60.0;

struct options_t {
  int32_t id = 0;
  double seconds = 0;
  std::filesystem::path folder;
};

// ID SECONDS FOLDER: an integer id, a finite 0 < seconds ≤ 60 and a folder
// name that is not empty. False with the reason otherwise.
bool ParseArguments(int argc, const char* const* argv, options_t* out, std::string* error);

// Makes the effect of `id` at `position` (the floor's centre); what it hands
// back (it may be null) is registered when it is not, and deleted at the end.
using spawn_fn = CEffect* (*)(int32_t id, const float position[3]);

// Opens an offscreen GL window and device, spawns the effect and writes
// round(seconds × 30) frames (at least one) as FOLDER/frame_0000.png …; the
// folder is made when missing. The number of frames written, or −1 with the
// reason.
int32_t RenderFrames(const options_t& options, spawn_fn spawn, std::string* error);

}  // namespace effect_preview
