/*
 * Plays a figure as a 3-D model with cross-fades between its animations. The play calls find an
 * animation and hand it to start_track, which asks fade_into for the fade, sets the track and
 * skips ahead to the start time. advance then moves the animation and the turn towards the facing,
 * while on_event hears the end of each pass and stops a counted play. pose writes the placement
 * and alpha into the model, and render only switches its drawn flag. The methods share on_end,
 * repeats and the history of played tracks.
 */
#include "puppet/holder/model_holder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "core/layer3d/scene_services.h"
#include "field/model.h"
#include "field/objects/model_object.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "framework/graphics/xobject/x_animation.h"
#include "puppet/holder/model_locater.h"
#include "puppet/holder/play_times.h"

namespace plovik::puppet {

namespace {

constexpr double kModelFullTurn = 2.0 * std::numbers::pi;
// A turn this close to the facing ends on it (0.1 degree).
constexpr double kModelTurnSnap = 0.0017453292;
// Cross-fades: a track that ran less than kModelShortRun s gives way to the
// oldest remembered one that ran at least kModelLongRun s; no fade is longer than
// kModelMaxFade s.
constexpr double kModelShortRun = 0.1;
constexpr double kModelLongRun = 0.25;
constexpr double kModelMaxFade = 0.25;
constexpr uint8_t kDrawnAndAdvanced = kModelDrawn | kModelAdvanced;

// The signed shortest turn from `from` to `to`, in [-pi, pi).
double shortest_model_turn(double from, double to) {
  double a = wrap_radians(to);
  const double b = wrap_radians(from);
  // Keeps the difference non-negative before it is centred on zero. From 350 to 10 degrees, a
  // becomes 370 and the result is 20; from 10 to 350 it is -20. An exact half turn comes out as
  // -pi.
  if (a < b) a += kModelFullTurn;
  return wrap_radians(a - b + std::numbers::pi) - std::numbers::pi;
}

bool frame_name_ends_with(const char* name, const char* tail, size_t tail_length) {
  const size_t length = name ? std::strlen(name) : 0;
  // A null frame name counts as empty, and an empty tail matches any frame, so an empty search
  // name finds the root.
  if (length < tail_length) return false;
  const char* from = name ? name + (length - tail_length) : "";
  for (size_t i = 0; i < tail_length; ++i) {
    const auto a = static_cast<unsigned char>(from[i]), b = static_cast<unsigned char>(tail[i]);
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    if (lower(a) != lower(b)) return false;
  }
  return true;
}

// Depth first: a frame, its first child's subtree, then its next sibling.
D3DXFRAME* find_frame_ending(D3DXFRAME* root, const name_t& name) {
  std::vector<D3DXFRAME*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    D3DXFRAME* frame = pending.back();
    pending.pop_back();
    if (frame_name_ends_with(frame->Name, name.c_str(), name.size())) return frame;
    // Pushed before the child so that the child is on top of the stack and is visited first. The
    // order decides which of several matching frames is found.
    if (frame->pFrameSibling) pending.push_back(frame->pFrameSibling);
    if (frame->pFrameFirstChild) pending.push_back(frame->pFrameFirstChild);
  }
  return nullptr;
}

}  // namespace

model_t::model_t(const name_t& name, int32_t flag, bool quick_turn)
    : model_flag(flag), shown_yaw(std::nanf("")), turn_rate(quick_turn ? 10.0f : 5.0f) {
  // NaN equals nothing, not even itself, so the first pose always finds a difference and writes
  // the matrices.
  std::fill(std::begin(pose_cache), std::end(pose_cache), std::nanf(""));
  history.reserve(kHistory);
  if (name.empty()) return;
  {
    // The field loader's map only carries the load; the figure keeps the
    // model. A first field map resets the field stage hook, which belongs to
    // the 3-D layer, not to a figure.
    const core::layer3d::stage_hook_t hook = core::layer3d::field_stage_hook();
    if (auto map = dravel::LoadFieldMapHolder(name.c_str(), true, nullptr, nullptr, flag != 0))
      model = map->model;
    core::layer3d::field_stage_hook() = hook;
  }
  if (!model) return;
  // Both flags start cleared. render sets kModelDrawn again once alpha is not 0, and the holder
  // advances the model by its own AdvanceModel calls.
  model->flags &= static_cast<uint8_t>(~kDrawnAndAdvanced);
  if (D3DObject* o = object()) {
    // The object holds a plain pointer to this holder, which the destructor must take back before
    // the holder goes.
    o->event_callback = &model_t::on_event;
    o->event_user_data = this;
  }
}

