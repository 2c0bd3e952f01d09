// The sound effects of the heads-up display and its boxes ("se001" decide,
// "se002" cancel): played through one replaceable function, so that tests
// can listen in.
#pragma once

#include <functional>

namespace plovik::Interface {

using hud_sound_t = std::function<void(const char* name, float volume)>;
// The sound layer's play by default.
hud_sound_t& hud_sound();
void play_hud_sound(const char* name, float volume = 1.0f);

constexpr const char* kDecideSound = "se001";
constexpr const char* kCancelSound = "se002";

}  // namespace plovik::Interface
