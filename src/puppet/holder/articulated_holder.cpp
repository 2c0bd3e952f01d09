/*
 * Plays and draws a figure through one articulated player. The play functions resolve a name to an
 * animation and hand it to start(); advance() then moves its time, pose() places, colours and
 * measures it, and render() draws the parts that belong to each pass. A counted play relies on the
 * player's end hook, which replays the animation until its passes run out. pose() with a view
 * should precede render(), since it measures the screen bounds that draw() uses. Without a player,
 * these steps do nothing.
 */
#include "puppet/holder/articulated_holder.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/graphic/blend.h"
#include "core/graphic/state_keepers.h"
#include "puppet/holder/play_times.h"

namespace plovik::puppet {

namespace {

// The blend codes each pass draws: mixed and multiplied parts with the
// figure, added ones in the glow pass, subtracted ones in the last.
const std::vector<int> kNormalParts = {1, 4};
const std::vector<int> kAddedParts = {2};
const std::vector<int> kSubtractedParts = {3};

// 30 frames at 60 fps give 0.5 s. A rate of 0 makes the quotient infinite or NaN; that, like a
// length too short, becomes kSmallestPlayTime, so the result is finite.
double anime_seconds(const articulated::CArticulated::anime_t& anime) {
  const auto& settings = anime.second->data->settings;
  const double length = static_cast<double>(settings.frameCount) / settings.fps;
  return length >= kSmallestPlayTime && std::isfinite(length) ? length : kSmallestPlayTime;
}

// While alive, the player counts as being drawn (or not).
class being_drawn_t {
 public:
  // Saves the flag it replaces, so the player returns to its former state on each way out of the
  // scope. Copying is barred because a second copy would restore the flag again later.
  being_drawn_t(articulated::CArticulated& player, bool on) : player_(player), saved_(player.parts.visible) {
    player.parts.visible = on;
  }
  ~being_drawn_t() { player_.parts.visible = saved_; }
  being_drawn_t(const being_drawn_t&) = delete;
  being_drawn_t& operator=(const being_drawn_t&) = delete;

