/*
 * Carries out the scene commands of the scripts by finding or making scene objects and changing
 * them in place. Several commands store the name they worked on in SceneCommands().current_object,
 * and others fall back on it when they are given no name, so the order of calls matters. Effect
 * steps gather in SceneCommands().queue until a call of kind 0 hands them to one object. The waits
 * do not block: they leave a time or a state in Scenario(), or return a status. Replaying, skip
 * mode and the effects setting cut fades and waits short.
 */
#include "script/scene/scene_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "app/app_globals.h"
#include "app/device/shader_support.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_effect.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/image_cache.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "plib/clock.h"
#include "plib/file_load.h"
#include "plib/log.h"
#include "plib/resource_path.h"
#include "script/message/message_window_view.h"
#include "script/scenario_state.h"
#include "script/scene/scene.h"
#include "script/scene/scene_steps.h"
#include "script/scene_services.h"

namespace {

bool empty(const char* text) { return !text || !*text; }

// An existing object's name: empty means the current object.
const char* object_or_current(const char* object) {
  // The fallback points into current_object itself, so callers that assign current_object later
  // first copy the name into a string of their own.
  return empty(object) ? SceneCommands().current_object.c_str() : object;
}

// Empty without a device: nothing could be made of the picture, and the
// headless runs of the scripts look nothing up.
std::string picture_path(const char* folder, const char* image) {
  if (!g_D3DApp || !g_D3DApp->device) return {};
  const std::string name = std::string(folder) + image;
  const char* path = GetResourcePath(RESOURCE_FOLDER::PICTURE, name);
  // A picture the lookup does not find keeps its folder and name, so the loader still gets a path
  // to report on.
  return path ? path : name;
}

void mark_seen(const char* image) {
  if (SceneCommandHooks().set_me_flag && !empty(image)) SceneCommandHooks().set_me_flag(image, 1);
}

bool effects_on() { return AppSettings.AdvEffectEnable != 0; }

bool system_flag(int32_t flag) { return SceneHooks().system_flag && SceneHooks().system_flag(flag); }

double now() { return SceneCommandHooks().clock ? SceneCommandHooks().clock() : GetMonotonicTime(); }

void hide_window_and_mark() {
  HideMessageWindow(true);
  SetClickWaitMarkVisible(false);
  // Only bit 1 is cleared; the other mark flags stay as they were.
  Scenario().mark_flags &= ~2u;
}

// Pastes an image file onto level 0 of `texture` at (x, y), clipped to it.
HRESULT paste(D3DTexture* texture, const char* file, int32_t x, int32_t y) {
  IDirect3DTexture9* texture2d = texture ? texture->texture2d() : nullptr;
  if (!texture2d) return E_FAIL;
  DWORD size = 0;
  // The block owns the file's bytes. Both D3DX calls below read from it, so it has to live until
  // the paste is done.
  local_block_t<> block(static_cast<uint8_t*>(LoadFile(file, &size)));
  const uint8_t* bytes = block.get();
  if (!bytes) return E_FAIL;
  D3DXIMAGE_INFO info{};
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(bytes, size, &info);
  IDirect3DSurface9* surface = nullptr;
  if (SUCCEEDED(hr)) hr = texture2d->GetSurfaceLevel(0, &surface);
  if (SUCCEEDED(hr)) {
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    // The target is cut to the surface and the source is cut by the same amounts, so both
    // rectangles have equal size and nothing is scaled. With x = -10 and a picture 100 wide, the
    // target runs from 0 to 90 and the source from 10 to 100.
    RECT to{std::max(0, x), std::max(0, y),
            std::min<LONG>(x + static_cast<LONG>(info.Width), static_cast<LONG>(desc.Width)),
            std::min<LONG>(y + static_cast<LONG>(info.Height), static_cast<LONG>(desc.Height))};
    // A picture wholly outside the surface pastes nothing and still counts as success.
    if (to.right > to.left && to.bottom > to.top) {
      const RECT from{to.left - x, to.top - y, to.right - x, to.bottom - y};
      hr = D3DXLoadSurfaceFromFileInMemory(surface, nullptr, &to, bytes, size, &from, D3DX_FILTER_NONE, 0,
                                           nullptr);
    }
    // GetSurfaceLevel added a reference, which has to be given back whether or not the paste
    // worked.
    surface->Release();
  }
  return hr;
}

void write_patch_check(bool on) {
  const wchar_t* path = GetUserPathW(USER_FOLDER::USER_ANY, L"LimitDifferenceCGCheck.dat");
  if (!path) return;
  if (!on) {
    DeleteFileW(path);
    return;
  }
  // Write-through sends the mark to the disk without waiting in the system's write cache, so it is
  // there before the patch starts.
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const uint32_t one = 1;
  DWORD written = 0;
  WriteFile(file, &one, sizeof one, &written, nullptr);
  CloseHandle(file);
}

}  // namespace

