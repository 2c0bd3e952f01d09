/*
 * Gathers the builder rows of the effect families into one list by passing the same vector through
 * their adders in turn. The finished list is returned by value, so the caller owns it.
 */
#include "effect/catalogue/catalogue_bindings.h"

std::vector<library_binding_t> CatalogueBindings() {
  // Starts empty and is shared by reference, so rows stand in the order of the calls below. A
  // family's rows get into this list only through a call to its adder here.
  std::vector<library_binding_t> all;
  AddStatusBindings(all);
  AddWindBindings(all);
  AddHitBlocksBindings(all);
  AddParticlesBindings(all);
  AddFactoryHitsBindings(all);
  AddFireBindings(all);
  AddImpactBindings(all);
  AddUpperHitBindings(all);
  AddIceBindings(all);
  AddGlaciationBindings(all);
  AddIcePillarsBindings(all);
  AddIceCrystalsBindings(all);
  AddThunderBindings(all);
  AddThunderGridBindings(all);
  AddBlackHoleBindings(all);
  AddThunderBeamBindings(all);
  AddCutInBindings(all);
  AddUpperBurstBindings(all);
  AddComboBindings(all);
  AddAriaBindings(all);
  AddFlowerLightBindings(all);
  AddHealBindings(all);
  AddPopupsBindings(all);
  AddHealingBindings(all);
  AddTrapBindings(all);
  AddUppercutBindings(all);
  AddSmokePuffsBindings(all);
  AddFireStormBindings(all);
  AddSwordSkillBindings(all);
  AddBatStatusBindings(all);
  AddMarkersBindings(all);
  AddCuresBindings(all);
  AddAreaHealingBindings(all);
  AddFireballBindings(all);
  AddFlamesBindings(all);
  AddFireShotsBindings(all);
  AddGroundFireBindings(all);
  AddSpecialFireBindings(all);
  AddExplosionBindings(all);
  AddFireBurstsBindings(all);
  AddSlashHitsBindings(all);
  AddHitCompanionsBindings(all);
  return all;
}
