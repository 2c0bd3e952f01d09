/*
 * Animates the scene's objects. UpdateSceneObjects sorts the list and runs each entry's steps
 * through the runner for its kind; a runner that returns false has its object freed and its entry
 * erased. The runners share run_steps, which decides which steps are due and calls back to apply
 * them, and afterwards lay the shake over the result. Moves therefore keep the shake's resting
 * position up to date, since the shake works from it and not from the current position.
 */
#include "script/scene/scene_steps.h"

#include <bit>
#include <cmath>
#include <numbers>

#include "framework/graphics/d3d_application.h"
#include "plib/chance_engine.h"
#include "script/scene/scene.h"

namespace {

constexpr double kShakeTick = 1.0 / 60.0;

// What a step asks of run_steps: carry on, take the object out of the scene, or start the whole
// list again.
enum class step_end_t { go_on, remove, loop };

// Mode 0 replaces the object's steps, 1 puts the new ones in front and 2 behind; another mode
// drops them. The caller's vector is emptied in each case. Two new steps added to three return 5.
size_t set_steps(std::vector<SceneStep>& own, std::vector<SceneStep>& steps, int32_t mode) {
  if (mode == 0) {
    own.swap(steps);
  } else if (mode == 1) {
    own.insert(own.begin(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
  } else if (mode == 2) {
    own.insert(own.end(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
  }
  steps.clear();
  return own.size();
}

float lerp(float start, float target, float c) { return start + (target - start) * c; }

// Each channel of two ARGB colours on its own, rounded toward zero.
uint32_t lerp_colour(uint32_t start, uint32_t target, float c) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>((start >> shift) & 0xFF),
                b = static_cast<float>((target >> shift) & 0xFF);
    // The cast cuts the fraction: halfway from 0 to 255 is 127.5 and gives 127.
    out |= (static_cast<uint32_t>(static_cast<int32_t>(lerp(a, b, c))) & 0xFF) << shift;
  }
  return out;
}

// Only the low byte of alpha is used, so 256 would become 0. Alpha 128 on 0xFF102030 gives
// 0x80102030.
uint32_t with_alpha(uint32_t colour, int32_t alpha) {
  return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) & 0xFF) << 24;
}

// Changes the number only. The list is sorted at the start of UpdateSceneObjects, so the new order
// shows from the next update and the running loop is not disturbed.
void set_priority_of(const void* object, int32_t priority) {
  for (auto& entry : SceneList()) {
    if (entry->layer == object || entry->sprite == object || entry->model == object) {
      entry->priority = priority;
      return;
    }
  }
}

void play(const SceneStep& step) {
  // The hook gets the step's first value less 10000, so 10003 arrives as 3. Without a hook the
  // step passes silently.
  if (SceneHooks().play_sound) SceneHooks().play_sound(step.name.c_str(), step.FirstInt() - 10000);
}

// The walk every runner shares: progress, activity, waits, loop and removal;
// `apply` changes the object for one active step.
template <class Apply>
bool run_steps(std::vector<SceneStep>& steps, double time, Apply&& apply) {
  bool any_active = false;
  for (SceneStep& step : steps) {
    const float c = step.Progress(time);
    if (step.state & kStepActive) {
      // Tells `apply` to record the object's present values as the start of the blend. A step
      // without duration counts as starting whenever it runs.
      const bool at_start = step.duration == 0 || c == 0 || !step.started;
      // A finished step is still applied once with c = 1, so it reaches its target, but it no
      // longer counts as active or holds up the steps behind it.
      if (c == 1.0f) step.state &= ~kStepActive;
      const step_end_t end = apply(step, c, at_start);
      // The object is about to be freed by the caller, so nothing after this step runs.
      if (end == step_end_t::remove) return false;
      if (end == step_end_t::loop) {
        // Rearms every step, those before and after the loop step included, and ends the pass. The
        // first step runs again on the next call, so a list of instant steps cannot spin here
        // forever.
        for (SceneStep& again : steps) {
          again.state |= kStepActive;
          again.started = 0;
          again.elapsed = 0;
        }
        return true;
      }
    }
    if (step.state & kStepActive) {
      any_active = true;
      // An unfinished waiting step ends the walk, and the steps behind it do not even advance
      // their time. Once it finishes, the next one starts in the same pass.
      if (step.state & kStepWait) break;
    }
  }
  // Finished steps are kept while another is active, because a later loop step needs to rearm
  // them. They are dropped together when none is left.
  if (!any_active) steps.clear();
  return true;
}

// The steps every object kind treats alike; true when `step` was one.
bool common_step(SceneStep& step, const void* object, step_end_t& end) {
  // Only kinds 10 and 12 write `end`, so the caller must have set it to go_on beforehand.
  switch (step.kind) {
    case 10:
      end = step_end_t::remove;
      return true;
    case 12:
      end = step_end_t::loop;
      return true;
    case 13:
      set_priority_of(object, step.FirstInt());
      return true;
    case 15:
      play(step);
      return true;
    default:
      return false;
  }
}

// A random offset for an amplitude: hundredths for layers and models, whole
// pixels for sprites, with a random sign.
float shake_offset(float amplitude, bool whole_pixels) {
  auto& engine = plovik::Xorshift::chance_engine();
  // Fractions are drawn as whole hundredths: a layer amplitude of 2.5 gives n = 250 and offsets up
  // to 2.49 either way, a sprite amplitude of 3 gives 0, 1 or 2. Below one unit n is 0 and the
  // draw is skipped.
  const uint32_t n = static_cast<uint32_t>(std::fabs(whole_pixels ? amplitude : amplitude * 100.0f));
  float offset = n >= 1 ? static_cast<float>(plovik::Xorshift::uniform_below(engine, n)) : 0.0f;
  if (!whole_pixels) offset /= 100.0f;
  return plovik::Xorshift::uniform_below(engine, 2) ? -offset : offset;
}

template <class Place>
void run_shake(shake_state_t& shake, double time, bool whole_pixels, Place&& place) {
  // Moves the object at most once per call, when a tick has gathered, and keeps the remainder.
  // With frames of 1/144 s the first move comes on the third frame. Offsets start from the resting
  // position, so they do not add up.
  shake.clock += time;
  if ((shake.x != 0 || shake.y != 0) && shake.clock >= kShakeTick) {
    place(shake.base_x + shake_offset(shake.x, whole_pixels),
          shake.base_y + shake_offset(shake.y, whole_pixels));
  }
  while (shake.clock > kShakeTick) shake.clock -= kShakeTick;
}

void shake_step(SceneStep& step, float c, bool at_start, shake_state_t& shake, float& x, float& y) {
  if (at_start) {
    step.start[0] = shake.x;
    step.start[1] = shake.y;
  }
  shake.x = lerp(step.start[0], step.first, c);
  shake.y = lerp(step.start[1], step.second, c);
  // With no amplitude left run_shake stops placing the object, so it is put back here; otherwise
  // it would stay at its last random offset.
  if (shake.x == 0 && shake.y == 0) {
    x = shake.base_x;
    y = shake.base_y;
  }
}

void move_step(SceneStep& step, float c, bool at_start, float& x, float& y, shake_state_t& shake) {
  if (at_start) {
    step.start[0] = x;
    step.start[1] = y;
  }
  // Kind 2 goes to a position, kind 3 by a distance. From x = 100 with a value of 50, halfway is
  // 75 for kind 2 and 125 for kind 3.
  if (step.kind == 2) {
    x = lerp(step.start[0], step.first, c);
    y = lerp(step.start[1], step.second, c);
  } else {
    x = step.start[0] + step.first * c;
    y = step.start[1] + step.second * c;
  }
  // The shake that follows in the same update works from these, and with old values it would pull
  // the object back to where the move began.
  shake.base_x = x;
  shake.base_y = y;
}

void colour_step(SceneStep& step, float c, bool at_start, uint32_t& colour) {
  // Stores the colour's bit pattern in the float slot. Converting the number would lose low bits,
  // as a float holds only 24 of the 32.
  if (at_start) step.start[0] = std::bit_cast<float>(colour);
  const uint32_t start = std::bit_cast<uint32_t>(step.start[0]);
  // Kind 4 blends alpha alone and keeps the current red, green and blue; from 255 to 0 a quarter
  // of the way gives 191. Other kinds blend all four channels.
  if (step.kind == 4) {
    colour = with_alpha(colour, static_cast<int32_t>(lerp(static_cast<float>(start >> 24),
                                                          static_cast<float>(step.FirstInt()), c)));
  } else {
    colour = lerp_colour(start, static_cast<uint32_t>(step.FirstInt()), c);
  }
}

// Blend factors of the layer blend modes.
constexpr DWORD kLayerBlends[5][2] = {{D3DBLEND_ONE, D3DBLEND_ZERO},
                                      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                      {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                                      {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
                                      {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR}};

void scroll_layer(CLayer* layer, double time) {
  if (!layer->vertices || layer->vertex_count == 0) return;
  const float du = static_cast<float>(layer->scroll_x * time),
              dv = static_cast<float>(layer->scroll_y * time);
  auto vertex = [layer](UINT i) {
    // Steps by the layer's stride, not the struct's size, and relies on each vertex beginning with
    // the plane_vertex1_t layout.
    return reinterpret_cast<plane_vertex1_t*>(layer->vertices.get() + size_t{i} * layer->stride);
  };
  float min_u = INFINITY, max_u = -INFINITY, min_v = INFINITY, max_v = -INFINITY;
  for (UINT i = 0; i < layer->vertex_count; ++i) {
    plane_vertex1_t* v = vertex(i);
    v->u += du;
    v->v += dv;
    min_u = std::min(min_u, v->u);
    max_u = std::max(max_u, v->u);
    min_v = std::min(min_v, v->v);
    max_v = std::max(max_v, v->v);
  }
  // Once the whole quad lies beyond 1 or -1 it is moved back by whole repeats, which a wrapping
  // texture does not show, so coordinates do not grow until floats lose precision. A range of 1.2
  // to 2.2 becomes 0.2 to 1.2. All vertices take the same shift, or the picture would distort.
  const float shift_u = max_u < -1 ? -std::trunc(max_u) : min_u > 1 ? -std::trunc(min_u) : 0.0f;
  const float shift_v = max_v < -1 ? -std::trunc(max_v) : min_v > 1 ? -std::trunc(min_v) : 0.0f;
  for (UINT i = 0; i < layer->vertex_count; ++i) {
    vertex(i)->u += shift_u;
    vertex(i)->v += shift_v;
  }
  // The coordinates were changed in place, so the plane has to be rebuilt from them.
  RebuildLayerVertices(layer);
}

bool whole(float value) { return value == std::trunc(value); }

}  // namespace

void RebuildLayerVertices(CLayer* layer) {
  layer->flags |= kPlaneColorChanged;
  layer->Transform(true);
}

size_t SetLayerSteps(CLayer* layer, std::vector<SceneStep>& steps, int32_t mode) {
  return set_steps(layer->steps, steps, mode);
}
size_t SetSpriteSteps(CSprite* sprite, std::vector<SceneStep>& steps, int32_t mode) {
  return set_steps(sprite->steps, steps, mode);
}
size_t SetModelSteps(CL2DModel* model, std::vector<SceneStep>& steps, int32_t mode) {
  return set_steps(model->steps, steps, mode);
}

// Runs the steps, then shake and scrolling, and last picks the texture filter from the state they
// leave. False means a step removed the layer and the caller must free it.
bool RunLayerSteps(CLayer* layer, double time) {
  bool timed_move = false;
  const bool kept = run_steps(layer->steps, time, [&](SceneStep& step, float c, bool at_start) {
    step_end_t end = step_end_t::go_on;
    if (common_step(step, layer, end)) return end;
    switch (step.kind) {
      case 1: {
        if (at_start) {
          step.start[0] = layer->origin_x;
          step.start[1] = layer->origin_y;
        }
        const float old_x = layer->origin_x, old_y = layer->origin_y;
        layer->origin_x = lerp(step.start[0], step.first, c);
        layer->origin_y = lerp(step.start[1], step.second, c);
        // An instant change of origin moves the position by the same distance: from 0 to 50 with
        // step_scale 1.5 adds 75 to x. A timed change leaves the position alone.
        if (step.duration == 0) {
          layer->x += (layer->origin_x - old_x) * layer->step_scale;
          layer->y += (layer->origin_y - old_y) * layer->step_scale;
        }
        break;
      }
      case 2:
      case 3:
        move_step(step, c, at_start, layer->x, layer->y, layer->shake);
        break;
      case 4:
      case 16:
        colour_step(step, c, at_start, layer->color);
        layer->flags |= kPlaneColorChanged;
        break;
      case 5:
        if (at_start) {
          step.start[0] = layer->scale_x;
          step.start[1] = layer->scale_y;
        }
        // Only the target is multiplied, as the start was read from the layer and already includes
        // the factor. A target of 2 with step_scale 1.5 ends at 3.
        layer->scale_x = lerp(step.start[0], step.first * layer->step_scale, c);
        layer->scale_y = lerp(step.start[1], step.second * layer->step_scale, c);
        break;
      case 6: {
        if (at_start) step.start[0] = layer->rotation;
        // Steps give degrees and the layer holds radians, so 90 becomes about 1.571.
        const float target = step.first * std::numbers::pi_v<float> / 180.0f;
        layer->rotation = lerp(step.start[0], target, c);
        break;
      }
      case 8:
        shake_step(step, c, at_start, layer->shake, layer->x, layer->y);
        break;
      case 9:
        // Values 0 to 4 pick a row of kLayerBlends, and larger ones are ignored to stay inside the
        // table. A negative value leaves the blend alone and sets the mosaic size from the second
        // value.
        if (step.FirstInt() >= 0) {
          if (step.FirstInt() < 5) {
            layer->source_blend = kLayerBlends[step.FirstInt()][0];
            layer->destination_blend = kLayerBlends[step.FirstInt()][1];
          }
        } else {
          layer->mosaic = step.SecondInt();
        }
        break;
      case 14:
        if (at_start) {
          step.start[0] = layer->scroll_x;
          step.start[1] = layer->scroll_y;
        }
        layer->scroll_x = lerp(step.start[0], step.first, c);
        layer->scroll_y = lerp(step.start[1], step.second, c);
        break;
      default:
        break;
    }
    // Remembers that the layer is in motion during this pass, when it passes through fractional
    // places even if both ends are whole.
    if (step.duration != 0 &&
        (step.kind == 1 || step.kind == 2 || step.kind == 3 || step.kind == 5 || step.kind == 6))
      timed_move = true;
    layer->flags |= kPlaneMoved;
    return step_end_t::go_on;
  });
  if (!kept) return false;
  run_shake(layer->shake, time, false, [layer](float x, float y) {
    layer->x = x;
    layer->y = y;
    layer->flags |= kPlaneMoved;
  });
  if (layer->scroll_x != 0 || layer->scroll_y != 0) scroll_layer(layer, time);
  // Point sampling is left for a still, unscaled and unturned layer with a whole origin. An origin
  // of 50.5 is enough to ask for linear filtering.
  const bool linear = layer->scroll_x != 0 || layer->scroll_y != 0 || timed_move || SceneScale != 1.0 ||
                      layer->scale_x != 1.0f || layer->scale_y != 1.0f || layer->rotation != 0.0f ||
                      !whole(layer->origin_x) || !whole(layer->origin_y);
  layer->sampler_filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  return true;
}

bool RunSpriteSteps(CSprite* sprite, double time) {
  const bool kept = run_steps(sprite->steps, time, [&](SceneStep& step, float c, bool at_start) {
    step_end_t end = step_end_t::go_on;
    if (common_step(step, sprite, end)) return end;
    switch (step.kind) {
      case 2:
      case 3:
        move_step(step, c, at_start, sprite->x, sprite->y, sprite->shake);
        // The sprite has moved although the pointer may not have, so what is hovered must be
        // worked out again. Both hooks have to be set, and the sprite's name decides whether it is
        // a link.
        if (SceneHooks().is_link_object && SceneHooks().refresh_link_hover &&
            SceneHooks().is_link_object(sprite->name.c_str()))
          SceneHooks().refresh_link_hover();
        break;
      case 4:
      case 16:
        colour_step(step, c, at_start, sprite->color);
        break;
      case 5: {
        // Step values are relative to the scene scale, which CreateSceneSprite also applies: a
        // value of 1 at scene scale 1.5 gives 1.5.
        const float s = static_cast<float>(SceneScale);
        if (at_start) {
          step.start[0] = sprite->scale_x;
          step.start[1] = sprite->scale_y;
        }
        sprite->scale_x = lerp(step.start[0], step.first * s, c);
        sprite->scale_y = lerp(step.start[1], step.second * s, c);
        sprite->scale_z = 1.0f;
        break;
      }
      case 8:
        shake_step(step, c, at_start, sprite->shake, sprite->x, sprite->y);
        break;
      case 9:
        sprite->blend_override = step.FirstInt();
        break;
      case 11:
        sprite->SetAnimation(step.name.c_str(), step.FirstInt() != 0 ? 25 : 9, 0.0);
        break;
      default:
        break;
    }
    return step_end_t::go_on;
  });
  if (!kept) return false;
  // Sprites shake by whole pixels, so a sprite resting on a whole position can keep point sampling
  // in the test below.
  run_shake(sprite->shake, time, true, [sprite](float x, float y) {
    sprite->x = x;
    sprite->y = y;
  });
  const bool linear = sprite->rotation != 0 || sprite->scale_x != 1.0f || sprite->scale_y != 1.0f ||
                      !whole(sprite->x) || !whole(sprite->y);
  sprite->texture_filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  return true;
}

bool RunModelSteps(CL2DModel* owner, double time) {
  scene_model_t* model = owner->model.get();
  // An entry without a loaded model stays in the list, and its steps do not advance.
  if (!model) return true;
  const bool kept = run_steps(owner->steps, time, [&](SceneStep& step, float c, bool at_start) {
    step_end_t end = step_end_t::go_on;
    if (common_step(step, owner, end)) return end;
    switch (step.kind) {
      case 1: {
        if (at_start) {
          step.start[0] = model->origin_x;
          step.start[1] = model->origin_y;
        }
        const float old_x = model->origin_x, old_y = model->origin_y;
        model->origin_x = lerp(step.start[0], step.first, c);
        model->origin_y = lerp(step.start[1], step.second, c);
        if (step.duration == 0) {
          model->posX += model->origin_x - old_x;
          model->posY += model->origin_y - old_y;
          // The resting position moves along, or the next shake would undo the shift.
          owner->shake.base_x += model->origin_x - old_x;
          owner->shake.base_y += model->origin_y - old_y;
        }
        break;
      }
      case 2:
      case 3:
        move_step(step, c, at_start, model->posX, model->posY, owner->shake);
        break;
      case 4:
      case 16: {
        // Opacity is held as 0 to 1 but blended as 0 to 255. Kind 4 gives the alpha directly and
        // kind 16 uses only the top byte of its colour. Halfway from opaque to 128 is 191.5,
        // stored as about 0.751.
        if (at_start) step.start[0] = model->opacity * 255.0f;
        const int32_t target = step.kind == 4
                                   ? step.FirstInt()
                                   : static_cast<int32_t>(static_cast<uint32_t>(step.FirstInt()) >> 24);
        model->opacity = lerp(step.start[0], static_cast<float>(target), c) / 255.0f;
        break;
      }
      case 5:
        if (at_start) {
          step.start[0] = model->scale_x;
          step.start[1] = model->scale_y;
        }
        model->scale_x = lerp(step.start[0], step.first, c);
        model->scale_y = lerp(step.start[1], step.second, c);
        break;
      case 6:
        if (at_start) step.start[0] = model->rotation;
        // Stays in degrees, with no conversion as for layers.
        model->rotation = lerp(step.start[0], step.first, c);
        break;
      case 8:
        shake_step(step, c, at_start, owner->shake, model->posX, model->posY);
        break;
      case 11:
        // Called on each pass in which the step is active, not just the first; at_start lets the
        // model tell the beginning apart.
        model->StartMotion(step.name.c_str(), step.FirstInt(), at_start);
        owner->drawn = false;
        break;
      default:
        break;
    }
    return step_end_t::go_on;
  });
  if (!kept) return false;
  run_shake(owner->shake, time, false, [model](float x, float y) {
    model->posX = x;
    model->posY = y;
  });
  return true;
}

// The first pointer that is set decides. An entry without an object still empties the caller's
// vector, as the setters do.
size_t SetEntrySteps(SceneEntry& entry, std::vector<SceneStep>& steps, int32_t mode) {
  if (entry.layer) return SetLayerSteps(entry.layer, steps, mode);
  if (entry.sprite) return SetSpriteSteps(entry.sprite, steps, mode);
  if (entry.model) return SetModelSteps(entry.model, steps, mode);
  steps.clear();
  return 0;
}

// True keeps the entry, also when it holds no object.
bool RunEntrySteps(SceneEntry& entry, double time) {
  if (entry.layer) return RunLayerSteps(entry.layer, time);
  if (entry.sprite) return RunSpriteSteps(entry.sprite, time);
  if (entry.model) return RunModelSteps(entry.model, time);
  return true;
}

// The result points into the object itself, so it is good only until that object is freed; null
// when the entry holds none.
const std::vector<SceneStep>* EntrySteps(const SceneEntry& entry) {
  if (entry.layer) return &entry.layer->steps;
  if (entry.sprite) return &entry.sprite->steps;
  if (entry.model) return &entry.model->steps;
  return nullptr;
}

void SortSceneList() {
  auto& list = SceneList();
  // Lower priority comes first. Two layers of equal priority go by x, the larger first, so x = 300
  // precedes x = 100; other ties keep their order.
  auto before = [](const SceneEntry& a, const SceneEntry& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.layer && b.layer && a.layer->x > b.layer->x;
  };
  // Insertion sort: stable, no allocation, one pass when already in order.
  for (size_t i = 1; i < list.size(); ++i) {
    for (size_t j = i; j > 0 && before(*list[j], *list[j - 1]); --j) std::swap(list[j], list[j - 1]);
  }
}

void UpdateSceneObjects(double time) {
  scene_state_t& state = SceneState();
  const scene_hooks_t& hooks = SceneHooks();
  // With this flag on and a clock hook set, the caller's time is replaced by the clock's own
  // difference: 10.00 to 10.05 gives 0.05. A negative last_clock means there is no earlier
  // reading, so the first update gets 0.
  if (hooks.system_flag && hooks.system_flag(21) && hooks.clock) {
    const double now = hooks.clock();
    time = state.last_clock >= 0 ? now - state.last_clock : 0.0;
    state.last_clock = now;
  }
  SortSceneList();
  auto& list = SceneList();
  // The index moves on only when the entry stays, because after an erase the next entry has slid
  // into the same slot.
  for (size_t i = 0; i < list.size();) {
    if (RunEntrySteps(*list[i], time)) {
      ++i;
    } else {
      FreeSceneEntryObjects(*list[i]);
      list.erase(list.begin() + static_cast<ptrdiff_t>(i));
    }
  }
  if (time > 0 && hooks.lip_sync) hooks.lip_sync(time);
  // Comes after the steps, so motions they started are known before the models advance. It runs
  // even when no time has passed, unlike the lip sync above.
  if (SceneModelKit()) SceneModelKit()->Advance(time, 1.0);
  if (state.capture_fade.duration > 0) state.capture_fade.elapsed += time;
}