scene_command_state_t& SceneCommands() {
  static scene_command_state_t state;
  return state;
}

scene_command_hooks_t& SceneCommandHooks() {
  static scene_command_hooks_t hooks;
  return hooks;
}

// With an image, x and y are repeat counts, 1 when negative. Without one, a plain colour layer is
// made, and x and y are its size in pixels, 1280 by 720 when negative.
void Script_layer(const char* image, const char* object, int32_t alpha, int32_t red, int32_t green,
                  int32_t blue, int32_t priority, double x, double y) {
  const bool named = !empty(object);
  const std::string name = named ? object : "BG";
  // A negative priority picks the default: 0 for the unnamed "BG" layer, 1 for a named object,
  // which puts the two apart in the sort.
  if (priority < 0) priority = named ? 1 : 0;
  if (!empty(image)) {
    std::string path;
    if (image[0] == '#') {
      // Names starting with '#' go to the loader as they are, without a folder and without being
      // marked as seen. A lone "#" means "#BG".
      path = image[1] ? image : "#BG";
    } else {
      mark_seen(image);
      path = picture_path("visual\\", image);
    }
    const float repeat_x = x >= 0 ? static_cast<float>(x) : 1.0f;
    const float repeat_y = y >= 0 ? static_cast<float>(y) : 1.0f;
    // The earlier state is put back after the load, so a caller that had already suspended the
    // cache finds it still suspended.
    const bool suspended = ImageCacheSuspended();
    SetImageCacheSuspended(true);
    LoadLayerImage(path.c_str(), priority, repeat_x, repeat_y, kSceneLayer, name.c_str());
    SetImageCacheSuspended(suspended);
  } else {
    const D3DCOLOR colour = static_cast<D3DCOLOR>((alpha & 0xFF) << 24 | (red & 0xFF) << 16 |
                                                  (green & 0xFF) << 8 | (blue & 0xFF));
    CreateColourLayer(name.c_str(), colour, priority, x < 0 ? 1280 : static_cast<int32_t>(x),
                      y < 0 ? 720 : static_cast<int32_t>(y));
  }
  SceneCommands().current_object = name;
}

// The picture is marked as seen before any check, so it counts even when the patch is then left
// out. The current object does not change.
void Script_patch(const char* image, const char* object, int32_t x, int32_t y) {
  mark_seen(image);
  const std::string name = object_or_current(object);
  // Under this setting a patch whose corner lies at 512 or beyond on either axis is left out: x =
  // 511 goes ahead, x = 512 does not.
  if (AppSettings.LimitDifferenceCG && (x >= 512 || y >= 512)) return;
  CLayer* layer = FindLayer(name.c_str());
  if (!layer || empty(image)) return;
  // A check file left behind marks a patch that did not finish.
  write_patch_check(true);
  // Managed textures keep a copy in system memory and are uploaded again on their next use, so
  // this frees video memory without losing a picture.
  if (g_D3DApp && g_D3DApp->device) g_D3DApp->device->EvictManagedResources();
  const std::string path = picture_path("visual\\", image);
  if (FAILED(paste(layer->texture, path.c_str(), x, y)))
    LogPrintf("%s: %s cannot be pasted.", "_patch", image);
  // Reached after a failed paste as well, so the file stays behind only when the program ends
  // between the two calls.
  write_patch_check(false);
}