model_t::~model_t() {
  // The callback is removed only while it still points here, so that another holder's registration
  // on the same object survives.
  if (D3DObject* o = object(); o && o->event_user_data == this) {
    o->event_callback = nullptr;
    o->event_user_data = nullptr;
    o->flags &= ~kObjectQuiet;
  }
}

D3DObject* model_t::object() const { return model ? model->d3d_object : nullptr; }

void model_t::retain_data(retained_t& /*list*/) {}

// NaN means that no yaw is shown yet: the next turn or pose takes the facing at once instead of
// turning towards it.
void model_t::snap() { shown_yaw = std::nanf(""); }

locater_t* model_t::locater(const name_t& name) {
  D3DObject* o = object();
  D3DXFRAME* frame = o ? find_frame_ending(o->frame_root, name) : nullptr;
  return frame ? new model_locater_t(model, frame) : nullptr;
}

double model_t::variant_length(const name_t& name) { return anime_length(name); }

double model_t::anime_length(const name_t& name) {
  D3DObject* o = object();
  // A set that cannot be read answers -1: no length.
  return o ? std::max(o->GetAnimationPeriod(name.c_str()), 0.0) : 0.0;
}

bool model_t::play(const name_t& name, bool /*random_start*/) {
  motion = name;
  D3DObject* o = object();
  const int32_t index = o ? o->FindAnimation(name.c_str()) : -1;
  // A missing animation leaves the current track running, whereas play_at stops it. In both cases
  // motion already holds the new name.
  if (index < 0) return false;
  return start_track(index, anime_length(name), kSmallestPlayTime, false, on_end_t::nothing);
}

bool model_t::play_at(const name_t& name, double time) {
  motion = name;
  D3DObject* o = object();
  const int32_t index = o ? o->FindAnimation(name.c_str()) : -1;
  if (index < 0) {
    stop();
    return false;
  }
  const double length = anime_length(name);
  return start_track(index, length, loop_start_time(time, length), false, on_end_t::nothing);
}

bool model_t::play_times(const name_t& name, double start, int32_t count) {
  motion = name;
  D3DObject* o = object();
  const int32_t index = o ? o->FindAnimation(name.c_str()) : -1;
  if (index < 0) return false;
  const double length = anime_length(name);
  const pass_start_t passes = normalise_passes(start, count, length);
  if (passes.count > 0 && passes.start < length) {
    // on_event lowers this at each pass end and stops at zero, so a count of 3 stops at the third
    // end.
    repeats = passes.count;
    return start_track(index, length, passes.start, false, on_end_t::count_down);
  }
  // One pass already over: shown at its last frame. Its end went by while the
  // start skipped ahead unheard, so the end's stop comes now.
  if (!start_track(index, length, std::nextafter(length, std::numeric_limits<double>::infinity()), true,
                   on_end_t::stop))
    return false;
  stop();
  return true;
}

// Also called from on_event in the middle of an advance, so it changes only flags and leaves the
// track alone.
void model_t::stop() {
  on_end = on_end_t::nothing;
  if (D3DObject* o = object()) o->flags |= kObjectPlayOnce;
  playing = false;
}

void model_t::advance(double dt) {
  // A stopped figure is still advanced, by zero, and goes on turning with the real dt.
  if (object()) AdvanceModel(model.get(), playing && dt > 0 ? dt : 0.0, nullptr);
  turn(dt);
}

void model_t::turn(double dt) {
  if (std::isnan(shown_yaw)) {
    shown_yaw = facing;
    return;
  }
  if (shown_yaw == facing) return;
  const double diff = shortest_model_turn(shown_yaw, facing);
  // Each step covers dt * turn_rate of the remaining turn: at rate 5 and dt 0.02, a tenth of it.
  // Such steps shrink without arriving, so the snap below is what ends the turn.
  const double yaw = shown_yaw + dt * diff * turn_rate;
  shown_yaw = std::fabs(shortest_model_turn(yaw, facing)) < kModelTurnSnap ? facing : static_cast<float>(yaw);
}

