// The settings start-up reads once, and the volume levels derived from them.
#pragma once

#include <cstdint>
#include <span>

#include "plib/setting.h"

// The settings in reading order (47; "WndColorHSV" is read separately).
std::span<const setting_t* const> StartupSettings();

// Reads every setting of the table under "main" in order: a value that is
// absent, unreadable or longer than four bytes leaves its variable as it is.
// Then the message window colour: "WndColorHSV" when exactly 16 bytes are
// stored, else "WndColor".
void ReadStartupSettings();

// Percentages above 100 take their defaults; then the music level (linear
// 0..10,000), the sound-effect level and the voice level (base and current)
// are computed and handed to the sound code.
void ApplyVolumeSettings();
