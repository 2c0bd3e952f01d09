/*
 * Turns the bytes of a sprite file into a filled SpriteDefinition. The parser reads the header,
 * then the textures, anchors, cells, transforms and animations in that order; without a section
 * table each step leaves behind the offset where the next one starts, so the order cannot change.
 * Textures and sounds come through the caller's hooks, and the animation scripts are compiled into
 * one shared code buffer. The first failure ends the parse with false and leaves the definition
 * partly filled, holding the textures and sounds loaded so far, which its destructor releases.
 */
#include "framework/graphics/sprite/sprite_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/graphics/sprite/sprite_definition.h"
#include "framework/graphics/sprite/sprite_script.h"
#include "plib/log.h"

namespace {

// Little-endian fields of the file, each read only after the caller checked
// that it lies inside.
class bytes_t {
 public:
  explicit bytes_t(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // The size is compared with what remains after the offset, because offset + size could wrap
  // around. In a file of 100 bytes, offset 96 with size 4 passes and size 5 fails; offset 100
  // passes with size 0 only.
  bool has(size_t offset, size_t size) const {
    return offset <= bytes_.size() && size <= bytes_.size() - offset;
  }
  size_t size() const { return bytes_.size(); }
  const uint8_t* at(size_t offset) const { return bytes_.data() + offset; }

  // Put together byte by byte, so the offset need not be aligned.
  uint16_t u16(size_t offset) const { return static_cast<uint16_t>(at(offset)[0] | at(offset)[1] << 8); }
  int16_t i16(size_t offset) const { return static_cast<int16_t>(u16(offset)); }
  uint32_t u32(size_t offset) const {
    return static_cast<uint32_t>(u16(offset)) | uint32_t{u16(offset + 2)} << 16;
  }
  int32_t i32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }
  float f32(size_t offset) const {
    // The bits are copied rather than the pointer cast, which would break the aliasing and
    // alignment rules.
    const uint32_t bits = u32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A zero-terminated text inside a field of `size` bytes, or null.
  const char* text(size_t offset, size_t size) const {
    const char* first = reinterpret_cast<const char*>(at(offset));
    // The search stops at the field's end, so a name that fills the whole field without a zero
    // gives null.
    return std::memchr(first, 0, size) ? first : nullptr;
  }

 private:
  std::span<const uint8_t> bytes_;
};

// The result is always false, so a failing step can log and leave in one return statement.
bool reject(const SpriteDefinition& definition, const char* reason) {
  LogPrintf("SpriteDefinition::Parse: %s \"%s\"", reason, definition.path);
  return false;
}

// The offsets of the sections; version 5 names them in its table, earlier
// versions place them one after another as each is read.
struct sections_t {
  // The textures follow the header directly unless a table says otherwise.
  size_t textures = kSpriteHeaderBytes;
  size_t anchors = 0;
  size_t cells = 0;
  // Only the table sets this, so files before version 5 have no transforms.
  size_t transforms = 0;  // 0: none
  size_t animations = 0;
  bool table = false;
};

// Serves a single run: the section offsets and the known sound names build up from step to step
// and are not reset.
class parser_t {
 public:
  parser_t(std::span<const uint8_t> bytes, SpriteDefinition& definition, sprite_file_hooks_t& hooks)
      : in_(bytes), def_(definition), hooks_(hooks) {}

  bool run() {
    if (!in_.has(0, kSpriteHeaderBytes)) return reject(def_, "file too short for a sprite header");
    if (!magic()) return reject(def_, "unknown sprite magic");
    def_.texture_count = in_.i16(4);
    def_.cell_count = in_.i16(6);
    def_.frame_count = in_.i16(8);
    def_.animation_count = in_.i16(10);
    // The counts are signed 16-bit fields. A negative one must stop here, since the steps below
    // cast them to size_t, where -1 becomes a huge number.
    if (def_.texture_count < 0 || def_.cell_count < 0 || def_.frame_count < 0 || def_.animation_count < 0)
      return reject(def_, "negative count");
    // The definition holds textures and blend modes in arrays of this fixed size, which textures()
    // fills by index.
    if (def_.texture_count > kSpriteMaxTextures) return reject(def_, "more than 256 textures");
    if (def_.version == 5 && !section_table()) return false;
    if (!textures()) return false;
    // Version 2 has no anchor section; cells() then starts where the textures ended.
    if (def_.version >= 3 && !anchors()) return false;
    if (!cells()) return false;
    if (sections_.transforms && !transforms()) return false;
    return animations();
  }

