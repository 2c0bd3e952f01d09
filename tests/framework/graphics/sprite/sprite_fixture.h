// Sprite definitions parsed from files the tests write, with hooks that
// stand in for the texture and sound layers, and a log capture.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "framework/graphics/sprite/sprite_file.h"
#include "framework/graphics/sprite/sprite_writer.h"
#include "platform/base/debug_output.h"

namespace sprite_test {

// Records what the reader asks for; textures succeed without a texture and
// sounds succeed unless their name is refused.
class recording_hooks_t : public sprite_file_hooks_t {
 public:
  bool LoadTexture(const char* name, D3DTexture** out) override {
    textures.emplace_back(name);
    *out = nullptr;
    return !fail_textures;
  }
  bool LoadSound(const char* name, DSSound** out) override {
    sounds.emplace_back(name);
    *out = nullptr;
    return refused_sounds.count(name) == 0;
  }
  std::vector<std::string> textures;
  std::vector<std::string> sounds;
  std::set<std::string> refused_sounds;
  bool fail_textures = false;
};

// Owns one reference of a definition.
struct definition_ref_t {
  SpriteDefinition* def = nullptr;
  definition_ref_t() = default;
  explicit definition_ref_t(SpriteDefinition* d) : def(d) {}
  ~definition_ref_t() {
    if (def) def->Release();
  }
  definition_ref_t(const definition_ref_t&) = delete;
  definition_ref_t& operator=(const definition_ref_t&) = delete;
  SpriteDefinition* operator->() const { return def; }
  explicit operator bool() const { return def != nullptr; }
};

// A definition parsed from bytes, or null when the reader rejects them.
inline SpriteDefinition* ParseDefinition(const std::vector<uint8_t>& bytes, sprite_file_hooks_t& hooks) {
  auto* def = new SpriteDefinition;
  std::snprintf(def->path, sizeof def->path, "%s", "test.spr");
  if (!ParseSpriteFile(std::span<const uint8_t>(bytes.data(), bytes.size()), *def, hooks)) {
    def->Release();
    return nullptr;
  }
  return def;
}
inline SpriteDefinition* ParseDefinition(const sprite_file_desc_t& desc) {
  recording_hooks_t hooks;
  return ParseDefinition(WriteSpriteFile(desc), hooks);
}

class log_capture_t {
 public:
  log_capture_t() {
    platform::set_debug_output_hook([this](std::string_view text) { text_ += text; });
  }
  ~log_capture_t() { platform::set_debug_output_hook(nullptr); }
  log_capture_t(const log_capture_t&) = delete;
  log_capture_t& operator=(const log_capture_t&) = delete;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace sprite_test
