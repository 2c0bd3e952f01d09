// The battle voice table: records by key, the random choice among a line's
// names, and the choice among candidate situations by priority.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/sound/voice_table.h"
#include "framework/sound/volume.h"
#include "plib/chance_engine.h"
#include "sound_test_util.h"

namespace voice_table_test {

using namespace sound_test;
using namespace plovik::sound;

// Builds one 44-byte record: a 4-byte key, a 2-byte priority, the flags, a zero byte and three
// name fields of 12 bytes.
std::string record(uint32_t id, uint8_t group, uint8_t situation, int16_t priority, uint8_t flags,
                   const std::string& n0, const std::string& n1 = "", const std::string& n2 = "") {
  std::string r = u32(id | uint32_t{group} << 16 | uint32_t{situation} << 24) +
                  u16(static_cast<uint16_t>(priority)) + std::string(1, static_cast<char>(flags)) +
                  std::string(1, '\0');
  for (const std::string* n : {&n0, &n1, &n2}) {
    std::string field = *n;
    // Pads a short name with zeros and cuts a long one. A name of exactly 12 characters fills the
    // field and leaves no terminating zero.
    field.resize(12, '\0');
    r += field;
  }
  return r;
}

// Puts a 16-byte header before the records: the tag, the size of the whole file, the record size
// of 44 and the record count. Two records announce 16 + 88 = 104 bytes.
std::string fld1(const std::vector<std::string>& records) {
  std::string body;
  for (const auto& r : records) body += r;
  return "FLD1" + u32(static_cast<uint32_t>(16 + body.size())) + u32(44) +
         u32(static_cast<uint32_t>(records.size())) + body;
}

// 441 frames, 10 ms. The value only has to tell the files apart, since these tests look at names
// and not at levels.
std::string short_wav(int16_t value) { return wav(1, 44100, 16, pcm16(constant(441, 1, value))); }

// Sets both levels to full, because a voice level of 0 refuses every line. The table itself is
// dropped with the cache when the base TearDown calls reset.
class VoiceTableTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    saved_ = {SoundEffectLevel, VoiceLevel};
    SetSeVolumeParams({10000, 10000});
  }
  void TearDown() override {
    SetSeVolumeParams(saved_);
    SoundTest::TearDown();
  }
  se_volume_params_t saved_{};
};

TEST_F(VoiceTableTest, RecordsAreSortedAndFoundByExactKey) {
  mount({{"data\\btVoice.dat", fld1({record(2, 1, 5, 0, 0, "b"), record(0, 0, 5, 7, 0, ""),
                                     record(1, 1, 5, 0, 1, "a", "", "namewith12ch")})}});
  const auto& records = voice_records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_LT(records[0].key, records[1].key);
  const voice_record_t* r = find_voice_record(voice_t{1, 1, 5}.key());
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->names[0], "a");
  EXPECT_EQ(r->flags, 1);
  EXPECT_STREQ(r->names[2], "namewith12ch");  // a full field without its zero
  EXPECT_EQ(find_voice_record(voice_t{3, 1, 5}.key()), nullptr);
  EXPECT_EQ(situation_priority(5), 7);
  EXPECT_EQ(situation_priority(4), 0);
  EXPECT_EQ(voice_t::from_key(voice_t{0x1234, 9, 200}.key()), (voice_t{0x1234, 9, 200}));
}

TEST_F(VoiceTableTest, ALineChoosesAmongItsNamesByChance) {
  mount(
      {{"data\\btVoice.dat", fld1({record(1, 0, 1, 0, 0, "n0", "n1", "n2"), record(2, 0, 1, 0, 0, "only")})},
       {"voice\\n0.wav", short_wav(1)},
       {"voice\\n1.wav", short_wav(2)},
       {"voice\\n2.wav", short_wav(3)},
       {"voice\\only.wav", short_wav(4)}});
  // A fixed seed makes the counts the same on each run, so the tolerances below can't fail by bad
  // luck.
  plovik::Xorshift::chance_engine().x = 12345;
  std::map<std::string, int> counts;
  for (int i = 0; i < 900; ++i) {
    buffer_ptr b = play_voice_key(voice_t{1, 0, 1}, 1.0f, 0.0f);
    ASSERT_TRUE(b);
    ++counts[b->name.to_std_string()];
    // Ends the plays after each hundred, so that live buffers don't pile up over the 900 rounds.
    if (i % 100 == 99) render_with_timers(44100 * 2);  // let the plays end
  }
  // Two in three, two in nine, one in nine.
  EXPECT_NEAR(counts["n2"], 600, 60);
  EXPECT_NEAR(counts["n1"], 200, 45);
  EXPECT_NEAR(counts["n0"], 100, 35);
  // Two of this line's name fields are empty; they must not be drawn, or some plays would find
  // nothing to start.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(play_voice_key(voice_t{2, 0, 1}, 1.0f, 0.0f)->name, "only");
}

