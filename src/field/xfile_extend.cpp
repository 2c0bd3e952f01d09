/*
 * Turns a model's keyword text into a list of material entries and finds the entry that applies to
 * a given material. LoadXFileExtend works out the path and has the base loader run Parse, which
 * opens an entry at a texture or material keyword and passes the words after its name to
 * Directive. Directive pulls its arguments from the same tokenizer, so both share one reading
 * position, and an optional argument that meets the next directive leaves it for Parse. A grammar
 * error ends the parse but keeps the entries read so far, and the lookups work on whatever was
 * kept.
 */
#include "field/xfile_extend.h"

#include <cstring>

#include "field/extend_messages.h"
#include "platform/base/mbcs.h"
#include "plib/archive.h"

using namespace extend_messages;

// Remembers the position after the last separator seen: "a/b/c.x" gives 4, and a path without
// separators gives 0. The path must not be null.
size_t FileNameOffset(const char* path) {
  size_t offset = 0;
  for (size_t i = 0; path[i]; ++i) {
    // Both bytes of a double-byte character are stepped over together. A lead byte directly before
    // the terminator is not taken as a pair, since skipping it would carry the loop past the end
    // of the string.
    if (IsCp932LeadByte(static_cast<unsigned char>(path[i])) && path[i + 1]) {
      ++i;
      continue;
    }
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') offset = i + 1;
  }
  return offset;
}

