/*
 * Reads blend states from the Direct3D 9 device into records, matches them against preset tables
 * and writes records back. For the extended block, two state lists and one parallel list of record
 * fields drive both capture and apply, so the two walk in step. The keeper classes join the
 * halves: the constructor captures and then applies, and the destructor writes the capture back
 * only if it succeeded. Without a device, captures give false and applies do nothing.
 */
#include "core/graphic/blend.h"

#include <iterator>

#include "core/graphic/graphic_device.h"
#include "plib/no_deleter.h"

namespace plovik::graphic {

namespace {

// capture_blend reads these by position and compares values[0], [1] and [2] with src, dest and op,
// so a new order here needs a change there too.
constexpr D3DRENDERSTATETYPE kBlendStates[] = {D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP};

constexpr D3DRENDERSTATETYPE kBlendExRenderStates[] = {
    D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_BLENDOP,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_BLENDOPALPHA,
    D3DRS_SRCBLENDALPHA,
    D3DRS_DESTBLENDALPHA,
    D3DRS_TEXTUREFACTOR,
};
struct stage_state_t {
  DWORD stage;
  D3DTEXTURESTAGESTATETYPE type;
};
// Only stages 1 and 2 are covered; a stage 0 change made while a keeper lives is not undone by it.
constexpr stage_state_t kBlendExStageStates[] = {
    {1, D3DTSS_RESULTARG}, {1, D3DTSS_COLOROP},   {1, D3DTSS_COLORARG1}, {1, D3DTSS_COLORARG2},
    {1, D3DTSS_ALPHAOP},   {1, D3DTSS_ALPHAARG1}, {2, D3DTSS_COLOROP},   {2, D3DTSS_ALPHAOP},
};
constexpr size_t kBlendExStates = std::size(kBlendExRenderStates) + std::size(kBlendExStageStates);

// The state block's fields, in the order of the states above.
constexpr DWORD raw_blend_ex_t::*kBlockFields[] = {
    &raw_blend_ex_t::separate_alpha,
    &raw_blend_ex_t::op,
    &raw_blend_ex_t::src,
    &raw_blend_ex_t::dest,
    &raw_blend_ex_t::alpha_op,
    &raw_blend_ex_t::alpha_src,
    &raw_blend_ex_t::alpha_dest,
    &raw_blend_ex_t::texture_factor,
    &raw_blend_ex_t::stage1_result,
    &raw_blend_ex_t::stage1_color_op,
    &raw_blend_ex_t::stage1_color_arg1,
    &raw_blend_ex_t::stage1_color_arg2,
    &raw_blend_ex_t::stage1_alpha_op,
    &raw_blend_ex_t::stage1_alpha_arg1,
    &raw_blend_ex_t::stage2_color_op,
    &raw_blend_ex_t::stage2_alpha_op,
};
// Catches a missing or extra field, 8 + 8 = 16 entries, but not two fields in swapped order, since
// all of them are plain DWORDs.
static_assert(std::size(kBlockFields) == kBlendExStates);

raw_blend_t make_blend(DWORD src, DWORD dest, DWORD op, int32_t preset) { return {src, dest, op, preset}; }

// Copies the record, so a local or a temporary may be passed.
template <class T>
std::shared_ptr<const T> shared(const T& record) {
  return std::make_shared<const T>(record);
}

// Stage 1's colour op is disabled, which ends texturing after stage 0. Its arguments have no
// effect on drawing then, but same_states still compares them, so a device that differs only there
// matches no preset.
constexpr raw_blend_ex_t plain_ex(DWORD separate, DWORD op, DWORD src, DWORD dest, DWORD alpha_op,
                                  DWORD alpha_src, DWORD alpha_dest, int32_t preset) {
  return {separate,
          op,
          src,
          dest,
          alpha_op,
          alpha_src,
          alpha_dest,
          0xFFFFFFFFu,
          D3DTA_CURRENT,
          D3DTOP_DISABLE,
          D3DTA_TEXTURE,
          D3DTA_CURRENT,
          D3DTOP_DISABLE,
          D3DTA_TEXTURE,
          D3DTOP_DISABLE,
          D3DTOP_DISABLE,
          preset};
}

// A multiply blend takes no account of source alpha in the colour, so stage 1 works it in: colour
// × alpha + texture factor × (1 − alpha), with a white factor. Alpha 0 gives white, which leaves
// the destination as it is; a colour of 0.2 at alpha 0.5 gives 0.6.
raw_blend_ex_t multiply_fade_ex() {
  raw_blend_ex_t r = plain_ex(TRUE, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD,
                              D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, 5);
  r.stage1_result = D3DTA_CURRENT;
  r.stage1_color_op = D3DTOP_BLENDCURRENTALPHA;
  r.stage1_color_arg1 = D3DTA_CURRENT;
  r.stage1_color_arg2 = D3DTA_TFACTOR;
  // Alpha has to leave the stage unchanged, because the separate alpha blend still uses its
  // inverse.
  r.stage1_alpha_op = D3DTOP_SELECTARG1;
  r.stage1_alpha_arg1 = D3DTA_CURRENT;
  return r;
}

}  // namespace

bool raw_blend_ex_t::same_states(const raw_blend_ex_t& other) const {
  for (auto field : kBlockFields)
    if (this->*field != other.*field) return false;
  return true;
}

bool raw_blend_ex_t::capture() { return capture_blend_ex(*this); }

void raw_blend_ex_t::restore() const { apply_blend_ex(*this); }

// Entries 0 and 1 hold the same states. Searches start at 1, so ordinary alpha blending is
// reported as 1, not 0.
const std::shared_ptr<const raw_blend_t> blend_presets[kBlendPresetCount] = {
    shared(make_blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0)),
    shared(make_blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 1)),
    shared(make_blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 2)),
    shared(make_blend(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, 3)),
    shared(make_blend(D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, 4)),
    shared(make_blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, 5)),
    shared(make_blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 6)),
};