void model_t::pose(const render::pass_t* /*view*/, const D3DXVECTOR3& position, const float scale[2],
                   float /*lean*/, D3DCOLOR colour) {
  if (std::isnan(shown_yaw)) shown_yaw = facing;
  D3DObject* o = object();
  if (!o) return;
  bool changed = false;
  // shown_yaw is part of the compared placement, so a figure that turns on the spot is rebuilt
  // too.
  const float placed[6] = {position.x, position.y, position.z, scale[0], scale[1], shown_yaw};
  if (!std::equal(std::begin(placed), std::end(placed), std::begin(pose_cache))) {
    std::copy(std::begin(placed), std::end(placed), std::begin(pose_cache));
    D3DXMATRIX scaling, rotation, translation;
    D3DXMatrixScaling(&scaling, scale[0], scale[1], scale[0]);
    D3DXMatrixRotationYawPitchRoll(&rotation, static_cast<float>(shown_yaw + std::numbers::pi), 0.0f, 0.0f);
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    // D3DX matrices apply the left factor first: scale, turn, then move, with the model's base
    // ahead of all three. Another order would scale or turn the position as well.
    D3DXMatrixMultiply(&model->world, &scaling, &rotation);
    D3DXMatrixMultiply(&model->world, &model->world, &translation);
    D3DXMatrixMultiply(&o->world_matrix, &model->base, &model->world);
    o->flags |= kObjectFramesDirty;
    changed = true;
  }
  const auto alpha = static_cast<int32_t>(colour >> 24);
  if (alpha != alpha_cache) {
    alpha_cache = alpha;
    int32_t applied = alpha;
    o->EnumFrames(o->frame_root, &SetMeshAlphaCallback, &applied);
    changed = true;
  }
  if (changed) AdvanceModel(model.get(), 0.0, nullptr);
}

void model_t::render(const render::pass_t& /*pass*/, int32_t alpha, const render_param_t* /*param*/) {
  // The 3-D layer's model list draws it.
  if (!model) return;
  model->flags = static_cast<uint8_t>((model->flags & ~kModelDrawn) | (alpha != 0 ? kModelDrawn : 0));
}

// Needs a non-null object, and must run before start_track changes the play-once flag, because it
// reads that flag for the outgoing track.
double model_t::fade_into(double length) {
  D3DObject* o = object();
  double reached = 0.0;
  if (o->current_animation >= 0) {
    reached = o->GetTrackTime();
    // A looping track's time is reduced to its current pass: 2.5 with a period of 1 counts as 0.5.
    if (!(o->flags & kObjectPlayOnce) && o->current_period > 0)
      reached = std::fmod(reached, o->current_period);
  }
  if (!history.empty()) history.back().reached = reached;
  if (reached < kModelShortRun) {
    // New entries go to the back, so the search from the front finds the oldest. That track is put
    // back at the time it had reached, and the new one fades from it instead of from one that has
    // barely begun.
    const auto older = std::find_if(history.begin(), history.end(),
                                    [](const played_t& p) { return p.reached >= kModelLongRun; });
    if (older != history.end() && SUCCEEDED(o->SetAnimation(older->animation, 0.0))) {
      o->flags = (o->flags & ~kObjectPlayOnce) | older->track_flags;
      o->SetTrackTime(older->reached);
      return std::max(std::min(0.9 * std::min(length, older->length - older->reached), kModelMaxFade), 0.0);
    }
  }
  // With length 1, a track that reached 0.2 gives a fade of 0.18; one that reached 0.6 gives 0.54,
  // cut to 0.25.
  return std::max(std::min(0.9 * std::min(length, reached), kModelMaxFade), 0.0);
}

bool model_t::start_track(int32_t index, double length, double start, bool once, on_end_t end) {
  D3DObject* o = object();
  const double fade = fade_into(length);
  playing = true;
  on_end = end;
  o->flags = (o->flags & ~kObjectPlayOnce) | (once ? kObjectPlayOnce : 0u);
  // playing and on_end are already set by now, so a failure goes through stop to undo them.
  if (FAILED(o->SetAnimation(index, fade))) {
    stop();
    return false;
  }
  animation = index;
  if (history.size() >= kHistory) history.erase(history.begin());
  // The start time stands in as the reached time until the next fade_into overwrites it with the
  // real one.
  history.push_back({index, length, o->flags & kObjectPlayOnce, start});
  // Skipping ahead to the start raises none of the keys it passes.
  o->flags |= kObjectQuiet;
  AdvanceModel(model.get(), std::max(start, kSmallestPlayTime), nullptr);
  o->flags &= ~kObjectQuiet;
  return true;
}

void model_t::on_event(D3DObject* /*object*/, const char* /*set_name*/, const x_event_data_t* data,
                       void* user) {
  if (data) return;  // only the end of a pass concerns the figure
  auto* self = static_cast<model_t*>(user);
  // stop resets on_end to nothing, so a further pass end in the same advance has no effect.
  switch (self->on_end) {
    case on_end_t::count_down:
      if (--self->repeats <= 0) self->stop();
      break;
    case on_end_t::stop:
      self->stop();
      break;
    case on_end_t::nothing:
      break;
  }
}

}  // namespace plovik::puppet