void Script_sprite(const char* file, const char* object, double x, double y, const char* animation,
                   bool loop) {
  std::string upper = file ? file : "";
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string name = empty(object) ? "" : object;
  if (name.empty()) {
    char made[16];
    // Unnamed sprites are numbered from sp0000 upwards. The four digits are a minimum, so number
    // 10000 gives "sp10000", which still fits the buffer.
    std::snprintf(made, sizeof made, "sp%04d", SceneCommands().sprite_number++);
    name = made;
  }
  if (CSprite* sprite = CreateSceneSprite(name.c_str(), upper.c_str())) {
    // x and y are fractions of a 1280 by 720 scene. With x = 0.5, a scale of 1.5 and a left edge
    // of 100, the sprite lands at 960 + 100 = 1060.
    const double s = SceneScale;
    sprite->x = static_cast<float>(x * 1280 * s + SceneRect.left);
    sprite->y = static_cast<float>(y * 720 * s + SceneRect.top);
    // The resting position and the shake's centre start out equal to the position, so all three
    // agree before any step runs.
    sprite->baseX = sprite->shake.base_x = sprite->x;
    sprite->baseY = sprite->shake.base_y = sprite->y;
    if (!empty(animation)) sprite->SetAnimation(animation, loop ? 24 : 8, 0.0);
  }
  SceneCommands().current_object = name;
}

void Script_rename(const char* object, const char* new_name) {
  SceneEntry* entry = FindSceneObject(object_or_current(object));
  if (!entry) return;
  const std::string name = new_name ? new_name : "";
  // The name is held both by the entry and by the object inside it, so each has to be written for
  // them to stay in agreement.
  entry->name = name;
  if (entry->sprite) entry->sprite->name = name;
  if (entry->model) entry->model->name = name;
  if (entry->layer) SetResourceName(entry->layer, name.c_str());
  SceneCommands().current_object = name;
}

// Gives an object a rule picture for its transition. The shader is used only with a rule, a
// smoothness above 0 and pixel shader 2 support; otherwise the entry drops its effect, and
// rule_scope_t draws with an alpha test when the smoothness is not negative.
void Script_trans(const char* object, const char* rule, float smoothness) {
  SceneEntry* entry = FindSceneObject(object_or_current(object));
  if (!entry) return;
  if (!empty(rule) && smoothness > 0 && SupportsPixelShader2()) {
    if (!entry->rule_effect) {
      const char* path = GetResourcePath(RESOURCE_FOLDER::SHADER, "transition");
      // An effect that is already loaded is shared. The entry counts its own reference, which the
      // Release in the other branch gives back.
      D3DEffect* effect = path ? D3DEffect::Find(path) : nullptr;
      if (effect)
        ++effect->ref_count;
      else if (path && FAILED(LoadD3DEffect(&effect, path)))
        effect = nullptr;
      entry->rule_effect = effect;
    }
    // Without a loaded effect the technique stays null, and the draw then takes the alpha test
    // instead of the shader.
    entry->rule_technique = entry->rule_effect && entry->rule_effect->effect
                                ? entry->rule_effect->effect->GetTechniqueByName("universal")
                                : nullptr;
  } else if (entry->rule_effect) {
    entry->rule_effect->Release();
    entry->rule_effect = nullptr;
    entry->rule_technique = nullptr;
  }
  // The old rule goes first, so a rule that is empty or fails to load leaves the entry without
  // one, and it is drawn plainly.
  if (entry->rule_texture) entry->rule_texture->Release();
  entry->rule_texture = nullptr;
  if (!empty(rule)) {
    const std::string path = picture_path("trans\\", rule);
    D3DTexture* texture = nullptr;
    if (SUCCEEDED(LoadD3DTexture(path.c_str(), &texture, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED))) {
      entry->rule_texture = texture;
      // Only marked here; the next draw fits the second texture coordinates to the new rule.
      if (entry->layer && texture->texture) entry->layer->rule_uv_pending = true;
    }
  }
  entry->rule_smooth = smoothness;
}

