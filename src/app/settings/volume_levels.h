// The working sound levels made from the volume settings: a row's percentage
// scaled by the master percentage, silenced by the row's mute or the master's.
// Start-up and the sound page both compute them here.
#pragma once

#include <cstdint>

// The linear fraction P x M x scale / 1,000,000 clamped to [0, 1]: a row's
// percentage scaled by the master percentage.
double VolumeFraction(int32_t percent, int32_t master, int32_t scale = 100);

// The levels of the current settings; `scale` is 100 everywhere in the
// program. Music: linear 0..10,000; sound effects and voices: 0..10,000 on the
// logarithmic scale of LinearToVolumeLevel; the music's attenuation for movies
// in hundredths of a decibel (-10,000 silent to 0).
int32_t ComputeMusicLevel(int32_t scale);
int32_t ComputeSoundEffectLevel(int32_t scale);
int32_t ComputeVoiceLevel(int32_t scale);
int32_t ComputeMusicAttenuation(int32_t scale);
