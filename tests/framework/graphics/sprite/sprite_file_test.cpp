// The ".spr" reader: what each version yields, and damaged files rejected
// with a logged reason instead of being read out of bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sprite_fixture.h"

namespace sprite_test {
namespace sprite_file_test {

// Little-endian stores into a written file, to damage a field.
void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  // at() throws when the offset lies outside the file, so a wrong offset in a test shows up as a
  // failure instead of writing over other memory.
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  // The low half goes first: 0x7FFFFFFF is stored as the bytes FF FF FF 7F.
  PutU16(bytes, offset, static_cast<uint16_t>(value));
  PutU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

// One valid description serves all versions, and the tests replace only the part they look at. The
// damage cases rely on its two textures: a cell naming texture 2 is the first value out of range.
sprite_file_desc_t sample(const std::string& magic) {
  sprite_file_desc_t desc;
  desc.magic = magic;
  desc.textures = {{"body.png", 0}, {"glow.png", 2}};
  desc.anchors = {{SpriteAnchor(32, 16)}, {SpriteAnchor(-3, 4), SpriteAnchor(5, -6)}};
  desc.cells = {{0, 1, 10, 20, 30, 40, -15, -40}, {1, 1, 0, 0, 8, 8, 0, 0}, {0, 2, 4, 4, 2, 2, 1, 1}};
  desc.animations = {{"Walk", "s100 p1-4 m40,0"}, {"idle", "p1,2"}};
  return desc;
}

TEST(SpriteFile, ReadsEveryVersion) {
  // The third letter decides between 2-D and 3-D, and the digit is the version except for "SPX0",
  // which reads as version 2.
  struct version_case_t {
    const char* magic;
    int32_t is_3d;
    int32_t version;
  } cases[] = {{"SPA2", 0, 2}, {"SPA3", 0, 3}, {"SPA4", 0, 4}, {"SPA5", 0, 5},
               {"SPX0", 1, 2}, {"SPX3", 1, 3}, {"SPX4", 1, 4}, {"SPX5", 1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magic);
    recording_hooks_t hooks;
    definition_ref_t def(ParseDefinition(WriteSpriteFile(sample(c.magic)), hooks));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->is_3d, c.is_3d);
    EXPECT_EQ(def->version, c.version);
    EXPECT_EQ(def->texture_count, 2);
    EXPECT_EQ(def->cell_count, 3);
    EXPECT_EQ(def->animation_count, 2);
    EXPECT_EQ(hooks.textures, (std::vector<std::string>{"body.png", "glow.png"}));
    EXPECT_EQ(def->blend_modes[0], 0);
    EXPECT_EQ(def->blend_modes[1], 2);

    ASSERT_EQ(def->cells.size(), 3u);
    const sprite_cell_t& cell = def->cells[0];
    EXPECT_EQ(cell.frame, 1);
    EXPECT_EQ(cell.texture, 0);
    EXPECT_EQ(cell.left, 10);
    EXPECT_EQ(cell.top, 20);
    // The description gives a width and height, but the definition keeps edges: 10 + 30 = 40 here
    // and 20 + 40 = 60 for the bottom.
    EXPECT_EQ(cell.right, 40);
    EXPECT_EQ(cell.bottom, 60);
    EXPECT_EQ(cell.offset_x, -15);
    EXPECT_EQ(cell.offset_y, -40);
    // The sample has no transforms, so a cell has to come out with unit scale and no rotation in
    // every version.
    EXPECT_EQ(cell.scale[0], 1.0f);
    EXPECT_EQ(cell.rotation[2], 0.0f);
    EXPECT_EQ(def->cells[1].texture, 1);

    // Version 2 yields no anchors even though the description lists some, so the sample can be
    // shared.
    if (c.version >= 3) {
      ASSERT_EQ(def->anchors.size(), 2u);
      ASSERT_EQ(def->anchors[0].count, 1);
      EXPECT_EQ(SpriteAnchorX(def->anchors[0].points[0]), 32);
      EXPECT_EQ(SpriteAnchorY(def->anchors[0].points[0]), 16);
      ASSERT_EQ(def->anchors[1].count, 2);
      EXPECT_EQ(SpriteAnchorX(def->anchors[1].points[1]), 5);
      EXPECT_EQ(SpriteAnchorY(def->anchors[1].points[1]), -6);
    } else {
      EXPECT_TRUE(def->anchors.empty());
    }

    ASSERT_EQ(def->animations.size(), 2u);
    EXPECT_STREQ(def->animations[0].name, "Walk");
    // Four frames at 100 ms each make 400 ms. The "m40,0" at the end of the script adds neither a
    // frame nor any time.
    EXPECT_EQ(def->animations[0].duration_ms, 400u);
    EXPECT_EQ(def->animations[0].frame_count, 4u);
    EXPECT_STREQ(def->animations[1].name, "idle");
    // The lookup table is keyed by the name in capitals and gives the animation's index, while the
    // animation itself keeps its original spelling.
    EXPECT_EQ(def->names.at("WALK"), 0);
    EXPECT_EQ(def->names.at("IDLE"), 1);
  }
}

TEST(SpriteFile, CodeBlocksHoldLengthEvenPaddedNameAndCodes) {
  sprite_file_desc_t desc = sample("SPA2");
  desc.animations = {{"ab", "p1"}, {"abc", "s5"}};
  definition_ref_t def(ParseDefinition(desc));
  ASSERT_TRUE(def);
  // "ab" + zero is 3 bytes, padded to 4; "abc" + zero is 4 already.
  const std::vector<uint16_t> expected = {
      2 + 4 + 8, 'a' | 'b' << 8, 0,   kSpriteCodePattern, 1, kSpriteCodePatternEnd, kSpriteCodeEnd,
      2 + 4 + 6, 'a' | 'b' << 8, 'c', kSpriteCodeSpeed,   5, kSpriteCodeEnd};
  // The first word of a block is its length in bytes, counting itself: 2 for the length, 4 for the
  // padded name and 8 for four code words make 14. Name characters are packed two to a word, the
  // first in the low byte.
  EXPECT_EQ(def->code, expected);
  // The first block's 14 bytes are 7 words, so the second starts at word 7. Blocks point into the
  // one code vector, so it must not reallocate once they are set.
  EXPECT_EQ(def->animations[1].block, def->code.data() + 7);
  // The code begins after one length word and two name words, hence 3 here and 7 + 3 = 10 for the
  // second animation.
  EXPECT_EQ(SpriteDefinition::CodeStart(def->animations[0]), def->code.data() + 3);
  EXPECT_EQ(SpriteDefinition::CodeStart(def->animations[1]), def->code.data() + 10);
}

TEST(SpriteFile, FixedAnchorEntriesEndAtTheEndMarker) {
  sprite_file_desc_t desc = sample("SPA3");
  desc.anchors = {{}, {SpriteAnchor(32, 16)}, {SpriteAnchor(1, 2), SpriteAnchor(3, 4)}};
  std::vector<uint8_t> bytes = WriteSpriteFile(desc);
  // The first entry of the written file is {0x00100020, 0x7FFF7FFF}.
  sprite_file_layout_t layout;
  bytes = WriteSpriteFile(desc, &layout);
  uint32_t second_entry_first = 0, second_entry_end = 0;
  // A version 3 entry is a fixed 8 bytes, room for two points. Offset 8 is therefore the first
  // point of the second entry, and offset 12 the marker that ends it.
  std::memcpy(&second_entry_first, &bytes[layout.anchors + 8], 4);
  std::memcpy(&second_entry_end, &bytes[layout.anchors + 12], 4);
  // A point packs x in the low half and y in the high half, so (32, 16) becomes 0x00100020.
  EXPECT_EQ(second_entry_first, 0x00100020u);
  EXPECT_EQ(second_entry_end, 0x7FFF7FFFu);
  recording_hooks_t hooks;
  definition_ref_t def(ParseDefinition(bytes, hooks));
  ASSERT_TRUE(def);
  ASSERT_EQ(def->anchors.size(), 3u);
  EXPECT_EQ(def->anchors[0].count, 0);
  ASSERT_EQ(def->anchors[1].count, 1);
  EXPECT_EQ(SpriteAnchorX(def->anchors[1].points[0]), 32);
  EXPECT_EQ(SpriteAnchorY(def->anchors[1].points[0]), 16);
  // With both places taken there is no room for a marker, so the count must also stop at the size
  // of the entry.
  EXPECT_EQ(def->anchors[2].count, 2);
}

TEST(SpriteFile, CellTransformsCountFromTheFirstCellOfTheirFrame) {
  // The cells belong to frames 7, 3, 3 and 7, in that order. A transform's index is added to the
  // position of its frame's first cell, so {3, 1} lands on 1 + 1 = 2. The cells of frame 7 are not
  // adjacent, which is why its index 1 reaches a cell of another frame.
  sprite_file_desc_t desc = sample("SPX5");
  desc.cells = {
      {0, 7, 0, 0, 4, 4, 0, 0}, {0, 3, 0, 0, 4, 4, 0, 0}, {0, 3, 0, 0, 4, 4, 0, 0}, {0, 7, 0, 0, 4, 4, 0, 0}};
  desc.transforms = {
      {3, 1, {0.5f, 0.0f, 0.25f}, {2.0f, 3.0f, 1.0f}},  // the second cell of frame 3: cell 2
      {7, 1, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}},   // counts to cell 1, which is frame 3: ignored
      {3, 5, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}},   // past the list: ignored
      {4, 0, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}},   // no cell of frame 4: ignored
  };
  definition_ref_t def(ParseDefinition(desc));
  ASSERT_TRUE(def);
  EXPECT_FLOAT_EQ(def->cells[2].rotation[0], 0.5f);
  EXPECT_FLOAT_EQ(def->cells[2].rotation[2], 0.25f);
  EXPECT_FLOAT_EQ(def->cells[2].scale[1], 3.0f);
  for (size_t i : {0u, 1u, 3u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(def->cells[i].rotation[0], 0.0f);
    EXPECT_EQ(def->cells[i].scale[0], 1.0f);
  }
}

