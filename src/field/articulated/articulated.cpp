// The player's clock: creation, choosing and playing animations, advancing.
#include "field/articulated/articulated.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "field/articulated/path_key.h"
#include "plib/log.h"
#include "plib/resource_path.h"

namespace articulated {

// Turns elapsed seconds into a frame number and tells the part evaluation when that number
// changes. Create binds a project and leaves a start pending; the first Update, or an earlier
// Play, then sets the duration and rebuilds the part states. After that Update feeds time to
// Advance, which wraps, stops or calls end_hook at the end. The setters only store values and
// raise flags, except SetColor, which recolours at once. Hooks are handed a shared_ptr to the
// player, so a shared_ptr must own it.
CArticulated::CArticulated() {
  parts.player = this;
  D3DXMatrixIdentity(&placement.matrix);
}

CArticulated::~CArticulated() = default;

std::shared_ptr<CArticulated> CArticulated::Create(const char* path) {
  if (!path || !*path) {
    LogPrintf("%s: error: %s", "articulated::CArticulated::Create", "path is null.");
    return nullptr;
  }
  std::string full = path;
  if (!IsAbsolutePath(full))
    if (const char* resolved = GetResourcePath(RESOURCE_FOLDER::ARTICULATED, full)) full = resolved;
  full = CanonicalPath(full);
  std::shared_ptr<CArticulated> player(new (std::nothrow) CArticulated());
  if (!player) {
    LogPrintf("%s: error: %s \"%s\"", "articulated::CArticulated::Create", "bad alloc.", full.c_str());
    return nullptr;
  }
  player->project = shared::GetProject(full);
  if (!player->project) return nullptr;
  for (const shared::pack_t& pack : player->project->packs)
    if (!pack.animations_list.empty()) {
      player->pack = &pack;
      player->animation = &pack.animations_list.front();
      break;
    }
  // Playback waits for the first Update, so an owner can call Play before it and replace the
  // default choice. If no pack has animations, that pending Play just returns false.
  player->start_pending = true;
  return player;
}

// "PACK:ANIME" looks in that pack alone. A bare name is tried in the current pack, then as the
// name of a pack with exactly one animation, then in the other packs in order. A known pack
// without the animation gives a null second member, which Play rejects.
CArticulated::anime_t CArticulated::FindAnime(const std::string& name) const {
  if (!project) return {nullptr, nullptr};
  const std::string upper = UpperSjis(name);
  auto animation_of = [](const shared::pack_t& pack, const std::string& anime) -> const shared::animation_t* {
    auto it = pack.animations.find(anime);
    return it == pack.animations.end() ? nullptr : &pack.animations_list[it->second];
  };
  const size_t colon = upper.find(':');
  if (colon != std::string::npos) {
    if (colon == 0) return {nullptr, nullptr};
    auto it = project->pack_names.find(upper.substr(0, colon));
    if (it == project->pack_names.end()) return {nullptr, nullptr};
    const shared::pack_t& p = project->packs[it->second];
    return {&p, animation_of(p, upper.substr(colon + 1))};
  }
  if (pack)
    if (const shared::animation_t* a = animation_of(*pack, upper)) return {pack, a};
  auto it = project->pack_names.find(upper);
  if (it != project->pack_names.end() && project->packs[it->second].animations_list.size() == 1) {
    const shared::pack_t& p = project->packs[it->second];
    return {&p, &p.animations_list.front()};
  }
  for (const shared::pack_t& p : project->packs)
    if (&p != pack)
      if (const shared::animation_t* a = animation_of(p, upper)) return {&p, a};
  return {nullptr, nullptr};
}

float CArticulated::fps() const { return animation ? animation->data->settings.fps : 0.0f; }

void CArticulated::UpdateFrame() {
  // At 30 fps, a time of 0.49 gives 14.7 and so frame 14. Updates that stay within one frame ask
  // for no new evaluation.
  const double f = std::clamp(static_cast<double>(fps()) * time, 0.0, static_cast<double>(last_frame));
  const int frame = static_cast<int>(f);
  if (frame != current_frame) {
    current_frame = frame;
    parts.evaluation_needed = true;
  }
}

bool CArticulated::Play(anime_t anime, bool looping, double start_time) {
  start_pending = false;
  if (!anime.first || !anime.second) return false;
  playing = true;
  pack = anime.first;
  animation = anime.second;
  const SsAnimationSettings& s = animation->data->settings;
  // A frame count of zero would make the length zero; DBL_MIN keeps it above zero as the divisor
  // for fmod.
  duration = std::max(static_cast<double>(s.frameCount) / s.fps, DBL_MIN);
  if (start_time < duration) {
    time = start_time;
  } else if (looping) {
    // Starting at 2.5 s in a 2 s loop begins at 0.5 s; without looping the figure rests on its
    // last frame.
    time = std::fmod(start_time, duration);
  } else {
    time = duration;
    playing = false;
  }
  last_frame = (s.frameCount ? s.frameCount : 1) - 1;
  current_frame = static_cast<int>(std::clamp(s.fps * time, 0.0, static_cast<double>(last_frame)));
  loop = looping;
  RebuildStates();
  parts.evaluation_needed = true;
  return true;
}

// update_hook runs before the enabled and playing tests, so it is called for a stopped figure too
// and may restart it.
void CArticulated::Update(double seconds) {
  if (start_pending) Play({pack, animation}, true, 0.0);
  if (update_hook) update_hook(shared_from_this(), seconds);
  if (!enabled || !playing) return;
  double s = speed * seconds;
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(s > 0)) return;
  constexpr double kStep = 1.0 / 15.0;
  // Short steps let end_hook start a follow-up animation that still receives the remaining time:
  // 0.1 s becomes 1/15 s and then 1/30 s.
  if (s > kStep && end_hook) {
    while (s > 0) {
      const double h = std::min(s, kStep);
      s -= h;
      if (Advance(h)) break;
    }
  } else {
    Advance(s);
  }
}

