// The effect id table as data: every id in exactly one row, the forms of its
// rows counted, and builders bound only with kinds that serve every call.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_row.h"
#include "recording_builders.h"

namespace effect_rows_test {

using factory_test::KindsOf;
using factory_test::recording_builders_t;
using k = effect_arg_kind_t;

std::map<int, const effect_row_t*> rows_by_id() {
  std::map<int, const effect_row_t*> by_id;
  for (const effect_row_t* row : EffectRows())
    for (int s = 0; s < row->span_count(); ++s)
      for (int id = row->ids[static_cast<size_t>(s)].first; id <= row->ids[static_cast<size_t>(s)].last; ++id)
        EXPECT_TRUE(by_id.emplace(id, row).second) << "id " << id << " stands in two rows";
  return by_id;
}

TEST(EffectRows, EveryIdFrom1To695StandsInExactlyOneRow) {
  const std::map<int, const effect_row_t*> by_id = rows_by_id();
  ASSERT_EQ(by_id.size(), 695u);
  EXPECT_EQ(by_id.begin()->first, 1);
  EXPECT_EQ(by_id.rbegin()->first, 695);
}

// How each id builds: one spawn function with fields and constants, the
// whole request handed to a spawn function, one class built directly, or
// two or more builders.
TEST(EffectRows, TheFormsOfTheIdsAndTheReturnsMark) {
  int one = 0, request = 0, cls = 0, several = 0, returns = 0;
  for (const auto& [id, row] : rows_by_id()) {
    const resolved_id_t* r = ResolvedEffectId(id);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->row, row);
    returns += row->returns;
    const effect_call_t& first = row->calls[0];
    bool whole = false;
    for (const arg_expr_t& a : first.args) whole |= a.src == arg_src_t::kWholeRequest;
    if (row->call_count() > 1 || first.repeat > 1) {
      ++several;
    } else if (whole) {
      ++request;
    } else if (row->builder_of(0, r->index).find("::") != std::string_view::npos) {
      ++cls;
    } else {
      ++one;
    }
  }
  EXPECT_EQ(one, 523);
  EXPECT_EQ(request, 102);
  EXPECT_EQ(cls, 47);
  EXPECT_EQ(several, 23);
  // The table's 93, and the six cut-in ids: a cut-in other than picture 10
  // never ends, so its requester gets it to end it.
  EXPECT_EQ(returns, 99);
}

TEST(EffectRows, BuildersAndValuesInIdOrderFollowTheIds) {
  struct case_t {
    int id;
    std::string_view builder;
  } cases[] = {{1, "SpawnExplode1"},
               {3, "SpawnSmoke"},
               {110, "SpawnFireBallRed"},
               {125, "SpawnFireBurstPurple"},
               {422, "efEffect::CCurseRain::CCurseRain"},
               {479, "SpawnTrap11"}};
  for (const case_t& c : cases) {
    const resolved_id_t* r = ResolvedEffectId(c.id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->row->builder_of(0, r->index), c.builder) << c.id;
  }
  const resolved_id_t* r = ResolvedEffectId(485);
  ASSERT_FALSE(r->row->values.empty());
  EXPECT_EQ(r->row->values[r->index].word, 13u) << "483-485 read 3, 8, 13";
}

TEST(EffectRows, EveryBuilderTakesTheSameArgumentsInAllItsCalls) {
  recording_builders_t builders;
  // Binding checks each builder's kinds against every call that names it.
  builders.bind_all();
  for (int id = 1; id <= 695; ++id) EXPECT_TRUE(EffectIdLive(id)) << id;
}

TEST(EffectRows, BindingRefusesKindsThatDoNotServeEveryCall) {
  recording_builders_t builders;
  std::string error;
  auto fn = [](const effect_args_t&, void*) -> CEffect* { return nullptr; };
  struct case_t {
    std::string_view name;
    std::vector<k> kinds;
  } refused[] = {
      {"SpawnSmokeBall", {k::kFloat}},                  // a position is no float
      {"SpawnSmokeBall", {k::kVec3, k::kFloat}},        // one argument too many
      {"SpawnCombo5", {k::kVec3, k::kFloat, k::kInt}},  // size is no int
      {"efEffect::CUpper::CUpper",
       {k::kFloat, k::kVec3, k::kInt, k::kInt, k::kInt, k::kInt}},  // V is a colour
      {"SpawnNoSuchThing", {}},
  };
  for (const case_t& c : refused) {
    error.clear();
    EXPECT_FALSE(BindEffectBuilder(c.name, std::span<const k>(c.kinds), fn, nullptr, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_FALSE(EffectBuilderBound(c.name)) << c.name;
  }
  // An int constant serves a float, a parameter word an int.
  EXPECT_TRUE(BindEffectBuilder("SpawnCombo5", {k::kVec3, k::kInt, k::kDouble}, fn));
  EXPECT_TRUE(BindEffectBuilder("SpawnNumberPopup0", {k::kVec3, k::kInt, k::kInt}, fn));
}

TEST(EffectRows, TheLibrarysSoundIsBoundAndTheRegistryComesBackAfterATest) {
  EXPECT_TRUE(EffectBuilderBound("PlaySoundEffect"));
  effect_bindings_scope_t outer;
  UnbindEffectBuilder("SpawnPowerSlash");
  EXPECT_FALSE(EffectIdLive(65));
  {
    recording_builders_t builders;
    builders.bind("SpawnPowerSlash");
    EXPECT_TRUE(EffectIdLive(65));
  }
  EXPECT_FALSE(EffectIdLive(65));
  EXPECT_FALSE(EffectBuilderBound("SpawnPowerSlash"));
}

}  // namespace effect_rows_test