TEST(SpriteFile, SoundsLoadOncePerNameAndFailuresMakeNoItem) {
  sprite_file_desc_t desc = sample("SPA4");
  desc.animations = {{"a", "p1(step)2(Bad)3"}, {"b", "p(step)1(bell)"}};
  recording_hooks_t hooks;
  hooks.refused_sounds = {"Bad"};
  definition_ref_t def(ParseDefinition(WriteSpriteFile(desc), hooks));
  ASSERT_TRUE(def);
  // "step" occurs in both scripts but is requested once, so loaded sounds are shared by the whole
  // definition.
  EXPECT_EQ(hooks.sounds, (std::vector<std::string>{"step", "Bad", "bell"}));
  EXPECT_EQ(def->sound_count, 2);
  const uint16_t* a = SpriteDefinition::CodeStart(def->animations[0]);
  // Nothing is emitted for the refused "Bad": frames 2 and 3 follow each other directly. Nor does
  // it use up a number, so "bell" becomes sound 1 in the other animation.
  EXPECT_EQ(std::vector<uint16_t>(a, a + 8),
            (std::vector<uint16_t>{kSpriteCodePattern, 1, kSpriteCodeSound, 0, 2, 3, kSpriteCodePatternEnd,
                                   kSpriteCodeEnd}));
  const uint16_t* b = SpriteDefinition::CodeStart(def->animations[1]);
  EXPECT_EQ(std::vector<uint16_t>(b, b + 8),
            (std::vector<uint16_t>{kSpriteCodePattern, kSpriteCodeSound, 0, 1, kSpriteCodeSound, 1,
                                   kSpriteCodePatternEnd, kSpriteCodeEnd}));
}

