// The delayed sound effect: waits in the effect table for its delay, then
// plays its name once with the volume it captured when it was made.
#pragma once

#include <cstdint>
#include <string>

#include "effect/base/effect.h"

class CSoundEffect : public CEffect {
 public:
  CSoundEffect(const char* name, int32_t percent, double delay);
  bool Update(double step) override;

  std::string name;
  int32_t percent;
  uint8_t mode = 1;  // a sound effect
};

// Makes PlaySoundEffect park delayed sounds in the effect table.
void InstallDelayedSounds();
