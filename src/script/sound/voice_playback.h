// Scenario voice playback: opening a voice file at its group's volume,
// playing it (cutting the voices of the previous message), the list of
// playing voices and the questions the scripts and the portraits ask of it.
#pragma once

#include <cstdint>

#include "framework/sound/direct_sound.h"

// Opens "voice\<name>" (".ogg", else ".wav") at the volume its group allows.
// `sound` gets the new buffer (one reference) or null; `volume` the percent.
// 0 with no sound when the voice stays silent.
HRESULT OpenVoice(const char* name, bool remember, DSSound** sound, int* volume);
// Plays a scenario voice; false only when the file could not be loaded.
bool PlayVoice(const char* name, bool remember);
bool IsVoicePlaying();
void StopAllVoices();
// A voice file's length in seconds, or without a name the longest remaining
// time of the playing voices.
double GetVoiceTime(const char* name);

// The message display sets it when a new message starts: its first voice
// stops the ones still playing.
void SetVoiceCutPrevious(bool on);
// Set by PlayVoice, cleared by StopAllVoices.
bool VoiceStarted();
// The voice level of the voice playing now (0..10,000).
int32_t CurrentVoiceLevel();

// The playing voices, in start order (each element holds a reference).
const ds_sound_list_t& VoiceList();
// The lip-sync level: the loudest of the playing voices (0..32,768).
DWORD VoicePlayLevel();
bool SoundIsPlaying(DSSound* sound);
