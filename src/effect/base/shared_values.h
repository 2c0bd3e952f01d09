// The values the effect layer shares while effects are made, updated and
// drawn (main thread only). The current effect volume is the sound layer's
// CurrentEffectVolume (framework/sound/play_sound_effect.h).
#pragma once

#include <cstdint>

// The pass being drawn; DrawEffectSlots draws only effects of this pass.
extern int32_t CurrentEffectPass;
// Effects and items draw only while their draw mask shares a bit with this.
extern uint32_t CurrentDrawMask;
// Effects and items advance only while their time mask shares a bit with this.
extern uint32_t CurrentTimeMask;
// The step of the running UpdateEffects; 0 outside it.
extern double EffectFrameStep;
// Set while an effect of time group 2 is updated or a spawner makes a group:
// what is made meanwhile takes time group 2.
extern bool SpawnGroupFlag;

// The time group of an effect or item made now.
uint32_t SpawnTimeMask();