namespace {

// The two enumerations are ordered differently (kKwAdd is 6, kBlendAdd is 13), so the mapping is
// spelled out. -1 marks a word that is no blend mode.
int blend_of(int keyword) {
  switch (keyword) {
    case kKwNone:
      return kBlendNone;
    case kKwCopy:
      return kBlendCopy;
    case kKwCopya:
      return kBlendCopyA;
    case kKwCopym:
      return kBlendCopyM;
    case kKwMask:
      return kBlendMask;
    case kKwStep:
      return kBlendStep;
    case kKwMulti:
      return kBlendMulti;
    case kKwAnti:
      return kBlendAnti;
    case kKwAlpha0:
      return kBlendAlpha0;
    case kKwAlpha:
      return kBlendAlpha;
    case kKwAlpha2:
      return kBlendAlpha2;
    case kKwAlpha3:
      return kBlendAlpha3;
    case kKwAdd0:
      return kBlendAdd0;
    case kKwAdd:
      return kBlendAdd;
    case kKwSub:
      return kBlendSub;
    default:
      return -1;
  }
}

// Caster and receiver are on by default, so a zero argument has to clear the bit just as a nonzero
// one sets it.
void set_flag(uint32_t& flags, uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

}  // namespace

bool CXFileExtend::Parse(const char* first) {
  const char* token = first;
  while (token) {
    const int keyword = LookupExtendKeyword(token);
    if (keyword != kKwTexture && keyword != kKwMaterial) {
      Error(kMsgBadExtend, token);
      return false;
    }
    // The reference stays valid because nothing more is appended to entries until the inner loop
    // has finished this block.
    SXFileMaterialEntry& entry = entries.emplace_back();
    entry.selection = keyword == kKwTexture ? kSelectTexture : kSelectMaterial;
    const char* name = NextToken();
    if (!name) {
      Error(kMsgNoName);
      return false;
    }
    entry.name = name;
    for (;;) {
      token = NextToken();
      if (!token) return true;
      const int directive = LookupExtendKeyword(token);
      // The keyword stays in token, and the outer loop opens the next entry with it.
      if (directive == kKwTexture || directive == kKwMaterial) break;
      if (!Directive(directive, entry)) return false;
    }
  }
  return true;
}

// Reads the arguments of one keyword and writes them into the entry. What was stored before a bad
// argument turned up stays stored; only the error line and the return value tell of the failure.
bool CXFileExtend::Directive(int keyword, SXFileMaterialEntry& e) {
  // Reports `message` with the offending token; always false.
  auto fail = [this](const char* message) {
    Error(message, Current());
    return false;
  };
  int number = 0;
  switch (keyword) {
    case kKwBlend: {
      const int blend = blend_of(LookupExtendKeyword(NextToken()));
      if (blend < 0) return fail(kMsgBlend);
      e.blend = blend;
      return true;
    }
    case kKwLayer:
      if (!TakeInt(&number) || number < 0 || number > 15) return fail(kMsgLayer);
      e.layer = number;
      return true;
    case kKwZenable: {
      const int word = LookupExtendKeyword(NextToken());
      if (word == kKwTrue)
        e.depth_test = 1;
      else if (word == kKwFalse)
        e.depth_test = 0;
      else if (word == kKwUsew)
        e.depth_test = 2;
      else
        return fail(kMsgZEnable);
      return true;
    }
    case kKwZwrite: {
      const int word = LookupExtendKeyword(NextToken());
      if (word == kKwTrue)
        e.depth_write = 1;
      else if (word == kKwFalse)
        e.depth_write = 0;
      else if (word == kKwOnly)
        e.depth_write = 2;
      else
        return fail(kMsgZWrite);
      return true;
    }
    case kKwCull: {
      const int word = LookupExtendKeyword(NextToken());
      if (word == kKwNone)
        e.cull_mode = 1;
      else if (word == kKwCw)
        e.cull_mode = 2;
      else if (word == kKwCcw)
        e.cull_mode = 3;
      else if (word == kKwCwCcw)
        e.cull_mode = 12;
      else if (word == kKwCcwCw)
        e.cull_mode = 13;
      else
        return fail(kMsgCull);
      return true;
    }
    case kKwPoket:
      // Pocket, clip and see-through each withdraw the plain flag an entry starts with but leave
      // one another alone, so a block can combine them.
      e.flags = (e.flags & ~kMaterialPlain) | kMaterialPocket;
      return true;
    case kKwClip:
      e.flags = (e.flags & ~kMaterialPlain) | kMaterialClip;
      return true;
    case kKwTrans: {
      e.flags = (e.flags & ~kMaterialPlain) | kMaterialSeeThrough;
      optional_t got = OptionalFloat(&e.see_through.value);
      if (got == optional_t::taken) {
        // Arguments go by position: each is looked for only when the one before it was taken. The
        // alpha is scaled so that 255 becomes 1.0, and 102 gives 0.4; it is not clamped.
        got = OptionalInt(&number);
        if (got == optional_t::taken) {
          e.see_through.alpha = static_cast<float>(number) / 255.0f;
          got = OptionalInt(&e.see_through.mode);
        }
      }
      return got == optional_t::bad ? fail(kMsgTrans) : true;
    }
    case kKwWater: {
      e.flags |= kMaterialWater | kMaterialWaterWaves;
      // The defaults are written again so that a repeated keyword starts afresh. Waves are
      // switched on first and go off only for an explicit second value of 0: "0.1 0" gives no
      // waves, while "0.1" alone keeps them.
      e.water1 = 0.06f;
      e.water2 = 0.02f;
      optional_t got = OptionalFloat(&e.water1);
      if (got == optional_t::taken) {
        got = OptionalFloat(&e.water2);
        if (got == optional_t::taken && e.water2 == 0.0f) e.flags &= ~kMaterialWaterWaves;
      }
      return got == optional_t::bad ? fail(kMsgWater) : true;
    }
    case kKwReflect:
      e.flags |= kMaterialReflect;
      return true;
    case kKwReflectCaster:
      if (!TakeInt(&number)) return fail(kMsgReflectCaster);
      // Zero gets a bit of its own, so the flags can tell "given as 0" from "not given".
      e.flags |= number != 0 ? kMaterialReflectCaster : kMaterialReflectCasterZero;
      return true;
    case kKwBump:
    case kKwBumpmap: {
      const char* name = TakeName();
      if (!name) return fail(kMsgBump);
      e.flags |= kMaterialBump;
      // The name is copied into the entry before OptionalInt moves the tokenizer on.
      e.bump_map = name;
      return OptionalInt(&e.bump_value) == optional_t::bad ? fail(kMsgBump) : true;
    }
    case kKwCubemap: {
      const char* name = TakeName();
      if (!name) return fail(kMsgCubeMap);
      e.flags |= kMaterialCubeMap;
      e.cube_map = name;
      return true;
    }
    case kKwNormalmap: {
      const char* name = TakeName();
      if (!name) return fail(kMsgNormalMap);
      e.flags |= kMaterialNormalMap;
      e.normal_map = name;
      return OptionalFloat(&e.normal_value) == optional_t::bad ? fail(kMsgNormalMap) : true;
    }
    case kKwMultiLayer: {
      const char* name = TakeName();
      if (!name) return fail(kMsgMulti);
      e.flags |= kMaterialSecondLayer;
      e.second_layer = name;
      optional_t got = OptionalFloat(&e.second_scale_u);
      if (got == optional_t::taken) got = OptionalFloat(&e.second_scale_v);
      return got == optional_t::bad ? fail(kMsgMulti) : true;
    }
    case kKwScroll: {
      if (!TakeInt(&number) || number < 0 || number > 2) return fail(kMsgScroll);
      e.scroll_mode = number;
      optional_t got = optional_t::taken;
      // Stops at the first value that is absent or bad. With mode 1 and the single value 0.5,
      // scroll[0] is filled and the second pass ends the loop.
      for (int i = 0; i < 3 && got == optional_t::taken; ++i) got = OptionalFloat(&e.scroll[i]);
      return got == optional_t::bad ? fail(kMsgScroll) : true;
    }
    case kKwAnime: {
      float value = 0.0f;
      // Count and value are both checked before the entry is touched, so a refused count never
      // sizes the vector.
      if (!TakeInt(&number) || number < 0 || number > kMaxAnimationFrames) return fail(kMsgAnime);
      if (!TakeFloat(&value)) return fail(kMsgAnime);
      // Creates that many empty texture slots and drops the references a previous occurrence held.
      // No texture is loaded here.
      e.animation_frames.assign(static_cast<size_t>(number), texture_ref_t());
      e.animation_value = value;
      return true;
    }
    case kKwCaster:
      if (!TakeInt(&number)) return fail(kMsgCaster);
      set_flag(e.flags, kMaterialCaster, number != 0);
      return true;
    case kKwReceiver:
      if (!TakeInt(&number)) return fail(kMsgReceiver);
      set_flag(e.flags, kMaterialReceiver, number != 0);
      return true;
    case kKwZbias: {
      float bias = 0.0f;
      // The bias is clamped to 0 to 16: -3 is stored as 0 and 20 as 16.
      if (!TakeFloat(&bias)) return fail(kMsgZBias);
      // Not-a-number counts as 0.
      e.depth_bias = !(bias > 0.0f) ? 0.0f : bias > 16.0f ? 16.0f : bias;
      return true;
    }
    case kKwTrace:
      // Three numbers are required, one per trace bit. If the third is missing, the first two bits
      // have already been changed.
      for (uint32_t bit : {kMaterialTrace1, kMaterialTrace2, kMaterialTrace3}) {
        if (!TakeInt(&number)) return fail(kMsgTrace);
        set_flag(e.flags, bit, number != 0);
      }
      return true;
    case kKwEffectOnly:
      e.flags |= kMaterialEffectOnly;
      return true;
    case kKwNormalLight:
      e.flags |= kMaterialNormalLight;
      return true;
    case kKwFogDisable:
      e.flags |= kMaterialFogDisable;
      return true;
    case kKwLightDisable:
      e.flags |= kMaterialLightDisable;
      return true;
    default:
      // The keyword table also serves the environment grammar, so words such as kKwSky arrive here
      // along with unknown ones.
      return fail(kMsgBadExtend);
  }
}

// Of duplicate names the earliest in the file wins. The result points into entries and is invalid
// once that vector grows or the object is destroyed.
const SXFileMaterialEntry* CXFileExtend::Find(int selection, const char* name) const {
  if (!name) return nullptr;
  for (const SXFileMaterialEntry& entry : entries)
    if (entry.selection == selection && EqualIgnoringCase(entry.name.c_str(), name)) return &entry;
  return nullptr;
}

const SXFileMaterialEntry* CXFileExtend::FindForMaterial(const char* material_name,
                                                         const char* texture_path) const {
  // A material name match wins even when a matching texture entry stands earlier in the file. Null
  // and empty names are skipped.
  if (material_name && *material_name)
    if (const SXFileMaterialEntry* entry = Find(kSelectMaterial, material_name)) return entry;
  if (!texture_path || !*texture_path) return nullptr;
  const char* file = texture_path + FileNameOffset(texture_path);
  return Find(kSelectTexture, file);
}

std::unique_ptr<CXFileExtend> LoadXFileExtend(const char* model_path) {
  if (!model_path) return nullptr;
  std::string path = model_path;
  // The extension is what follows the last point of the file name.
  const size_t dot = path.find_last_of('.');
  // A point in a folder name must not be cut: for "a.b/model" the point is at 1 and the file name
  // at 4, giving "a.b/model.txt". A plain byte search will do because 0x2E is never a trail byte
  // in code page 932.
  if (dot != std::string::npos && dot >= FileNameOffset(model_path)) path.resize(dot);
  path += ".txt";
  if (!FileExists(path.c_str())) return nullptr;
  auto extend = std::make_unique<CXFileExtend>();
  // The result is ignored on purpose of the contract: the caller gets the entries read before an
  // error, and null means only that no file or path was there.
  extend->LoadFile(path.c_str());
  return extend;
}
