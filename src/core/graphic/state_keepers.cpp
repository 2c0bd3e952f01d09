/*
 * Each constructor reads one piece of device state and, where it is given or implies a new value,
 * sets that; the destructor writes the saved value back. The device is looked up once, in the
 * base, and held without a reference, so a keeper must end while that device still exists.
 * captured_ joins the two halves: without a device or after a failed read it stays false, and
 * neither the set nor the restore runs. Two keepers of the same state must end in reverse order of
 * creation, or the older value is overwritten by the newer keeper's.
 */
#include "core/graphic/state_keepers.h"

#include "core/graphic/defaults.h"
#include "core/graphic/file_texture.h"
#include "core/graphic/graphic_device.h"
#include "framework/graphics/d3d_application.h"

namespace plovik::graphic {

namespace {

// The cached copy first: code reading the current world matrix reads it.
void set_world(IDirect3DDevice9* device, const D3DMATRIX& matrix) {
  // The two writes are independent: without a device the cached copy still changes.
  if (g_D3DApp) static_cast<D3DMATRIX&>(g_D3DApp->world) = matrix;
  if (device) device->SetTransform(D3DTS_WORLD, &matrix);
}

}  // namespace

keeper_base_t::keeper_base_t() : device_(device()) {}

fvf_keeper_t::fvf_keeper_t() { captured_ = device_ && SUCCEEDED(device_->GetFVF(&saved_)); }

// Delegating to the saving constructor makes sure the old format is read before it is replaced.
fvf_keeper_t::fvf_keeper_t(DWORD fvf) : fvf_keeper_t() {
  if (captured_) device_->SetFVF(fvf);
}

fvf_keeper_t::~fvf_keeper_t() {
  if (captured_) device_->SetFVF(saved_);
}

texture_keeper_t::texture_keeper_t(DWORD stage, const std::shared_ptr<texture_t>& holder) : stage_(stage) {
  // GetTexture adds a reference to what it returns. saved_ releases it only after the destructor
  // body has bound the texture again, so the texture cannot die while it is unbound.
  captured_ = device_ && SUCCEEDED(device_->GetTexture(stage, saved_.out()));
  if (!captured_) return;
  // This must come before the bind, since raw_texture starts as null and is only useful once the
  // texture has been loaded.
  if (holder) holder->prepare();
  device_->SetTexture(stage, holder ? holder->raw_texture : nullptr);
}

texture_keeper_t::~texture_keeper_t() {
  if (captured_) device_->SetTexture(stage_, saved_.get());
}

stream_source_keeper_t::stream_source_keeper_t() {
  captured_ = device_ && SUCCEEDED(device_->GetStreamSource(0, saved_.out(), &offset_, &stride_));
  // The reference taken by GetStreamSource keeps the buffer alive while it is unbound.
  if (captured_) device_->SetStreamSource(0, nullptr, 0, 0);
}

stream_source_keeper_t::~stream_source_keeper_t() {
  if (captured_) device_->SetStreamSource(0, saved_.get(), offset_, stride_);
}

indices_keeper_t::indices_keeper_t() {
  captured_ = device_ && SUCCEEDED(device_->GetIndices(saved_.out()));
  if (captured_) device_->SetIndices(nullptr);
}

indices_keeper_t::~indices_keeper_t() {
  if (captured_) device_->SetIndices(saved_.get());
}

// Sets nothing, yet the destructor still restores, so this form guards a state that the code
// inside the scope changes itself.
render_state_keeper_t::render_state_keeper_t(D3DRENDERSTATETYPE state) : state_(state) {
  captured_ = device_ && SUCCEEDED(device_->GetRenderState(state, &saved_));
}

render_state_keeper_t::render_state_keeper_t(D3DRENDERSTATETYPE state, DWORD value)
    : render_state_keeper_t(state) {
  if (captured_) device_->SetRenderState(state, value);
}

render_state_keeper_t::~render_state_keeper_t() {
  if (captured_) device_->SetRenderState(state_, saved_);
}

texture_stage_keeper_t::texture_stage_keeper_t(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
    : stage_(stage), type_(type) {
  captured_ = device_ && SUCCEEDED(device_->GetTextureStageState(stage, type, &saved_));
  if (captured_) device_->SetTextureStageState(stage, type, value);
}

texture_stage_keeper_t::~texture_stage_keeper_t() {
  if (captured_) device_->SetTextureStageState(stage_, type_, saved_);
}

sampler_state_keeper_t::sampler_state_keeper_t(D3DSAMPLERSTATETYPE type) : sampler_(0), type_(type) {
  captured_ = device_ && SUCCEEDED(device_->GetSamplerState(0, type, &saved_));
}

sampler_state_keeper_t::sampler_state_keeper_t(D3DSAMPLERSTATETYPE type, DWORD value)
    : sampler_state_keeper_t(0, type, value) {}

sampler_state_keeper_t::sampler_state_keeper_t(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
    : sampler_(sampler), type_(type) {
  captured_ = device_ && SUCCEEDED(device_->GetSamplerState(sampler, type, &saved_));
  if (captured_) device_->SetSamplerState(sampler, type, value);
}

sampler_state_keeper_t::~sampler_state_keeper_t() {
  if (captured_) device_->SetSamplerState(sampler_, type_, saved_);
}

texture_filter_keeper_t::texture_filter_keeper_t(DWORD filter)
    : min_(D3DSAMP_MINFILTER, filter), mag_(D3DSAMP_MAGFILTER, filter) {}

viewport_keeper_t::viewport_keeper_t(const D3DVIEWPORT9& viewport) {
  if (!device_) return;
  captured_ = SUCCEEDED(device_->GetViewport(&saved_));
  if (captured_) device_->SetViewport(&viewport);
}

viewport_keeper_t::~viewport_keeper_t() {
  if (captured_) device_->SetViewport(&saved_);
}

world_transform_keeper_t::world_transform_keeper_t() {
  if (!device_) return;
  // The saved matrix comes from the device, not from the cached copy. Restoring therefore puts the
  // device's old matrix into both, even if they differed before.
  captured_ = SUCCEEDED(device_->GetTransform(D3DTS_WORLD, &saved_));
  if (captured_) set_world(device_, *identity_matrix());
}

world_transform_keeper_t::~world_transform_keeper_t() {
  if (captured_) set_world(device_, saved_);
}

void set_world_transform(const D3DMATRIX& matrix) { set_world(device(), matrix); }

light_keeper_t::light_keeper_t(const std::shared_ptr<D3DLIGHT9>& record)
    : light_(record ? std::make_shared<D3DLIGHT9>(*record) : std::make_shared<D3DLIGHT9>()) {
  if (!device_) return;
  // The light and its flag have separate success marks, so if only one can be read, that one is
  // still restored.
  captured_ = SUCCEEDED(device_->GetLight(0, light_.get()));
  enable_captured_ = SUCCEEDED(device_->GetLightEnable(0, &enabled_));
}

light_keeper_t::~light_keeper_t() {
  // Restores light_ as it stands now: a change made through light() while the keeper lives reaches
  // the device here.
  if (captured_) device_->SetLight(0, light_.get());
  if (enable_captured_) device_->LightEnable(0, enabled_);
}

}  // namespace plovik::graphic
