// The battle screen's aura entry.
#pragma once

// Sets the 3-D layer's aura-particle entry to the aura rings: the smoke
// family to SpawnAuraParticles, the watery one to SpawnAuraParticlesBlue, the
// red one to SpawnAuraRingRed (each with the entry's third float as the
// particle size) and the kind family to SpawnAuraParticlesByKind with radius2
// as the particle size. Any other family makes nothing.
void InstallAuraParticleService();
