// The factory bindings of sword skill 4 (position, size) and the slashes
// (position, size, stroke angle) and the poison strike (position, size).
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/sword_skill/sword_skill.h"

namespace sword_skill_bindings_local {

// The spawner returns nothing, so there is no effect to hand back and the result is null, as in
// the other builders here.
CEffect* sword_skill(const effect_args_t& a, void*) {
  SpawnSwordSkill04(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

CEffect* poison_strike(const effect_args_t& a, void*) {
  SpawnPoisonStrike(ArgPoint(a[0]), a[1].real());
  return nullptr;
}

// The colouring is a template argument because the table holds plain function pointers, which
// cannot carry a captured value; each colouring thus gets its own function.
template <slash_t Slash>
CEffect* slash(const effect_args_t& a, void*) {
  SpawnSlashOf(Slash, ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

}  // namespace sword_skill_bindings_local

// The bound names do not match the spawners: "SpawnSmoke5" is the poison strike, and the claw
// names are the slash colourings.
void AddSwordSkillBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  namespace local = sword_skill_bindings_local;
  into.push_back({"SpawnSwordSkill04", {k::kVec3, k::kFloat}, local::sword_skill});
  into.push_back({"SpawnSmoke5", {k::kVec3, k::kFloat}, local::poison_strike});
  const struct {
    const char* name;
    CEffect* (*build)(const effect_args_t&, void*);
  } slashes[] = {
      {"SpawnClawHit", local::slash<slash_t::pink4>},
      {"SpawnClawHit2", local::slash<slash_t::pink>},
      {"SpawnPoisonClawHit", local::slash<slash_t::green>},
      {"SpawnParalysisClawHit", local::slash<slash_t::yellow>},
      {"SpawnIronClaw", local::slash<slash_t::blue>},
      {"SpawnBearClaw", local::slash<slash_t::orange>},
      {"SpawnFireClaw", local::slash<slash_t::orange_spiral>},
  };
  // Slashes declare a third argument, the stroke angle, because their builder reads a[2]; the
  // declared kinds must cover every index a builder uses.
  for (const auto& s : slashes) into.push_back({s.name, {k::kVec3, k::kFloat, k::kFloat}, s.build});
}