void Script_capture(const char* object, const char* source, int32_t priority, double scale, double fade) {
  // Draws the scene anew before the capture, so the back buffer already shows changes made since
  // the last frame.
  DrawScene(1.0f);
  CaptureLayer(empty(object) ? nullptr : object, empty(source) ? nullptr : source, static_cast<float>(scale),
               priority < 0 ? 1 : priority);
  const std::string name = empty(object) ? "BG" : object;
  SceneCommands().current_object = name;
  if (fade > 0) {
    scene_state_t& state = SceneState();
    state.capture_fade = CaptureFade{name, fade, 0};
  }
}

void Script_clear(const char* object) {
  // Asked for while the objects are still in the scene, before the removal below.
  SceneServices().RequestThumbnail();
  if (empty(object)) {
    Scenario().background_colour = 0xFF000000u;
    RemoveSceneObjects(nullptr);
  } else {
    RemoveSceneObjects(object);
  }
}

// A negative priority leaves the old one but still makes the object current; an unknown name
// changes nothing. No sort is needed here, as DrawScene sorts the list for each draw.
void Script_priority(const char* object, int32_t priority) {
  const std::string name = object_or_current(object);
  if (SceneEntry* entry = FindSceneObject(name.c_str())) {
    if (priority >= 0) entry->priority = priority;
    SceneCommands().current_object = name;
  }
}

// Kind 0 gives the queued steps to an object; other kinds queue one step, with x and y converted
// to the units that kind works in.
void Script_effect(int32_t kind, int32_t alpha, int32_t red, int32_t green, int32_t blue, const char* text,
                   int32_t easing, double x, double y, double time) {
  scene_command_state_t& commands = SceneCommands();
  if (kind == 0) {
    const std::string name = empty(text) ? commands.current_object : text;
    if (SceneEntry* entry = FindSceneObject(name.c_str())) {
      const int32_t mode = x >= 1 ? static_cast<int32_t>(x) : 0;
      SetEntrySteps(*entry, commands.queue, mode);
      // The steps run once straight away, and an object whose run returns false is removed at
      // once.
      if (!RunEntrySteps(*entry, 0.0)) RemoveSceneObjects(entry->name.c_str());
    }
    // Emptied even when no object was found, so these steps cannot end up on the next object.
    commands.queue.clear();
    return;
  }
  const double s = SceneScale;
  const double ox = SceneRect.left, oy = SceneRect.top;
  if (!effects_on()) time = 0;
  SceneStep step;
  // For both easing and time the value 1000 is taken as 0.
  step.Setup(static_cast<uint32_t>(kind), easing == 1000 ? 0 : easing, time == 1000 ? 0.0 : time, 0.0f, 0.0f);
  switch (kind) {
    case 1:
    case 3:
      // Fractions of the scene become scaled pixels without the scene's origin: x = 0.5 at a scale
      // of 1.5 gives 960. Kind 2 adds the origin and so gives a place on the screen.
      step.first = static_cast<float>(x * 1280 * s);
      step.second = static_cast<float>(y * 720 * s);
      break;
    case 2:
      step.first = static_cast<float>(x * 1280 * s + ox);
      step.second = static_cast<float>(y * 720 * s + oy);
      break;
    case 4:
      // A fraction becomes 0 to 255, cut to a whole number: 0.5 gives 127.
      step.SetInts(static_cast<int32_t>(x * 255), 0);
      break;
    case 5:
    case 14:
      step.first = static_cast<float>(x);
      step.second = static_cast<float>(y);
      break;
    case 6:
      // A fraction of a full turn becomes degrees: 0.25 gives 90.
      step.first = static_cast<float>(x * 360);
      break;
    case 8:
      step.first = static_cast<float>(s * x);
      step.second = static_cast<float>(s * y);
      break;
    case 9:
      step.SetInts(static_cast<int32_t>(x), static_cast<int32_t>(y));
      break;
    case 13:
      step.SetInts(static_cast<int32_t>(x), 0);
      break;
    case 11:
      step.SetInts(static_cast<int32_t>(x), 0);
      step.name = text ? text : "";
      break;
    case 15:
      // The step's volume is scaled by the user's percentage, multiplying before dividing to keep
      // precision: 80 at a setting of 50 gives 40.
      step.SetInts(static_cast<int32_t>(x) * AppSettings.SoundVolume / 100, 0);
      step.name = text ? text : "";
      break;
    case 16:
      step.SetInts(static_cast<int32_t>(static_cast<uint32_t>(alpha & 0xFF) << 24 | (red & 0xFF) << 16 |
                                        (green & 0xFF) << 8 | (blue & 0xFF)),
                   0);
      break;
    default:
      // Kinds without a case, such as 7, keep the zeros given to Setup.
      break;
  }
  scene_state_t& state = SceneState();
  // Read before the step is moved into the queue below.
  if (state.replaying && !system_flag(20)) state.skipped_time += step.duration;
  commands.queue.push_back(std::move(step));
}