 private:
  // "SPA" takes the digits 2 to 5. "SPX" marks a 3-D file and takes 0, read as version 2, or 3 to
  // 5; "SPX2" is refused.
  bool magic() {
    const uint8_t* m = in_.at(0);
    const char version = static_cast<char>(m[3]);
    if (std::memcmp(m, "SPA", 3) == 0) {
      if (version < '2' || version > '5') return false;
      def_.version = version - '0';
    } else if (std::memcmp(m, "SPX", 3) == 0) {
      if (version == '0')
        def_.version = 2;
      else if (version >= '3' && version <= '5')
        def_.version = version - '0';
      else
        return false;
      def_.is_3d = 1;
    } else {
      return false;
    }
    return true;
  }

  bool section_table() {
    constexpr size_t kWords = 6;
    if (!in_.has(kSpriteHeaderBytes, 4)) return reject(def_, "section table outside the file");
    const uint32_t size = in_.u32(kSpriteHeaderBytes);
    // The first word is the table's size in bytes and counts itself, so the size word and five
    // offsets need at least 24. A larger table is accepted and its further words are ignored.
    if (size < kWords * 4 || !in_.has(kSpriteHeaderBytes, size))
      return reject(def_, "section table outside the file");
    auto word = [&](size_t i) { return static_cast<size_t>(in_.u32(kSpriteHeaderBytes + 4 * i)); };
    // The offsets count from the start of the file. They are taken unchecked here; each step tests
    // its own range before it reads.
    sections_.textures = word(1);
    sections_.anchors = word(2);
    sections_.cells = word(3);
    sections_.transforms = word(4);
    sections_.animations = word(5);
    sections_.table = true;
    return true;
  }

  bool textures() {
    const size_t count = static_cast<size_t>(def_.texture_count);
    const size_t base = sections_.textures;
    if (!in_.has(base, count * kSpriteTextureRecordBytes))
      return reject(def_, "texture records outside the file");
    // All names are checked before the first texture is loaded, so a malformed record fails
    // without any loading done.
    for (size_t i = 0; i < count; ++i) {
      const size_t record = base + i * kSpriteTextureRecordBytes;
      if (!in_.text(record, kSpriteTextureNameBytes)) return reject(def_, "texture name not terminated");
    }
    for (size_t i = 0; i < count; ++i) {
      const size_t record = base + i * kSpriteTextureRecordBytes;
      def_.blend_modes[i] = in_.i32(record + kSpriteTextureNameBytes);
      // The texture layer logs its own failures.
      if (!hooks_.LoadTexture(in_.text(record, kSpriteTextureNameBytes), &def_.textures[i])) return false;
    }
    // Set for version 2 as well, where cells() takes this offset for its own start.
    if (!sections_.table) sections_.anchors = base + count * kSpriteTextureRecordBytes;
    return true;
  }

  bool anchors() {
    const size_t frames = static_cast<size_t>(def_.frame_count);
    size_t pos = sections_.anchors;
    def_.anchors.assign(frames, {});
    // Version 3 stores exactly two points for each frame, with an end marker in place of an unused
    // one. Later versions store a count followed by that many points.
    if (def_.version == 3) {
      if (!in_.has(pos, frames * 8)) return reject(def_, "anchor points outside the file");
      def_.anchor_points.resize(frames * 2);
      for (size_t i = 0; i < frames; ++i) {
        int32_t* points = &def_.anchor_points[2 * i];
        points[0] = in_.i32(pos + 8 * i);
        points[1] = in_.i32(pos + 8 * i + 4);
        // A marker in the first place gives 0 points whatever the second holds, a marker in the
        // second gives 1, and no marker gives 2.
        const int32_t n = points[0] == kSpriteAnchorEnd ? 0 : points[1] == kSpriteAnchorEnd ? 1 : 2;
        def_.anchors[i] = {n, points};
      }
      pos += frames * 8;
    } else {
      // Counted entries: sized first, so the points take one allocation.
      size_t total = 0;
      for (size_t i = 0; i < frames; ++i) {
        if (!in_.has(pos, 4)) return reject(def_, "anchor points outside the file");
        const int32_t n = in_.i32(pos);
        if (n < 0 || !in_.has(pos + 4, static_cast<size_t>(n) * 4))
          return reject(def_, "anchor point count outside the file");
        total += static_cast<size_t>(n);
        // Steps over the count and its points: 3 points take 4 + 12 = 16 bytes.
        pos += 4 + static_cast<size_t>(n) * 4;
      }
      // Must reach its final size before the second pass, because the anchor lists keep pointers
      // into it and a later growth would leave them dangling.
      def_.anchor_points.resize(total);
      pos = sections_.anchors;
      size_t next = 0;
      for (size_t i = 0; i < frames; ++i) {
        const int32_t n = in_.i32(pos);
        int32_t* points = def_.anchor_points.data() + next;
        for (int32_t k = 0; k < n; ++k) points[k] = in_.i32(pos + 4 + 4 * static_cast<size_t>(k));
        def_.anchors[i] = {n, points};
        next += static_cast<size_t>(n);
        pos += 4 + static_cast<size_t>(n) * 4;
      }
    }
    // After either layout, pos stands just behind the last frame's points.
    if (!sections_.table) sections_.cells = pos;
    return true;
  }

