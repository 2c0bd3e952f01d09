// Blend records: the three blend states of ordinary drawing, and the full
// colour/alpha blend block with the two texture stages some effects use.
// Captures share the numbered presets instead of allocating whenever the
// device holds a preset's values.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d9/d3d9.h"

namespace plovik::graphic {

struct raw_blend_t {
  DWORD src;       // D3DRS_SRCBLEND
  DWORD dest;      // D3DRS_DESTBLEND
  DWORD op;        // D3DRS_BLENDOP
  int32_t preset;  // index in blend_presets, -1 for an unusual capture
};

struct raw_blend_ex_t {
  // The state block, in the order it is read and written.
  DWORD separate_alpha;     // D3DRS_SEPARATEALPHABLENDENABLE
  DWORD op;                 // D3DRS_BLENDOP
  DWORD src;                // D3DRS_SRCBLEND
  DWORD dest;               // D3DRS_DESTBLEND
  DWORD alpha_op;           // D3DRS_BLENDOPALPHA
  DWORD alpha_src;          // D3DRS_SRCBLENDALPHA
  DWORD alpha_dest;         // D3DRS_DESTBLENDALPHA
  D3DCOLOR texture_factor;  // D3DRS_TEXTUREFACTOR
  DWORD stage1_result;      // stage 1 D3DTSS_RESULTARG
  DWORD stage1_color_op;
  DWORD stage1_color_arg1;
  DWORD stage1_color_arg2;
  DWORD stage1_alpha_op;
  DWORD stage1_alpha_arg1;
  DWORD stage2_color_op;
  DWORD stage2_alpha_op;
  int32_t preset;  // index in blend_ex_presets, -1 for an unusual capture

  // The state blocks compared; the preset number is not part of it.
  bool same_states(const raw_blend_ex_t& other) const;
  // Reads the device's block into this record (capture_blend_ex); false, and
  // the record unchanged, when a read fails.
  bool capture();
  // Writes the block to the device (apply_blend_ex): puts a capture back, or
  // applies a preset.
  void restore() const;
};

// A saved blend block, also a preset to apply.
using saved_blend_t = raw_blend_ex_t;

constexpr int kBlendPresetCount = 7;
constexpr int kBlendExPresetCount = 6;

// The preset tables, built before the program starts and never changed.
extern const std::shared_ptr<const raw_blend_t> blend_presets[kBlendPresetCount];
extern const std::shared_ptr<const raw_blend_ex_t> blend_ex_presets[kBlendExPresetCount];

// Static records ({SRCALPHA, INVSRCALPHA, ADD}, and extended preset 1: the
// engine's default, ordinary alpha blending), both with preset number 1,
// shared without ownership.
const std::shared_ptr<const raw_blend_t>& default_blend();
const std::shared_ptr<const raw_blend_ex_t>& default_blend_ex();

// Read the device's states (the Direct3D application's device; nothing
// happens without one) into `holder`: a preset (searched from 1 up) when
// one holds the same values, else a new record numbered -1. A state whose Get
// fails leaves the holder as it was and gives false; otherwise true.
bool capture_blend(std::shared_ptr<const raw_blend_t>& holder);
bool capture_blend_ex(std::shared_ptr<const raw_blend_ex_t>& holder);
// The same into a record held by value (nothing allocated; its preset number
// is the matching preset's or -1).
bool capture_blend_ex(raw_blend_ex_t& record);

void apply_blend(const raw_blend_t& record);
void apply_blend_preset(int index);
void apply_blend_ex(const raw_blend_ex_t& record);

// Sets blend preset `index` and puts the captured blend back at its end.
class blend_preset_keeper_t {
 public:
  explicit blend_preset_keeper_t(int index);
  ~blend_preset_keeper_t();
  blend_preset_keeper_t(const blend_preset_keeper_t&) = delete;
  blend_preset_keeper_t& operator=(const blend_preset_keeper_t&) = delete;

 private:
  std::shared_ptr<const raw_blend_t> saved_;
  bool captured_;
};

// Captures the full blend block, applies a preset, and puts the captured
// block back at its end; nothing is applied or put back when the capture
// fails. A null record only captures.
class blend_keeper_t {
 public:
  explicit blend_keeper_t(const saved_blend_t& preset) : blend_keeper_t(&preset) {}
  explicit blend_keeper_t(const raw_blend_ex_t* record);
  ~blend_keeper_t();
  blend_keeper_t(const blend_keeper_t&) = delete;
  blend_keeper_t& operator=(const blend_keeper_t&) = delete;

  const raw_blend_ex_t& saved() const { return saved_; }

 private:
  raw_blend_ex_t saved_;  // by value: a keeper lives on every draw
  bool captured_;
};

}  // namespace plovik::graphic