// Each preset number must equal its index, because a capture uses it to pick the shared entry. In
// entry 3 the colour is subtracted, yet a destination alpha of 1 stays 1: 1 × 1 − 0.
const std::shared_ptr<const raw_blend_ex_t> blend_ex_presets[kBlendExPresetCount] = {
    shared(plain_ex(FALSE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD,
                    D3DBLEND_ONE, D3DBLEND_ZERO, 0)),
    shared(plain_ex(FALSE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD,
                    D3DBLEND_ONE, D3DBLEND_ZERO, 1)),
    shared(plain_ex(FALSE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, D3DBLEND_ONE,
                    D3DBLEND_ZERO, 2)),
    shared(plain_ex(TRUE, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT,
                    D3DBLEND_ZERO, D3DBLEND_DESTALPHA, 3)),
    shared(plain_ex(FALSE, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, D3DBLEND_ONE,
                    D3DBLEND_ZERO, 4)),
    shared(multiply_fade_ex()),
};

// Makes its own record instead of using blend_presets[1], so it also works before that table is
// built. The record is static, so its holder must not delete it.
const std::shared_ptr<const raw_blend_t>& default_blend() {
  static const raw_blend_t record = make_blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 1);
  static const std::shared_ptr<const raw_blend_t> holder(&record, smart_ptr::no_deleter_t{});
  return holder;
}

// Copies the table entry at the first call, so that call must come after blend_ex_presets has been
// built.
const std::shared_ptr<const raw_blend_ex_t>& default_blend_ex() {
  static const raw_blend_ex_t record = *blend_ex_presets[1];
  static const std::shared_ptr<const raw_blend_ex_t> holder(&record, smart_ptr::no_deleter_t{});
  return holder;
}