  bool cells() {
    if (!sections_.table && def_.version < 3) sections_.cells = sections_.anchors;
    const size_t count = static_cast<size_t>(def_.cell_count);
    const size_t base = sections_.cells;
    if (!in_.has(base, count * kSpriteCellRecordBytes)) return reject(def_, "cell records outside the file");
    def_.cells.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const size_t r = base + i * kSpriteCellRecordBytes;
      sprite_cell_t& cell = def_.cells[i];
      const uint16_t texture = in_.u16(r);
      // Drawing indexes the texture array with this number without a test, so it has to be in
      // range from here on.
      if (texture >= def_.texture_count) return reject(def_, "cell names a texture the file does not have");
      cell.texture = texture;
      cell.frame = in_.u16(r + 2);
      cell.left = in_.i16(r + 4);
      cell.top = in_.i16(r + 6);
      // The file stores width and height, the cell keeps edges: left 16 and width 32 give right
      // 48.
      cell.right = cell.left + in_.i16(r + 8);
      cell.bottom = cell.top + in_.i16(r + 10);
      cell.offset_x = in_.i16(r + 12);
      cell.offset_y = in_.i16(r + 14);
    }
    if (!sections_.table) sections_.animations = base + count * kSpriteCellRecordBytes;
    return true;
  }

  bool transforms() {
    const size_t base = sections_.transforms;
    if (!in_.has(base, 4)) return reject(def_, "cell transforms outside the file");
    const int32_t count = in_.i32(base);
    if (count < 0 || !in_.has(base + 4, static_cast<size_t>(count) * kSpriteTransformRecordBytes))
      return reject(def_, "cell transforms outside the file");
    // The first cell of each frame number, for the records to count from.
    std::vector<int32_t> first(0x10000, -1);
    // Runs from the last cell to the first, so the lowest index of each frame number is the one
    // that stays. The table has an entry for every 16-bit value, so a frame number needs no range
    // test.
    for (size_t i = def_.cells.size(); i-- > 0;) first[def_.cells[i].frame] = static_cast<int32_t>(i);
    for (int32_t i = 0; i < count; ++i) {
      const size_t r = base + 4 + static_cast<size_t>(i) * kSpriteTransformRecordBytes;
      const uint16_t frame = in_.u16(r);
      if (first[frame] < 0) continue;
      // The record's second field counts cells onward from the frame's first one. If cells 4 to 6
      // belong to frame 7, the record (7, 2) means cell 6.
      const size_t index = static_cast<size_t>(first[frame]) + in_.u16(r + 2);
      // A record that runs past the cells or lands in another frame is skipped and does not fail
      // the file; (7, 3) in the example above would reach cell 7 and be dropped. Cells without a
      // record keep zero rotation and a scale of 1.
      if (index >= def_.cells.size() || def_.cells[index].frame != frame) continue;
      sprite_cell_t& cell = def_.cells[index];
      for (int k = 0; k < 3; ++k) {
        cell.rotation[k] = in_.f32(r + 4 + 4 * static_cast<size_t>(k));
        cell.scale[k] = in_.f32(r + 16 + 4 * static_cast<size_t>(k));
      }
    }
    return true;
  }

  // The slot of a cue's sound, loading each name once; -1 for no item.
  int32_t sound(std::string_view name) {
    // Names are compared by their folded key, so two spellings that differ only in letter case
    // share one slot. The hook still gets the name as written.
    const std::string key = SpriteNameKey(name);
    for (const auto& [known, index] : sound_names_)
      if (known == key) return index;
    int32_t index = -1;
    // With all slots taken, new names get -1 while names already known still resolve.
    if (def_.sound_count < kSpriteMaxSounds) {
      DSSound* sound = nullptr;
      if (hooks_.LoadSound(std::string(name).c_str(), &sound)) {
        // A slot is used up only when the load succeeds, so the sounds stay without gaps.
        index = def_.sound_count++;
        def_.sounds[static_cast<size_t>(index)] = sound;
      }
    }
    // Failures are remembered too, so a missing sound is tried once per file and not again at each
    // cue.
    sound_names_.emplace_back(key, index);
    return index;
  }

