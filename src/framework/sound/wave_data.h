// Sound files to PCM: RIFF wave files (PCM, or MPEG layer 3 inside), bare
// MPEG audio files and Ogg Vorbis files, read whole (disk first, then the
// archives) and decoded in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/sound/riff_wave.h"
#include "platform/dsound/dsound.h"

// The largest PCM block one file may decode to (about 50 minutes of 44.1 kHz
// 16-bit stereo): a damaged length field never asks for more.
constexpr uint32_t kMaxWavePcmBytes = 512u << 20;

// Loads a sound file's PCM. `format` (optional) receives the PCM format.
// `data`: null when only the size is wanted; pointing to a block, the PCM is
// copied into it (at most `limit` bytes when a limit is given); pointing to
// null, a new zero-filled block from the local heap is stored there, which the
// caller frees. A limit other than 0 reads only the file's first bytes and
// makes the result exactly `limit` bytes (zeros after the sound). Returns the
// number of PCM bytes, 0 on failure. A `gain` other than 1 scales the samples.
// Missing files are logged by the file loader, damaged ones here.
uint32_t LoadWaveData(const char* path, WAVEFORMATEX* format, void** data, uint32_t limit, float gain);

// The same over a file already in memory (`complete`: the bytes are the whole
// file, not a prefix of it). `path` names the file in log lines.
// `max_bytes` bounds the PCM of a file that gives its own length.
uint32_t DecodeWaveData(const char* path, const uint8_t* bytes, size_t size, bool complete,
                        WAVEFORMATEX* format, void** data, uint32_t limit, float gain,
                        uint32_t max_bytes = kMaxWavePcmBytes);

// Multiplies 16-bit samples (clamped to -32,768..32,767) or unsigned 8-bit
// ones (around 128, clamped to 0..255) by the gain, truncating toward zero.
void ApplyWaveGain(const WAVEFORMATEX& format, uint8_t* pcm, uint32_t size, float gain);

// The header of a PCM wave file for streaming: its format, where its samples
// start, and how many sample bytes the file really holds (the announced size
// cut to the file's length). False, with a logged error for a damaged or
// unsupported file, when it is not one.
bool ReadWaveInfo(const char* path, wave_info_t* info);
