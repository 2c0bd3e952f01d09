// The factory bindings of sword skill 5 and the skill-hit flashes.
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/sword_skill5/sword_skill5.h"

// All five spawners take a point and a size, so AtPointSize serves each row. The bound names
// mislead: "SpawnFinisherB2" is the smoky sword skill 5, and "SpawnSmoke3" a skill hit column with
// smoke.
void AddSwordSkill5Bindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  into.push_back({"SpawnRotateAttack3", {k::kVec3, k::kFloat}, AtPointSize<SpawnSwordSkill05>});
  into.push_back({"SpawnFinisherB2", {k::kVec3, k::kFloat}, AtPointSize<SpawnSwordSkill05Smoky>});
  into.push_back({"SpawnLightningRun3", {k::kVec3, k::kFloat}, AtPointSize<SpawnSwordSkill05Thunder>});
  into.push_back({"SpawnSmoke3", {k::kVec3, k::kFloat}, AtPointSize<SpawnFlashSmokePair>});
  into.push_back({"SpawnSkillHit10_3", {k::kVec3, k::kFloat}, AtPointSize<SpawnSkillHitRing>});
}
