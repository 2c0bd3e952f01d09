// Fixed seeds give the reviewed floors of tests/stratum/rogue_maps/*.grid.txt:
// the block dump, then the cell grid, as the floor's log dump writes them.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "rogue_checks.h"
#include "rogue_presets.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/map_fill.h"

namespace stratum_test {
namespace {

TEST(GridDump, FixedSeedsGiveTheReviewedGrids) {
  for (const preset_t& preset : kPresets) {
    plovik::draw::container_t draw;
    plovik::advancer::container_t advancers;
    plovik::stratum::stratum_t floor;
    const std::array<uint32_t, 4> seed{preset.seed[0], preset.seed[1], preset.seed[2], preset.seed[3]};
    log_text_t log;
    ASSERT_TRUE(floor.build(draw, advancers, plovik::stratum::rogue_fill(preset.param, seed))) << preset.name;
    log.take();
    plovik::stratum::log_grid(floor);
    const std::string text = log.take();
    const std::string path = std::string(STRATUM_TEST_DIR "/rogue_maps/") + preset.name + ".grid.txt";
    EXPECT_EQ(text, read_text(path)) << path << "\nnow:\n" << text;
  }
}

}  // namespace
}  // namespace stratum_test
