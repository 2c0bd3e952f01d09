// The sample's battle voice table as the build makes it: the lines the
// battle speaks are there, and every name a line gives is a voice file of
// the game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/sound/voice_layout.h"
#include "framework/sound/voice_table.h"
#include "platform/base/special_folders.h"
#include "plib/fld_table.h"

namespace sample_voices_test {

using plovik::sound::voice_record_t;
using plovik::sound::voice_t;

TEST(SampleContent, TheBattlesLinesAreInTheVoiceTableAndNameVoiceFiles) {
  // The program sits in the game folder, as the game does.
  const std::filesystem::path game = std::filesystem::path(platform::executable_path()).parent_path();
  std::ifstream in(game / "data" / "btVoice.dat", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const fld_records_t found =
      pdl_read_fld(bytes.data(), bytes.data() + bytes.size(), "btVoice", plovik::sound::voice_layout::size);
  const std::vector<voice_record_t> records = plovik::sound::read_voice_records(found.first, found.count);
  ASSERT_FALSE(records.empty());

  std::vector<int32_t> keys;
  for (const voice_record_t& record : records) {
    keys.push_back(record.key);
    if (voice_t::from_key(record.key).id == 0) continue;  // a situation's header
    for (const char* name : record.names) {
      if (!*name) continue;
      EXPECT_TRUE(std::filesystem::exists(game / "voice" / (std::string(name) + ".ogg"))) << name;
    }
  }
  const auto has = [&keys](voice_t line) {
    return std::find(keys.begin(), keys.end(), line.key()) != keys.end();
  };
  EXPECT_TRUE(has({0x00A, 0, 1})) << "the player's line as it enters a floor";
  for (uint32_t valet : {0x101u, 0x102u}) {
    EXPECT_TRUE(has({valet, 0, 1})) << valet;
    EXPECT_TRUE(has({valet, 0, 20})) << valet;
  }
}

}  // namespace sample_voices_test