// The star has the opposite sense here from play_se: in the table it marks a sound effect, while
// in play_se it marks a voice.
TEST_F(VoiceTableTest, AStarredNameIsPlayedAsASoundEffect) {
  mount({{"data\\btVoice.dat", fld1({record(1, 0, 1, 0, 0, "*se9")})}, {"sound\\se9.wav", short_wav(5)}});
  buffer_ptr b = play_voice_key(voice_t{1, 0, 1}, 1.0f, 0.0f);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, kKindSoundEffect);
}

TEST_F(VoiceTableTest, KeysNeedALineAndASituation) {
  // The record and its file both exist, so each refusal below comes from the key, the volume or
  // the level and not from a failed lookup.
  mount({{"data\\btVoice.dat", fld1({record(1, 0, 1, 0, 0, "n0")})}, {"voice\\n0.wav", short_wav(1)}});
  EXPECT_FALSE(play_voice_key(voice_t{0, 0, 1}, 1.0f, 0.0f));
  EXPECT_FALSE(play_voice_key(voice_t{1, 0, 0}, 1.0f, 0.0f));
  EXPECT_FALSE(play_voice_key(voice_t{1, 0, 1}, 0.0f, 0.0f));
  VoiceLevel = 0;
  EXPECT_FALSE(play_voice_key(voice_t{1, 0, 1}, 1.0f, 0.0f));
}

TEST_F(VoiceTableTest, SeveralCandidatesPlayTheSituationOfLowestPriority) {
  mount({{"data\\btVoice.dat", fld1({record(0, 0, 3, 5, 0, ""), record(0, 0, 4, 2, 0, ""),
                                     record(0, 0, 6, 9, 0, ""), record(1, 7, 3, 0, 0, "three"),
                                     record(1, 7, 4, 0, 0, "four"), record(1, 7, 6, 0, 0, "six")})},
         {"voice\\three.wav", short_wav(1)},
         {"voice\\four.wav", short_wav(2)},
         {"voice\\six.wav", short_wav(3)}});
  // Situations 3, 6 and 4 have priorities 5, 9 and 2, so 4 wins. Situation 8 has no header, which
  // would count as priority 0 and beat them all, but it has no record for this line either and
  // drops out.
  std::vector<voice_t> candidates = {{1, 7, 3}, {1, 7, 6}, {1, 7, 4}, {1, 7, 8}};
  voice_result_t r = play_voice_set(candidates, 1.0f, 0.0f);
  // The call uses up the list it is given, so each later call has to fill it again.
  EXPECT_TRUE(candidates.empty());
  ASSERT_TRUE(r.buffer);
  EXPECT_EQ(r.buffer->name, "four");
  EXPECT_EQ(r.voice, (voice_t{1, 7, 4}));
  // The lowest whose voice is switched off gives way to the next.
  set_voice_volume_function([](const char* name, uint8_t) { return std::string(name) == "four" ? 0 : 100; });
  candidates = {{1, 7, 3}, {1, 7, 6}, {1, 7, 4}};
  r = play_voice_set(candidates, 1.0f, 0.0f);
  ASSERT_TRUE(r.buffer);
  EXPECT_EQ(r.buffer->name, "three");
  EXPECT_EQ(r.voice, (voice_t{1, 7, 3}));
  // One candidate reports itself, started or not.
  candidates = {{9, 7, 3}};
  r = play_voice_set(candidates, 1.0f, 0.0f);
  EXPECT_FALSE(r.buffer);
  EXPECT_EQ(r.voice, (voice_t{9, 7, 3}));
  candidates.clear();
  EXPECT_FALSE(play_voice_set(candidates, 1.0f, 0.0f).buffer);
}