TEST(SpriteFile, AtMostSixtyFourSoundsAreLoaded) {
  sprite_file_desc_t desc = sample("SPA2");
  std::string script = "p";
  for (int i = 0; i < 70; ++i) script += "(s" + std::to_string(i) + ")";
  // The expected block length works out as 2 for the length word, 6 for "many" with its zero and
  // padding, and 131 code words: the pattern start, 64 pairs of sound code and number, the pattern
  // end and the final end. That makes 270 bytes.
  desc.animations = {{"many", script}};
  recording_hooks_t hooks;
  definition_ref_t def(ParseDefinition(WriteSpriteFile(desc), hooks));
  ASSERT_TRUE(def);
  EXPECT_EQ(def->sound_count, kSpriteMaxSounds);
  // The hook is not even called for the six names beyond the limit.
  EXPECT_EQ(hooks.sounds.size(), static_cast<size_t>(kSpriteMaxSounds));
  // 64 items, then nothing for the rest.
  EXPECT_EQ(def->animations[0].block[0], 2 + 6 + 2 * (1 + 2 * 64 + 1 + 1));
}

TEST(SpriteFile, UnknownMagicsAreRejected) {
  // These sit close to the valid ones: version digits just outside the range, a 3-D magic with a
  // 2-D file's digit, a wrong third letter and lower case, since the comparison is exact.
  for (const char* magic : {"SPA1", "SPA6", "SPX2", "SPX1", "SPXA", "SPB2", "spa2"}) {
    SCOPED_TRACE(magic);
    log_capture_t log;
    EXPECT_FALSE(definition_ref_t(ParseDefinition(sample(magic))));
    EXPECT_NE(log.text().find("unknown sprite magic"), std::string::npos) << log.text();
  }
}

