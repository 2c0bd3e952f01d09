// The catalogue's builders that the effect id table names, one adder per
// family of effects; the wiring binds them all at start-up.
#pragma once

#include <vector>

#include "effect/factory/library_bindings.h"
#include "platform/d3dx9/d3dx9math.h"

// A position argument as a vector.
inline D3DXVECTOR3 ArgPoint(const effect_arg_t& a) {
  const float* v = a.vec3();
  return D3DXVECTOR3(v[0], v[1], v[2]);
}

// The builder of a spawner that takes a position alone and makes nothing for
// the caller.
template <void (*Spawn)(const D3DXVECTOR3&)>
CEffect* AtPoint(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]));
  return nullptr;
}

// The builder of a spawner that takes a position and a size and makes
// nothing for the caller.
template <void (*Spawn)(const D3DXVECTOR3&, float)>
CEffect* AtPointSize(const effect_args_t& a, void*) {
  Spawn(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

void AddHitBlocksBindings(std::vector<library_binding_t>& into);
void AddParticlesBindings(std::vector<library_binding_t>& into);

// Upper hits: the three CUpperHitEx spawners (the whole request) and the two
// straight upper hits (position, size).
void AddUpperHitBindings(std::vector<library_binding_t>& into);

// Every catalogue binding, family by family.
std::vector<library_binding_t> CatalogueBindings();

// The status indicators, magic squares and skill circles.
void AddStatusBindings(std::vector<library_binding_t>& into);
// The tornadoes and wind sonics.
void AddWindBindings(std::vector<library_binding_t>& into);
// The factory's hits, slashes, blood and skill circles.
void AddFactoryHitsBindings(std::vector<library_binding_t>& into);
// The fire bombs and the moving fire.
void AddFireBindings(std::vector<library_binding_t>& into);
// The impact waves and blows.
void AddImpactBindings(std::vector<library_binding_t>& into);
// The thunder rains, volts, sweeps and railguns.
void AddThunderBindings(std::vector<library_binding_t>& into);
// The thunder grids.
void AddThunderGridBindings(std::vector<library_binding_t>& into);
// The bursts around the upper hits (each from the whole request).
void AddUpperBurstBindings(std::vector<library_binding_t>& into);
// The ice needles, blizzards and ice storm.
void AddIceBindings(std::vector<library_binding_t>& into);
// The glaciations and ice bursts.
void AddGlaciationBindings(std::vector<library_binding_t>& into);
// The ice pillars, drops and crystals.
void AddIcePillarsBindings(std::vector<library_binding_t>& into);
// The crystal groups, towers and rings.
void AddIceCrystalsBindings(std::vector<library_binding_t>& into);
// The black hole and the kind-coloured domes.
void AddBlackHoleBindings(std::vector<library_binding_t>& into);
// The planet thunder spark.
void AddThunderBeamBindings(std::vector<library_binding_t>& into);
// The combo bursts.
void AddComboBindings(std::vector<library_binding_t>& into);
// The aria chant circles.
void AddAriaBindings(std::vector<library_binding_t>& into);
// The flower light.
void AddFlowerLightBindings(std::vector<library_binding_t>& into);
// The heal spirals, simple heal and enchant flashes, gathers and rises.
void AddHealBindings(std::vector<library_binding_t>& into);
// The portrait cut-ins.
void AddCutInBindings(std::vector<library_binding_t>& into);
// The number pop-ups and the miss and level-up labels.
void AddPopupsBindings(std::vector<library_binding_t>& into);
// The healing spirals and point cures.
void AddHealingBindings(std::vector<library_binding_t>& into);
// The trap indicators (handed back unregistered).
void AddTrapBindings(std::vector<library_binding_t>& into);
// The uppercuts, with the enchanting ones that hand back their enchant.
void AddUppercutBindings(std::vector<library_binding_t>& into);
// The smoke puffs, small explosion, flame bursts and the default smoke cloud.
void AddSmokePuffsBindings(std::vector<library_binding_t>& into);
// The fire storm.
void AddFireStormBindings(std::vector<library_binding_t>& into);
// Sword skill 4 and the slashes.
void AddSwordSkillBindings(std::vector<library_binding_t>& into);
// The battle condition marks: poison, fail-item smoke, blind bursts, downers.
void AddBatStatusBindings(std::vector<library_binding_t>& into);
// The field markers (handed back unregistered).
void AddMarkersBindings(std::vector<library_binding_t>& into);
// The cures of bad status and the revival.
void AddCuresBindings(std::vector<library_binding_t>& into);
// The healing circles, area healings and cherry blossoms.
void AddAreaHealingBindings(std::vector<library_binding_t>& into);
// The fire column, the fireball shots and the smoke disc.
void AddFireballBindings(std::vector<library_binding_t>& into);
// The ground flames (handed back unregistered).
void AddFlamesBindings(std::vector<library_binding_t>& into);
// The fire shots, balls, breaths and bursts (projectiles handed back
// unregistered).
void AddFireShotsBindings(std::vector<library_binding_t>& into);
// The ground fires (handed back unregistered) and the rising bubble.
void AddGroundFireBindings(std::vector<library_binding_t>& into);
// The fire rain, at a point or under the camera's target.
void AddSpecialFireBindings(std::vector<library_binding_t>& into);
// The explosion.
void AddExplosionBindings(std::vector<library_binding_t>& into);
// The fire and bubble hits and bursts, and the grand storm.
void AddFireBurstsBindings(std::vector<library_binding_t>& into);
// The arrow shots and arcs.
void AddArrowsBindings(std::vector<library_binding_t>& into);
// The slash, ice and spark hits.
void AddSlashHitsBindings(std::vector<library_binding_t>& into);
// The smoke spiral, ice shards and lightning run that follow the hits.
void AddHitCompanionsBindings(std::vector<library_binding_t>& into);
// The rotating hits, the skill strike line, dust grids and rushing cones.
void AddRotateHitsBindings(std::vector<library_binding_t>& into);
// The earth bursts, rock spikes and ring waves.
void AddEarthBurstsBindings(std::vector<library_binding_t>& into);
// The thrust, poison and flare hits, blood splashes, press and pillars.
void AddThrustHitsBindings(std::vector<library_binding_t>& into);
// The knife hits: the hit, the slashes, the crosses.
void AddKnifeHitsBindings(std::vector<library_binding_t>& into);
// Knife skill 4 and the knife hit series.
void AddKnifeSkillBindings(std::vector<library_binding_t>& into);
// The thrust hits and bursts.
void AddSparkThrustsBindings(std::vector<library_binding_t>& into);
// The god power and its flash.
void AddGodPowerBindings(std::vector<library_binding_t>& into);
// The critical hit's blue and red forms.
void AddCriticalHitBindings(std::vector<library_binding_t>& into);
// The resonance and the shock hit.
void AddResonanceBindings(std::vector<library_binding_t>& into);
// The shear hits, bursts, impacts and explosion.
void AddShearHitsBindings(std::vector<library_binding_t>& into);
// The whirling blow.
void AddWhirlingBlowBindings(std::vector<library_binding_t>& into);
// The pillar blow and the rock burst.
void AddRockBurstsBindings(std::vector<library_binding_t>& into);
// The hit flurries: streak sprays, hit trios, rotating hit rings, the heart.
void AddHitFlurriesBindings(std::vector<library_binding_t>& into);
// The turning ring columns with their motes and the spark fountain.
void AddRingColumnsBindings(std::vector<library_binding_t>& into);
// The sword skill wave.
void AddSwordWaveBindings(std::vector<library_binding_t>& into);
// The rotate attacks.
void AddRotateAttackBindings(std::vector<library_binding_t>& into);
// Sword skill 5 in its plain, smoky and thunder forms.
void AddSwordSkill5Bindings(std::vector<library_binding_t>& into);
// The skill hit column and its spawners.
void AddSkillColumnBindings(std::vector<library_binding_t>& into);
// The skill hit burst.
void AddSkillHitBurstBindings(std::vector<library_binding_t>& into);
// The machine-gun shot.
void AddMachineGunBindings(std::vector<library_binding_t>& into);
// The lightning pillars and their ring of eight.
void AddLightningPillarBindings(std::vector<library_binding_t>& into);
// The lightning columns and the ring of orange pillars.
void AddLightningColumnBindings(std::vector<library_binding_t>& into);
// The cluster fire and ice bombs.
void AddClusterBombsBindings(std::vector<library_binding_t>& into);
// The charm seals and the capture.
void AddCharmSealsBindings(std::vector<library_binding_t>& into);
// The laser, the last curse, the musical notes and the pale burst.
void AddLaserBindings(std::vector<library_binding_t>& into);
// The burst strikes and their one-shot burst.
void AddBurstStrikesBindings(std::vector<library_binding_t>& into);
// The spider-web trap and web.
void AddSpiderWebBindings(std::vector<library_binding_t>& into);
// The elemental shots and rows, and the triple circle flash.
void AddElementRowsBindings(std::vector<library_binding_t>& into);
// The thrown projectiles (arrows flown by kind).
void AddProjectilesBindings(std::vector<library_binding_t>& into);
// The status bursts, webs, dark helices and ground rings.
void AddStatusBurstsBindings(std::vector<library_binding_t>& into);
// The dark magic spells and the violet burst.
void AddDarkMagicBindings(std::vector<library_binding_t>& into);
// The debris uppercuts and the debris whirlwind.
void AddDebrisBurstsBindings(std::vector<library_binding_t>& into);
// The drains, their motes and the dark vortex.
void AddDrainsBindings(std::vector<library_binding_t>& into);
// The ice needle row.
void AddIceNeedlesBindings(std::vector<library_binding_t>& into);
// The wind shots, the frying pan, the white tiger and the fire explosion.
void AddWindShotsBindings(std::vector<library_binding_t>& into);
// The hit-spark and aura spawners: spark, shine and fountain hits, combo
// bursts, chant squares and the gathering flash.
void AddHitSparksBindings(std::vector<library_binding_t>& into);
// The fatal hit.
void AddFatalHitBindings(std::vector<library_binding_t>& into);
// The skill thrust.
void AddSkillThrustBindings(std::vector<library_binding_t>& into);
// The fire spear volleys and the spear's impact burst.
void AddFireSpearBindings(std::vector<library_binding_t>& into);
// The galaxy ball.
void AddGalaxyBallBindings(std::vector<library_binding_t>& into);
// The energy ball and magma (handed back unregistered).
void AddEnergyBallBindings(std::vector<library_binding_t>& into);
// The paper charms.
void AddPaperCharmsBindings(std::vector<library_binding_t>& into);
// The curse rain and the charge burst.
void AddCurseRainBindings(std::vector<library_binding_t>& into);
// The world end in its two colourings.
void AddWorldEndBindings(std::vector<library_binding_t>& into);
// The turning magic circles, the wind pillar and the uppercut star.
void AddMagicCircleBindings(std::vector<library_binding_t>& into);
// The fire spirals, the white-tiger rain and the wind bursts.
void AddFireSpiralBindings(std::vector<library_binding_t>& into);