 private:
  articulated::CArticulated& player_;
  bool saved_;
};

void camera_of_pass(articulated::camera_snapshot_t& camera, const render::pass_t& pass) {
  camera.viewport = pass.snapshot.viewport;
  camera.view = pass.snapshot.view;
  camera.projection = pass.snapshot.projection;
  camera.world = pass.snapshot.world;
  camera.view_projection_world = pass.snapshot.combined;
}

}  // namespace

// The player stays null for an empty name or when Create gives none, and the other methods test
// for that.
articulated_t::articulated_t(const name_t& name, int32_t mode) {
  digit_mode = mode;
  if (name.empty()) return;
  player = articulated::CArticulated::Create(name.c_str());
  // Drawn only while the figure draws or measures it.
  if (player) player->parts.visible = false;
}

articulated_t::~articulated_t() = default;

bool articulated_t::has_animation(const char* name) { return player && player->FindAnime(name).second; }

void articulated_t::retain_data(retained_t& list) {
  if (player) list.push_back(player);
}

// 0 means there is no such animation: one that exists reports at least kSmallestPlayTime.
double articulated_t::anime_length(const name_t& name) {
  if (!player) return 0.0;
  const auto anime = player->FindAnime(name.to_std_string());
  return anime.second ? anime_seconds(anime) : 0.0;
}

double articulated_t::variant_length(const name_t& name) {
  if (!player) return 0.0;
  const char* variant = first_variant(name);
  return variant ? anime_seconds(player->FindAnime(variant)) : 0.0;
}

// `current` and `playing` change only once the player has accepted the animation; a refusal stops
// the holder.
bool articulated_t::start(articulated::CArticulated::anime_t anime, bool loop, double start_time) {
  if (!player->Play(anime, loop, start_time)) {
    stop();
    return false;
  }
  current = anime;
  playing = true;
  return true;
}

// An unknown name leaves the present animation running, whereas play_at() stops it. The end hook
// is cleared first, so that the hook of an earlier counted play cannot cut this loop short.
bool articulated_t::play(const name_t& name, bool random_start) {
  if (!player) return false;
  const auto anime = player->FindAnime(resolve(name));
  if (!anime.second) return false;
  player->end_hook = nullptr;
  handler_spent_ = false;
  return start(anime, true, random_start ? random_start_time(anime_seconds(anime)) : 0.0);
}

bool articulated_t::play_at(const name_t& name, double time) {
  if (!player) return false;
  const auto anime = player->FindAnime(resolve(name));
  if (!anime.second) {
    stop();
    return false;
  }
  player->end_hook = nullptr;
  handler_spent_ = false;
  return start(anime, true, loop_start_time(time, anime_seconds(anime)));
}

// Runs inside the player's end hook, so it must not clear that hook: this would destroy the
// function while it executes. handler_spent_ marks it for advance() to release instead. With 3
// passes the counter goes 3, 2, 1 at the first two ends, each starting another pass, and 0 at the
// third, which ends the play.
void articulated_t::end_of_pass(double overshoot) {
  if (handler_spent_) return;
  if (--passes_left_ > 0) {
    // The player ends a pass that does not loop; the next one starts anew
    // with the time that ran past the end.
    player->Play(current, false, overshoot);
    return;
  }
  handler_spent_ = true;
  player->playing = false;
  playing = false;
}

// normalise_passes() turns the request into a start time and a count of passes. The hook is
// attached only after start() succeeds, so a refused animation leaves none behind.
bool articulated_t::play_times(const name_t& name, double start_time, int32_t count) {
  if (!player) return false;
  const auto anime = player->FindAnime(resolve(name));
  if (!anime.second) return false;
  const double length = anime_seconds(anime);
  const pass_start_t passes = normalise_passes(start_time, count, length);
  player->end_hook = nullptr;
  handler_spent_ = false;
  if (passes.count > 0 && passes.start < length) {
    passes_left_ = passes.count;
    if (!start(anime, false, passes.start)) return false;
    player->end_hook = [this](const std::shared_ptr<articulated::CArticulated>&, double overshoot) {
      end_of_pass(overshoot);
    };
    return true;
  }
  // One pass begun past its end: the last frame shows and the play is over.
  if (!start(anime, false, std::nextafter(length, std::numeric_limits<double>::infinity()))) return false;
  // start() has just set `playing`, so it is taken back here. The result is still true, because
  // the animation was found and shown.
  stop();
  return true;
}

// A spent hook may be the very one now executing, so it is left for advance() to clear.
void articulated_t::stop() {
  playing = false;
  if (!player) return;
  if (!handler_spent_) player->end_hook = nullptr;
  player->playing = false;
}

// A stopped player is still updated, with a step of 0, so its time stands still. Once Update has
// returned, the hook is no longer running and a spent one can be released.
void articulated_t::advance(double dt) {
  if (!player) return;
  player->Update(playing ? dt : 0.0);
  if (handler_spent_) {
    player->end_hook = nullptr;
    handler_spent_ = false;
  }
}

// A new facing swaps the animation without losing its time; placement and colour follow. The
// bounds in `screen` are measured only when a view is given and otherwise keep their last value.
void articulated_t::pose(const render::pass_t* view, const D3DXVECTOR3& position, const float scale[2],
                         float lean, D3DCOLOR colour) {
  if (!player) return;
  if (refresh_direction()) {
    const auto anime = player->FindAnime(set_digit(direction));
    // The hook is taken out during the swap, so that Play and the zero step cannot count as the
    // end of a pass. It and the playing flag are put back afterwards, so a stopped figure stays
    // stopped and a counted play keeps its remaining passes.
    auto handler = std::move(player->end_hook);
    player->end_hook = nullptr;
    const bool was_playing = player->playing;
    // Updating `current` makes end_of_pass() repeat the animation of the new facing.
    if (player->Play(anime, player->loop, player->time)) current = anime;
    player->Update(0.0);
    player->playing = was_playing;
    player->end_hook = std::move(handler);
  }
  // The lean keeps the figure's depth above the ground line.
  float& ground = player->parts.ground_height;
  // NaN differs even from itself, so without the first test a figure with no lean would have its
  // vertices placed again at each pose.
  if (!(std::isnan(ground) && std::isnan(lean)) && ground != lean) {
    ground = lean;
    player->parts.vertices_need_placing = true;
  }
  player->SetColor(colour);
  player->SetWorldPosition(position.x, position.y, position.z);
  player->SetBaseScale(scale[0], scale[1]);
  if (player->placement.flip_x != side) player->SetFlip(side, player->placement.flip_y);
  if (view) {
    camera_of_pass(camera_, *view);
    // The player must count as drawn while it is measured, but only if the colour has some alpha.
    const being_drawn_t drawing(*player, (colour >> 24) > 0);
    screen = player->GetBounds(&camera_, nullptr);
  }
}

// The clear rectangle is set only when the measured bounds have an area. The filter is held by
// pointer, so it must outlive the Draw call; the lists passed in are constants of this file.
void articulated_t::draw(const render::pass_t& pass, int alpha_reference, const std::vector<int>& filter) {
  graphic::render_state_keeper_t fog(D3DRS_FOGENABLE, FALSE);
  camera_of_pass(camera_, pass);
  articulated::detail::CRenderPreprocess3D preprocess(&camera_, alpha_reference);
  preprocess.blend_filter = &filter;
  if (screen.right > screen.left && screen.bottom > screen.top)
    preprocess.SetClearRect(screen.left, screen.top, screen.right, screen.bottom);
  player->Draw(preprocess, 0, 0);
}

// Normal parts are drawn in pass 1, added parts in pass 3 and subtracted parts in pass 5. A
// translucent figure skips pass 1 and draws its normal parts in pass 5, ahead of the subtracted
// ones.
void articulated_t::render(const render::pass_t& pass, int32_t alpha, const render_param_t* param) {
  if (alpha == 0 || !player) return;
  const int32_t id = pass.pass;
  if (id != 1 && id != 3 && id != 5) return;
  if (id == 1 && translucent) return;
  const being_drawn_t drawing(*player, true);
  const int reference = alpha < 255 ? 247 : 128;
  if (id == 1) {
    draw(pass, reference, kNormalParts);
  } else if (id == 3) {
    draw(pass, 0, kAddedParts);
  } else {
    if (translucent) {
      graphic::blend_keeper_t blend(*graphic::default_blend_ex());
      draw(pass, reference, kNormalParts);
    }
    D3DXVECTOR3 at;
    float width = 0, height = 0;
    // The body supplies another place and size while it has a glow record. They apply to the
    // subtracted parts alone.
    if (param && param->override_placement(at, width, height)) {
      const articulated::placement_t saved = player->placement;
      player->SetWorldPosition(at.x, at.y, at.z);
      player->SetBaseScale(width, height);
      draw(pass, 0, kSubtractedParts);
      // Puts back the placement pose() set, so the shift does not carry over into later draws.
      player->SetWorldPosition(saved.world[0], saved.world[1], saved.world[2]);
      player->SetBaseScale(saved.base_scale[0], saved.base_scale[1]);
    } else {
      draw(pass, 0, kSubtractedParts);
    }
  }
}

}  // namespace plovik::puppet