bool capture_blend(std::shared_ptr<const raw_blend_t>& holder) {
  IDirect3DDevice9* d = device();
  if (!d) return false;
  DWORD values[std::size(kBlendStates)];
  for (size_t i = 0; i < std::size(kBlendStates); ++i)
    if (FAILED(d->GetRenderState(kBlendStates[i], &values[i]))) return false;
  // {SRCALPHA, ONE, ADD} ends here with preset 2, while {ONE, ZERO, ADD} matches nothing and costs
  // a new allocation below.
  for (int i = 1; i < kBlendPresetCount; ++i) {
    const raw_blend_t& p = *blend_presets[i];
    if (p.src == values[0] && p.dest == values[1] && p.op == values[2]) {
      holder = blend_presets[i];
      return true;
    }
  }
  holder = shared(make_blend(values[0], values[1], values[2], -1));
  return true;
}

bool capture_blend_ex(raw_blend_ex_t& out) {
  IDirect3DDevice9* d = device();
  if (!d) return false;
  raw_blend_ex_t record{};
  // One cursor serves both loops: the second goes on where the first stopped, at stage1_result.
  const auto* field = std::begin(kBlockFields);
  for (D3DRENDERSTATETYPE state : kBlendExRenderStates)
    if (FAILED(d->GetRenderState(state, &(record.*(*field++))))) return false;
  for (const stage_state_t& s : kBlendExStageStates)
    if (FAILED(d->GetTextureStageState(s.stage, s.type, &(record.*(*field++))))) return false;
  record.preset = -1;
  for (int i = 1; i < kBlendExPresetCount; ++i) {
    if (blend_ex_presets[i]->same_states(record)) {
      // The states are equal already, so this copy changes only the preset number.
      record = *blend_ex_presets[i];
      break;
    }
  }
  out = record;
  return true;
}

bool capture_blend_ex(std::shared_ptr<const raw_blend_ex_t>& holder) {
  raw_blend_ex_t record{};
  if (!capture_blend_ex(record)) return false;
  // A match is 1 to 5, as the search skips 0; -1 takes the other branch.
  if (record.preset > 0 && record.preset < kBlendExPresetCount) {
    holder = blend_ex_presets[record.preset];
  } else {
    holder = shared(record);
  }
  return true;
}

void apply_blend(const raw_blend_t& record) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  d->SetRenderState(D3DRS_SRCBLEND, record.src);
  d->SetRenderState(D3DRS_DESTBLEND, record.dest);
  d->SetRenderState(D3DRS_BLENDOP, record.op);
}

// An index outside the table leaves the current blend in place; 0 is valid and sets the same
// states as 1.
void apply_blend_preset(int index) {
  if (index < 0 || index >= kBlendPresetCount) return;
  apply_blend(*blend_presets[index]);
}

// Results of the Set calls are ignored, so one refused state does not stop the rest.
void apply_blend_ex(const raw_blend_ex_t& record) {
  IDirect3DDevice9* d = device();
  if (!d) return;
  const auto* field = std::begin(kBlockFields);
  for (D3DRENDERSTATETYPE state : kBlendExRenderStates) d->SetRenderState(state, record.*(*field++));
  for (const stage_state_t& s : kBlendExStageStates)
    d->SetTextureStageState(s.stage, s.type, record.*(*field++));
}

// saved_ starts with the default so that it is not null when the capture fails. A bad index
// applies nothing, but the captured blend is still written back at the end.
blend_preset_keeper_t::blend_preset_keeper_t(int index) : saved_(default_blend()) {
  captured_ = capture_blend(saved_);
  if (captured_) apply_blend_preset(index);
}

blend_preset_keeper_t::~blend_preset_keeper_t() {
  if (captured_) apply_blend(*saved_);
}

blend_keeper_t::blend_keeper_t(const raw_blend_ex_t* record) : saved_(*default_blend_ex()) {
  captured_ = saved_.capture();
  if (captured_ && record) record->restore();
}

// Nested keepers must end in reverse order of creation, since each one puts back what it found at
// its start.
blend_keeper_t::~blend_keeper_t() {
  if (captured_) saved_.restore();
}

}  // namespace plovik::graphic