TEST(SpriteFile, ATextureThatFailsRejectsTheFile) {
  recording_hooks_t hooks;
  hooks.fail_textures = true;
  EXPECT_FALSE(definition_ref_t(ParseDefinition(WriteSpriteFile(sample("SPA4")), hooks)));
  EXPECT_EQ(hooks.textures.size(), 1u);  // the first failure ends the read
}

// Each case starts from a valid file and damages one thing, using the offsets the writer reported.
// The reason is a fragment of the logged message, so a file rejected for some other cause fails
// the test.
struct damage_case_t {
  const char* name;
  const char* magic;
  std::function<void(std::vector<uint8_t>&, const sprite_file_layout_t&)> damage;
  const char* reason;
};

TEST(SpriteFile, DamagedFilesAreRejectedWithAReason) {
  // The header is 12 bytes, with the counts of textures, cells, anchors and animations at offsets
  // 4, 6, 8 and 10. They are signed 16-bit values: 0x8000 reads as -32768 and 0xFFFF as -1. A
  // count of 200 textures is within the limit of 256 but needs more bytes than the file has.
  // Offsets such as 0xFFFFFF00 would wrap to a small number if a size were added in 32 bits, so
  // they test the range check itself.
  const damage_case_t cases[] = {
      {"short header", "SPA2", [](auto& b, auto&) { b.resize(11); }, "too short"},
      {"257 textures", "SPA2", [](auto& b, auto&) { PutU16(b, 4, 257); }, "more than 256 textures"},
      {"negative cell count", "SPA4", [](auto& b, auto&) { PutU16(b, 6, 0x8000); }, "negative count"},
      {"negative animation count", "SPA4", [](auto& b, auto&) { PutU16(b, 10, 0xFFFF); }, "negative count"},
      {"textures past the end", "SPA2", [](auto& b, auto&) { PutU16(b, 4, 200); }, "texture records outside"},
      {"texture name unterminated", "SPA2", [](auto& b, auto& l) { std::memset(&b[l.textures], 'a', 252); },
       "texture name not terminated"},
      {"fixed anchors past the end", "SPA3", [](auto& b, auto&) { PutU16(b, 8, 30000); },
       "anchor points outside"},
      {"anchor count past the end", "SPA4", [](auto& b, auto& l) { PutU32(b, l.anchors, 0x10000000); },
       "anchor point count outside"},
      {"negative anchor count", "SPX4", [](auto& b, auto& l) { PutU32(b, l.anchors, 0xFFFFFFFF); },
       "anchor point count outside"},
      {"cell texture beyond the textures", "SPA2", [](auto& b, auto& l) { PutU16(b, l.cells, 2); },
       "cell names a texture"},
      {"cells past the end", "SPA4", [](auto& b, auto&) { PutU16(b, 6, 20000); }, "cell records outside"},
      {"section table too small", "SPA5", [](auto& b, auto& l) { PutU32(b, l.table, 20); }, "section table"},
      {"section table past the end", "SPA5", [](auto& b, auto& l) { PutU32(b, l.table, 0x7FFFFFF0); },
       "section table"},
      {"texture offset past the end", "SPX5", [](auto& b, auto& l) { PutU32(b, l.table + 4, 0xFFFFFF00); },
       "texture records outside"},
      {"cell offset past the end", "SPA5", [](auto& b, auto& l) { PutU32(b, l.table + 12, 0xFFFFFFFF); },
       "cell records outside"},
      {"transform offset past the end", "SPA5", [](auto& b, auto& l) { PutU32(b, l.table + 16, 0x80000000); },
       "cell transforms outside"},
      {"transform count past the end", "SPA5",
       [](auto& b, auto& l) {
         PutU32(b, l.table + 16, static_cast<uint32_t>(l.scripts));  // read a script as transforms
         // The offset now points inside the file, so only this huge count can cause the rejection.
         PutU32(b, l.scripts, 0x7FFFFFFF);
       },
       "cell transforms outside"},
      {"animations past the end", "SPA5", [](auto& b, auto& l) { PutU32(b, l.table + 20, 0xFFFFFFF0); },
       "animation records outside"},
      {"animation name unterminated", "SPA4",
       [](auto& b, auto& l) { std::memset(&b[l.animations], 'w', 32); }, "animation name not terminated"},
      {"script past the end", "SPA4",
       [](auto& b, auto& l) { PutU16(b, l.animations + 34, static_cast<uint16_t>(b.size())); },
       "script outside"},
      {"script offset past the end", "SPA2", [](auto& b, auto& l) { PutU16(b, l.animations + 32, 0xFFF0); },
       "script outside"},
      {"frame number 0xFF00", "SPA4",
       [](auto& b, auto& l) {
         // 65280 is 0xFF00. Seven bytes are copied, leaving out the literal's zero, so the
         // remaining script text still follows.
         const char text[] = "p65280 ";
         std::memcpy(&b[l.scripts], text, 7);
       },
       "frame number"},
  };
  for (const damage_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    sprite_file_layout_t layout;
    std::vector<uint8_t> bytes = WriteSpriteFile(sample(c.magic), &layout);
    c.damage(bytes, layout);
    // Giving up spare capacity, as left by the shortened header, lets a memory checker notice a
    // read just past the end.
    bytes.shrink_to_fit();
    log_capture_t log;
    recording_hooks_t hooks;
    EXPECT_FALSE(definition_ref_t(ParseDefinition(bytes, hooks)));
    EXPECT_NE(log.text().find(c.reason), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("\"test.spr\""), std::string::npos);
  }
}

TEST(SpriteFile, CompiledCodeOfAFileStaysWithin65536Bytes) {
  sprite_file_desc_t desc = sample("SPA2");
  // Each script fits alone; together they pass the limit.
  desc.animations = {{"one", "p-20000"}, {"two", "p-20000"}};
  // A frame takes one 16-bit word, so each script needs about 40,000 bytes and the two together
  // about 80,000.
  log_capture_t log;
  EXPECT_FALSE(definition_ref_t(ParseDefinition(desc)));
  EXPECT_NE(log.text().find("over 65,536 bytes"), std::string::npos) << log.text();
  // Now the frames need about 40,000 + 20,000 = 60,000 bytes, which fits.
  desc.animations = {{"one", "p-20000"}, {"two", "p-10000"}};
  definition_ref_t def(ParseDefinition(desc));
  ASSERT_TRUE(def);
  EXPECT_LE(def->code.size() * 2, kSpriteCodeBytes);
  EXPECT_EQ(def->animations[1].frame_count, 10000u);
}

}  // namespace sprite_file_test
}  // namespace sprite_test