// Three situations of priorities 5, 2 and 9, one line of speaker 1 in each;
// the header of the last names a file, which no line id 0 ever plays.
std::vector<std::pair<std::string, std::string>> situation_files() {
  return {{"data\\btVoice.dat", fld1({record(0, 0, 3, 5, 0, ""), record(0, 0, 4, 2, 0, ""),
                                       record(0, 0, 6, 9, 0, "six"), record(1, 7, 3, 0, 0, "three"),
                                       record(1, 7, 4, 0, 0, "four"), record(1, 7, 6, 0, 0, "six")})},
          {"voice\\three.wav", short_wav(1)},
          {"voice\\four.wav", short_wav(2)},
          {"voice\\six.wav", short_wav(3)}};
}

TEST_F(VoiceTableTest, AVoiceIsChosenAsASetWouldPlayAndStartsOnlyWhenPlayed) {
  mount(situation_files());
  // Line ids keep their low 16 bits in a key: the line comes back as given.
  const std::vector<voice_t> lines = {{0x10001, 7, 3}, {0x10001, 7, 6}, {0x10001, 7, 4}, {0x10001, 7, 8}};
  voice_set_t set = make_set(lines, 1.0f);
  ASSERT_TRUE(set.voice);
  EXPECT_EQ(set.line, (voice_t{0x10001, 7, 4}));
  EXPECT_FALSE(is_cached("four")) << "making a voice plays and loads nothing";
  // The voice keeps its line through a reset of the table.
  reset();
  buffer_ptr played = play_line(set.voice, 1.0f);
  ASSERT_TRUE(played);
  EXPECT_EQ(played->name, "four");
  EXPECT_EQ(played->kind, kKindVoice);
  // A line whose voice is switched off gives way to the next.
  set_voice_volume_function([](const char* name, uint8_t) { return std::string(name) == "four" ? 0 : 100; });
  set = make_set(lines, 1.0f);
  EXPECT_EQ(set.line, (voice_t{0x10001, 7, 3}));
  EXPECT_EQ(play_line(set.voice, 1.0f)->name, "three");
}

TEST_F(VoiceTableTest, NoVoiceIsMadeWithoutARowAVolumeOrVoices) {
  mount(situation_files());
  // Each case spoils one condition and leaves the others good, so a voice made in any of them
  // points to the check that didn't work.
  const struct {
    const char* what;
    std::vector<voice_t> lines;
    float volume;
    int32_t voice_level;
  } cases[] = {
      {"no row", {{2, 7, 3}, {1, 7, 8}}, 1.0f, 10000},
      {"a situation's header", {{0, 0, 6}}, 1.0f, 10000},
      {"no lines", {}, 1.0f, 10000},
      {"volume 0", {{1, 7, 3}}, 0.0f, 10000},
      {"voices off", {{1, 7, 3}}, 1.0f, 0},
  };
  for (const auto& c : cases) {
    // Set on each round because the last case turns voices off, which would otherwise decide the
    // result of the checks after the loop.
    VoiceLevel = c.voice_level;
    const voice_set_t set = make_set(c.lines, c.volume);
    EXPECT_FALSE(set.voice) << c.what;
  }
  // Full level again, so the refusal below can only come from the speaker's volume.
  VoiceLevel = 10000;
  set_voice_volume_function([](const char*, uint8_t) { return 0; });
  EXPECT_FALSE(make_set({{1, 7, 3}}, 1.0f).voice) << "the speaker's voice volume is 0";
  EXPECT_FALSE(play_line(nullptr, 1.0f));
}

TEST_F(VoiceTableTest, AMissingOrDamagedTableMakesEveryLookupFail) {
  // Nothing is mounted yet, so this first lookup meets a missing file and must give an empty
  // table.
  EXPECT_TRUE(voice_records().empty());
  EXPECT_FALSE(play_voice_key(voice_t{1, 0, 1}, 1.0f, 0.0f));
  // Drops the empty result of the first lookup, so that the damaged file is really read.
  reset();
  // The tag is right, but the header breaks off after 8 of its 16 bytes and announces a size of
  // 99. The reader must reject it without looking for a record count.
  mount({{"data\\btVoice.dat", "FLD1" + u32(99)}});
  EXPECT_TRUE(voice_records().empty());
}

}  // namespace
