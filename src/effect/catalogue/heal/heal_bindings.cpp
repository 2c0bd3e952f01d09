// The factory bindings of the heals and enchants: heals 1 to 4 and the
// simple heal from the whole request (the heals handed back), heals 5 to 12
// from position and size, the enchant flash (position, colour, size), gather
// (position, kind) and rise (position, spread, width); rows that give the
// spiral's own arguments build it directly.
#include <new>

#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/heal/heal.h"

namespace heal_bindings_local {

template <heal_variant_t Variant>
CEffect* heal_request(const effect_args_t& a, void*) {
  return SpawnHealOf(Variant, a[0].whole());
}

template <heal_variant_t Variant>
CEffect* heal_sized(const effect_args_t& a, void*) {
  return SpawnHealOf(Variant, ArgPoint(a[0]), a[1].real());
}

// The spiral itself (position, colour, size, particle size, glint count,
// cross form), as rows that give its arguments directly ask; it lives in the
// table and hands nothing back.
CEffect* heal_spiral(const effect_args_t& a, void*) {
  new (std::nothrow) efEffect::CHeal(ArgPoint(a[0]), a[1].colour(), a[2].real(), a[3].real(), a[4].count(),
                                     static_cast<uint8_t>(a[5].count() != 0));
  return nullptr;
}

CEffect* simple_heal(const effect_args_t& a, void*) { return SpawnSimpleHeal(a[0].whole()); }

CEffect* flash(const effect_args_t& a, void*) {
  SpawnEnchantFlash(ArgPoint(a[0]), a[1].colour(), a[2].real());
  return nullptr;
}

CEffect* gather(const effect_args_t& a, void*) {
  SpawnEnchantGather(ArgPoint(a[0]), a[1].integer());
  return nullptr;
}

CEffect* rise(const effect_args_t& a, void*) {
  SpawnEnchantRise(ArgPoint(a[0]), a[1].real(), a[2].real());
  return nullptr;
}

}  // namespace heal_bindings_local

void AddHealBindings(std::vector<library_binding_t>& into) {
  using k = effect_arg_kind_t;
  using v = heal_variant_t;
  using namespace heal_bindings_local;
  into.push_back({"efEffect::CHeal::CHeal", {k::kVec3, k::kColour, k::kFloat, k::kFloat, k::kInt, k::kInt},
                  heal_spiral});
  into.push_back({"SpawnHeal1", {k::kRequest}, heal_request<v::blue_cross>});
  into.push_back({"SpawnHeal2", {k::kRequest}, heal_request<v::violet_cross>});
  into.push_back({"SpawnHeal3", {k::kRequest}, heal_request<v::green_ball>});
  into.push_back({"SpawnHeal4", {k::kRequest}, heal_request<v::purple_ball>});
  into.push_back({"SpawnHeal5", {k::kVec3, k::kFloat}, heal_sized<v::gold>});
  into.push_back({"SpawnHeal6", {k::kVec3, k::kFloat}, heal_sized<v::gold_glints>});
  into.push_back({"SpawnHeal7", {k::kVec3, k::kFloat}, heal_sized<v::lilac>});
  into.push_back({"SpawnHeal8", {k::kVec3, k::kFloat}, heal_sized<v::lilac_glints>});
  into.push_back({"SpawnHeal9", {k::kVec3, k::kFloat}, heal_sized<v::violet>});
  into.push_back({"SpawnHeal10", {k::kVec3, k::kFloat}, heal_sized<v::violet_glints>});
  into.push_back({"SpawnHeal11", {k::kVec3, k::kFloat}, heal_sized<v::rose>});
  into.push_back({"SpawnHeal12", {k::kVec3, k::kFloat}, heal_sized<v::rose_glints>});
  into.push_back({"SpawnSimpleHeal", {k::kRequest}, simple_heal});
  into.push_back({"SpawnEnchantFlash", {k::kVec3, k::kColour, k::kFloat}, flash});
  into.push_back({"SpawnEnchantGather", {k::kVec3, k::kInt}, gather});
  into.push_back({"SpawnEnchantRise", {k::kVec3, k::kFloat, k::kFloat}, rise});
}
