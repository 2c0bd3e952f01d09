// Every id whose row names the factory hits is live once the catalogue is
// bound, and every factory hit binding is one the table takes.
#include <gtest/gtest.h>

#include <string>

#include "effect/catalogue/catalogue_bindings.h"
#include "hits_fixture.h"

namespace factory_hits_bindings_test {

class FactoryHitsBindings : public hits_fixture::hits_fixture_t {};

TEST_F(FactoryHitsBindings, TheirIdsAreLive) {
  for (int32_t id :
       {12,  18,  154, 160, 161, 162, 163, 165, 166, 167, 169, 170, 171, 173, 174, 290, 291, 292,
        293, 294, 295, 296, 297, 298, 299, 300, 301, 302, 373, 505, 506, 510, 511, 595, 596, 606})
    EXPECT_TRUE(EffectIdLive(id)) << id;
}

TEST_F(FactoryHitsBindings, TheTableTakesEveryBinding) {
  std::vector<library_binding_t> ours;
  AddFactoryHitsBindings(ours);
  EXPECT_EQ(ours.size(), 13u + 13u + 6u);  // fixed hits but the green one, request hits, the rest
  for (const library_binding_t& b : ours) {
    std::string error;
    EXPECT_TRUE(BindEffectBuilder(b.name, b.kinds, b.fn, nullptr, &error)) << b.name << ": " << error;
  }
}

}  // namespace factory_hits_bindings_test
