#include "core/graphic/state_keepers.h"

#include "core/graphic/graphic_device.h"

namespace plovik::graphic {

keeper_base_t::keeper_base_t() : device_(device()) {}

fvf_keeper_t::fvf_keeper_t() { captured_ = device_ && SUCCEEDED(device_->GetFVF(&saved_)); }

fvf_keeper_t::fvf_keeper_t(DWORD fvf) : fvf_keeper_t() {
  if (captured_) device_->SetFVF(fvf);
}

fvf_keeper_t::~fvf_keeper_t() {
  if (captured_) device_->SetFVF(saved_);
}

texture_keeper_t::texture_keeper_t() {
  captured_ = device_ && SUCCEEDED(device_->GetTexture(0, saved_.out()));
  if (captured_) device_->SetTexture(0, nullptr);
}

texture_keeper_t::~texture_keeper_t() {
  if (captured_) device_->SetTexture(0, saved_.get());
}

stream_source_keeper_t::stream_source_keeper_t() {
  captured_ = device_ && SUCCEEDED(device_->GetStreamSource(0, saved_.out(), &offset_, &stride_));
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

sampler_state_keeper_t::sampler_state_keeper_t(D3DSAMPLERSTATETYPE type) : type_(type) {
  captured_ = device_ && SUCCEEDED(device_->GetSamplerState(0, type, &saved_));
}

sampler_state_keeper_t::sampler_state_keeper_t(D3DSAMPLERSTATETYPE type, DWORD value)
    : sampler_state_keeper_t(type) {
  if (captured_) device_->SetSamplerState(0, type, value);
}

sampler_state_keeper_t::~sampler_state_keeper_t() {
  if (captured_) device_->SetSamplerState(0, type_, saved_);
}

light_keeper_t::light_keeper_t(const std::shared_ptr<D3DLIGHT9>& record)
    : light_(record ? std::make_shared<D3DLIGHT9>(*record) : std::make_shared<D3DLIGHT9>()) {
  if (!device_) return;
  captured_ = SUCCEEDED(device_->GetLight(0, light_.get()));
  enable_captured_ = SUCCEEDED(device_->GetLightEnable(0, &enabled_));
}

light_keeper_t::~light_keeper_t() {
  if (captured_) device_->SetLight(0, light_.get());
  if (enable_captured_) device_->LightEnable(0, enabled_);
}

}  // namespace plovik::graphic