int32_t Script_wait(const char* object, bool clear, double seconds) {
  if (clear) {
    SaveSnapshot& snapshot = Snapshot();
    snapshot.page_text.clear();
    // Keeps the low 16 bits and replaces the high ones with bit 16 alone: 0x00230005 becomes
    // 0x00010005.
    snapshot.request = (snapshot.request & 0xFFFFu) | 0x10000u;
  }
  hide_window_and_mark();
  scene_state_t& state = SceneState();
  if (!effects_on() || state.replaying) seconds = 0;
  if (empty(object)) {
    ScenarioRunState& run = Scenario();
    // Skip mode waits 1 ms whatever was asked; otherwise 1.5 seconds gives 1500.
    run.wait_ms = run.skip_mode ? 1 : static_cast<uint32_t>(seconds * 1000);
    if (state.replaying) state.skipped_time += run.wait_ms / 1000.0;
    return 0;
  }
  const std::vector<SceneStep>* steps = nullptr;
  // Layers are searched first, then sprites, then models, so the first kind holding the name
  // decides.
  if (CLayer* layer = FindLayer(object))
    steps = &layer->steps;
  else if (CSprite* sprite = FindSprite(object))
    steps = &sprite->steps;
  else if (CL2DModel* model = FindModel(object))
    steps = &model->steps;
  if (!steps) return 0;
  return steps->empty() ? 1 : 2;
}

// end_time is a point on the clock read by now(), not a length.
void Script_strict_wait(bool skippable, double end_time) {
  hide_window_and_mark();
  ScenarioRunState& run = Scenario();
  const scene_state_t& state = SceneState();
  double until = effects_on() && !state.replaying ? end_time : 0.0;
  // Skip mode puts the end just ahead of the present, so the wait is over almost at once;
  // replaying then overrides this with 0.
  if (run.skip_mode) until = now() + 0.0001;
  if (until < 0) until = 0;
  if (state.replaying) until = 0;
  run.strict_wait_until = until;
  // 0 marks a wait that cannot be skipped, -1 a skippable one with no end time, and 1 a skippable
  // one with an end time.
  run.strict_wait_state = !skippable ? 0 : until == 0 ? -1 : 1;
}

void Script_stand(const char* image, int32_t position, double seconds, int32_t easing) {
  const scene_command_hooks_t& hooks = SceneCommandHooks();
  // The hook also clears the mark it reports, so the cache is emptied once for each mark.
  if (hooks.image_cache_clear_marked && hooks.image_cache_clear_marked()) ClearImageCache();
  const scene_state_t& state = SceneState();
  double fade = 0;
  // A negative length means 0.3 seconds. With effects off, while replaying or in skip mode the
  // fade is 0.
  if (effects_on() && !state.replaying && !Scenario().skip_mode) fade = seconds >= 0 ? seconds : 0.3;
  // Only an empty image at position 1 goes on to the removal below; other calls are passed to the
  // portrait hook.
  if (!empty(image) || position != 1) {
    if (hooks.show_standing_portrait)
      hooks.show_standing_portrait(image ? image : "", position, state.replaying ? 0 : fade, easing,
                                   image ? image : "");
    SceneCommands().current_object = image ? image : "";
    return;
  }
  // Started while the old portraits are still in the list.
  StartCrossFade(fade);
  auto& list = SceneList();
  // The index moves on only when nothing was removed, because a removal shifts the next entry into
  // the same place.
  for (size_t i = 0; i < list.size();) {
    if (list[i]->kind == kSceneFixedLayer || list[i]->kind == kSceneStandingModel)
      RemoveSceneEntry(list[i].get());
    else
      ++i;
  }
}