  // Builds one block per animation in the shared buffer: a length word, the zero-padded name, the
  // compiled code and the end code.
  bool animations() {
    constexpr size_t kMaxWords = kSpriteCodeBytes / 2;
    const size_t count = static_cast<size_t>(def_.animation_count);
    const size_t base = sections_.animations;
    if (!in_.has(base, count * kSpriteAnimationRecordBytes))
      return reject(def_, "animation records outside the file");
    std::vector<uint16_t>& code = def_.code;
    code.clear();
    code.reserve(kMaxWords);
    // Block starts are kept as word indices, since the buffer can still move until it is complete.
    std::vector<size_t> blocks(count);
    def_.animations.assign(count, {});
    const sprite_sound_resolver_t resolver = [this](std::string_view name) { return sound(name); };
    for (size_t i = 0; i < count; ++i) {
      const size_t r = base + i * kSpriteAnimationRecordBytes;
      const char* name = in_.text(r, kSpriteAnimationNameBytes);
      if (!name) return reject(def_, "animation name not terminated");
      // Script offsets are 16-bit and count from the start of the file, in version 5 too.
      const size_t script = in_.u16(r + kSpriteAnimationNameBytes);
      const size_t length = in_.u16(r + kSpriteAnimationNameBytes + 2);
      if (!in_.has(script, length)) return reject(def_, "animation script outside the file");

      const size_t name_length = std::strlen(name);
      // Room for the name and its zero, rounded up to whole words: lengths 4 and 5 both take 3
      // words. CodeStart computes the same size to find the code, so the two must change together.
      const size_t name_words = (name_length + 2) / 2;
      if (code.size() + 1 + name_words > kMaxWords) return reject(def_, "animation code over 65,536 bytes");
      blocks[i] = code.size();
      // Holds the place of the length word, which is known only after the script is compiled.
      code.push_back(0);
      const size_t name_at = code.size();
      code.resize(name_at + name_words, 0);
      std::memcpy(code.data() + name_at, name, name_length);
      // When two names have the same key the later animation is the one found by name; the earlier
      // keeps its index.
      def_.names[SpriteNameKey(std::string_view(name, name_length))] = static_cast<int32_t>(i);

      sprite_script_totals_t totals;
      const std::string_view text(reinterpret_cast<const char*>(in_.at(script)), length);
      // The limit is one word below the buffer's, leaving room for the end code pushed after the
      // script.
      const auto status = CompileSpriteScript(text, def_.is_3d != 0, code, kMaxWords - 1, totals, resolver);
      if (status == sprite_script_status_t::too_long) return reject(def_, "animation code over 65,536 bytes");
      if (status == sprite_script_status_t::frame_out_of_range)
        return reject(def_, "animation frame number of 0xFF00 or above");
      code.push_back(kSpriteCodeEnd);
      const size_t bytes = (code.size() - blocks[i]) * 2;
      // The length covers the whole block, its own word included, and has to fit in 16 bits. A
      // block filling all 65,536 bytes is therefore refused, and 65,534 is the most that passes.
      if (bytes > 0xFFFF) return reject(def_, "animation code over 65,536 bytes");
      code[blocks[i]] = static_cast<uint16_t>(bytes);
      def_.animations[i].duration_ms = totals.duration_ms;
      def_.animations[i].frame_count = totals.frame_count;
    }
    // Pointers into the buffer are taken once it no longer moves.
    code.shrink_to_fit();
    // From here on the code must not be resized, or the block and name pointers of all animations
    // would dangle.
    for (size_t i = 0; i < count; ++i) {
      def_.animations[i].block = code.data() + blocks[i];
      def_.animations[i].name = reinterpret_cast<const char*>(code.data() + blocks[i] + 1);
    }
    return true;
  }

  bytes_t in_;
  SpriteDefinition& def_;
  sprite_file_hooks_t& hooks_;
  sections_t sections_;
  // Folded key and slot of each name asked for so far, with -1 for those that got none.
  std::vector<std::pair<std::string, int32_t>> sound_names_;
};

}  // namespace

// The definition's own pointers lead into its own buffers, not into the file's bytes.
bool ParseSpriteFile(std::span<const uint8_t> bytes, SpriteDefinition& definition,
                     sprite_file_hooks_t& hooks) {
  return parser_t(bytes, definition, hooks).run();
}