// Returns true when Update should stop feeding steps.
bool CArticulated::Advance(double h) {
  time += h;
  if (std::isnan(placement.pivot_factor) && placement.rotation != 0 && h > 0) placement.changed = true;
  if (time < duration) {
    UpdateFrame();
    return false;
  }
  auto stop_at_end = [this] {
    // The largest double below the duration keeps time inside the half-open range.
    time = std::max(std::nextafter(duration, 0.0), 0.0);
    if (current_frame != last_frame) parts.evaluation_needed = true;
    current_frame = last_frame;
    playing = false;
  };
  if (!loop && !end_hook) {
    stop_at_end();
    return true;
  }
  double r = std::fmod(time, duration);
  if (!(r >= 0) || r >= duration) r = 0;
  if (loop) {
    time = r;
    UpdateFrame();
    return false;
  }
  // Stopping comes before the hook, so that a Play made inside the hook is not undone.
  stop_at_end();
  // This reference keeps the player alive through the hook. A count of one afterwards means the
  // other owners let go, and Update must leave without touching members.
  auto self = shared_from_this();
  end_hook(self, r);
  return self.use_count() <= 1 || !playing || !enabled;
}

// Parts already in the draw list are recoloured in place, with no new evaluation.
bool CArticulated::SetColor(D3DCOLOR argb) {
  if (parts.color == argb) return false;
  parts.color = argb;
  for (part_state_t* state : parts.draw_list) Recolor(*state);
  return true;
}

// The first call counts as a change even at equal coordinates, because it switches the figure to
// three_d.
bool CArticulated::SetWorldPosition(float x, float y, float z) {
  const bool changed =
      !placement.three_d || placement.world[0] != x || placement.world[1] != y || placement.world[2] != z;
  placement.three_d = true;
  placement.world[0] = x;
  placement.world[1] = y;
  placement.world[2] = z;
  if (changed) placement.changed = true;
  return changed;
}

bool CArticulated::SetBaseScale(float x, float y) {
  if (placement.base_scale[0] == x && placement.base_scale[1] == y) return false;
  placement.base_scale[0] = x;
  placement.base_scale[1] = y;
  placement.changed = true;
  return true;
}

void CArticulated::SetScreenPosition(float x, float y, float z) {
  placement.screen[0] = x;
  placement.screen[1] = y;
  placement.screen[2] = z;
  placement.changed = true;
}

void CArticulated::SetScale(float x, float y) {
  placement.scale[0] = x;
  placement.scale[1] = y;
  placement.changed = true;
}

void CArticulated::SetRotation(float radians) {
  placement.rotation = radians;
  placement.changed = true;
}

void CArticulated::SetPivotFactor(float factor) {
  placement.pivot_factor = factor;
  placement.changed = true;
}

void CArticulated::SetFlip(bool x, bool y) {
  placement.flip_x = x;
  placement.flip_y = y;
  placement.changed = true;
}

}  // namespace articulated
