// X-file object animation: time advance in 1/30 s steps, the world and frame
// matrices, the two-track cross-fade, and the animation events turned into
// callback keys of compressed sets.
#include "framework/graphics/xobject/x_animation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/xobject/d3d_object.h"
#include "framework/sound/direct_sound.h"
#include "framework/sound/wave_sound.h"
#include "platform/base/mbcs.h"
#include "plib/log.h"
#include "plib/resource_path.h"

namespace {

// Update hands time to the controller in slices no longer than this, so one long frame becomes
// several advances.
constexpr double kStep = 1.0 / 30.0;

const char* object_name(const D3DObject* object) { return object->name ? object->name.get() : "(no name)"; }

// What conversion reads of a set, keyframed or compressed.
struct set_facts_t {
  D3DXPLAYBACK_TYPE playback = D3DXPLAY_LOOP;
  double ticks = 0.0;
  ID3DXKeyframedAnimationSet* keyframed = nullptr;
  ID3DXCompressedAnimationSet* compressed = nullptr;
};

// On success one of keyframed and compressed is set and the other stays null. The pointer is
// borrowed: dynamic_cast adds no reference, so it holds only while the caller keeps the set. A set
// of another kind gives false.
bool facts_of(ID3DXAnimationSet* set, set_facts_t* facts) {
  if (auto* k = dynamic_cast<ID3DXKeyframedAnimationSet*>(set)) {
    facts->keyframed = k;
    facts->playback = k->GetPlaybackType();
    facts->ticks = k->GetSourceTicksPerSecond();
    return true;
  }
  if (auto* c = dynamic_cast<ID3DXCompressedAnimationSet*>(set)) {
    facts->compressed = c;
    facts->playback = c->GetPlaybackType();
    facts->ticks = c->GetSourceTicksPerSecond();
    return true;
  }
  return false;
}

}  // namespace

// The pointer is cleared before Release, so no event is left naming a sound whose reference was
// given up.
x_event_list_t::~x_event_list_t() {
  for (x_event_t& e : events)
    if (e.data.sound) std::exchange(e.data.sound, nullptr)->Release();
}

// Every size check comes before the first write to an output, so a false return leaves the
// caller's variables as they were.
bool ParseXEventRecord(const void* data, size_t size, std::string* name, uint32_t* stop_at_end,
                       std::vector<x_event_t>* events) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  const void* end = data ? std::memchr(bytes, 0, size) : nullptr;
  if (!end) return false;
  // Offset of the first byte after the name's zero: the name "walk" gives 5, and the two head
  // words are then read from byte 5 on.
  const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes) + 1;
  if (size - at < 8) return false;
  uint32_t head[2];
  // Copied rather than read through a pointer, because the length of the name leaves these words
  // at an arbitrary alignment.
  std::memcpy(head, bytes + at, 8);
  const size_t left = size - at - 8;
  // Dividing the space left avoids the overflow that count * 12 could have. With 30 bytes left, a
  // count of 2 passes and 3 is refused.
  if (head[1] > left / 12) return false;
  name->assign(reinterpret_cast<const char*>(bytes), at - 1);
  *stop_at_end = head[0];
  events->resize(head[1]);
  for (uint32_t i = 0; i < head[1]; ++i) {
    uint32_t v[3];
    std::memcpy(v, bytes + at + 8 + size_t{i} * 12, 12);
    (*events)[i] = x_event_t{v[0], {v[1], v[2], nullptr}};
  }
  return true;
}

// A null name becomes an empty string. Keys looked up in animation_names have to pass through
// here, as FindAnimation does.
std::string LowerAnimationName(const char* name) {
  std::string lower = name ? name : "";
  platform::mbs_lower(lower.data(), lower.size());
  return lower;
}

// Forwards the controller's callback to the object. The result is S_OK even for events the object
// ignores.
HRESULT D3DObjectHandler::HandleCallback(UINT track, void* callback_data) {
  if (object_) object_->HandleCallback(track, callback_data);
  return S_OK;
}

// --- Records read while loading --------------------------------------------------

HRESULT D3DObject::ReadEventRecord(const void* data, size_t size) {
  // The list is filled and its sounds loaded before it enters the map, because the map holds its
  // lists as const.
  std::string set_name;
  auto list = std::make_shared<x_event_list_t>();
  if (!ParseXEventRecord(data, size, &set_name, &list->stop_at_end, &list->events)) {
    LogD3DError("D3DObjLoadUserData::LoadTopLevelData", E_FAIL);
    return E_FAIL;
  }
  for (x_event_t& e : list->events) {
    if (e.data.kind != kXEventSound) continue;
    char sound_name[32];
    // A value of 7 asks for the resource "se007".
    std::snprintf(sound_name, sizeof sound_name, "se%03d", e.data.value);
    const char* sound_path = GetResourcePath(RESOURCE_FOLDER::SOUND, sound_name);
    DSSound* sound = nullptr;
    // A sound that can't be found or loaded doesn't fail the record. Its event stays with a null
    // sound, and HandleCallback then passes it to event_callback instead of playing it.
    if (sound_path && GetDirectSound() && FAILED(LoadWaveSound(sound_path, &sound, 128, 0, 1.0f)))
      sound = nullptr;
    e.data.sound = sound;
  }
  if (!event_map) event_map = std::make_unique<x_event_map_t>();
  // If the name is already in the map, emplace keeps the earlier list. The new one is destroyed,
  // and its destructor releases the sounds just loaded.
  event_map->emplace(std::move(set_name), std::move(list));
  return S_OK;
}

// --- Time ----------------------------------------------------------------------------

void D3DObject::UpdateFrames(D3DXFRAME* frame, const D3DXMATRIX& parent) {
  // Siblings are walked by the loop and children by recursion, so the call depth follows the depth
  // of the tree, not its width. A frame's combined matrix must be ready before its children are
  // visited, since it is their parent matrix.
  for (; frame; frame = frame->pFrameSibling) {
    auto* f = static_cast<D3DObjectFrame*>(frame);
    D3DXMatrixMultiply(&f->combined, &f->TransformationMatrix, &parent);
    UpdateFrames(f->pFrameFirstChild, f->combined);
  }
}

// The three stages run in this order because each of the first two marks the frames dirty for the
// last one. An object with no flag set and no time to advance does no matrix work.
HRESULT D3DObject::Update(double elapsed) {
  if (controller && (elapsed > 0 || (flags & kObjectAdvanceAlways))) {
    animation_time += elapsed;
    // An elapsed time of 0.05 gives one step of 1/30 s and a rest of 1/60 s.
    const double rest = std::fmod(elapsed, kStep);
    const auto steps = static_cast<int64_t>((elapsed - rest) / kStep);
    for (int64_t i = 0; i < steps; ++i) controller->AdvanceTime(kStep, callback_handler.get());
    // Runs even when the rest is 0, which lets an elapsed time of 0 still apply a newly set track
    // or position.
    controller->AdvanceTime(rest, callback_handler.get());
    // The flag works as a request for a single advance: it is cleared here and has to be set again
    // for the next one.
    flags = (flags & ~kObjectAdvanceAlways) | kObjectFramesDirty;
  }
  if (flags & kObjectWorldDirty) {
    D3DXMATRIX s, ry, rx, rz, t;
    D3DXMatrixScaling(&s, scale.x, scale.y, scale.z);
    D3DXMatrixRotationY(&ry, rotation.y);
    D3DXMatrixRotationX(&rx, rotation.x);
    D3DXMatrixRotationZ(&rz, rotation.z);
    D3DXMatrixTranslation(&t, position.x, position.y, position.z);
    // D3DX treats vectors as rows, so the leftmost matrix acts first: base, scale, then the Y, X
    // and Z rotations, then translation. With translation last, position is neither scaled nor
    // rotated.
    D3DXMatrixMultiply(&world_matrix, &base_matrix, &s);
    D3DXMatrixMultiply(&world_matrix, &world_matrix, &ry);
    D3DXMatrixMultiply(&world_matrix, &world_matrix, &rx);
    D3DXMatrixMultiply(&world_matrix, &world_matrix, &rz);
    D3DXMatrixMultiply(&world_matrix, &world_matrix, &t);
    flags = (flags & ~kObjectWorldDirty) | kObjectFramesDirty;
  }
  if (flags & kObjectFramesDirty) {
    // A worker may be reading this object's combined matrices; other
    // objects' jobs go on while this one's frames change.
    skinning::skin_pool_t& pool = skinning::SkinningPool();
    // The callback answers false for a mesh whose skinning job is busy, and only then are the
    // pool's workers run before the matrices are overwritten. Pending jobs that belong to other
    // objects alone don't cause this.
    if (pool.jobs_pending() &&
        !EnumFrames(
            frame_root,
            [](D3DObject*, D3DXFRAME*, D3DXMESHCONTAINER* c, void* p) {
              return !static_cast<skinning::skin_pool_t*>(p)->busy(static_cast<D3DMesh*>(c)->skin_job());
            },
            &pool))
      pool.RunUpdateWorkers();
    UpdateFrames(frame_root, world_matrix);
    flags &= ~kObjectFramesDirty;
  }
  return 0;
}

// --- Animation change -----------------------------------------------------------------

HRESULT D3DObject::ChangeAnimation(int32_t index, double fade) {
  // The new set goes on the track not in use, then the change is either a cut or a linear fade
  // between the two tracks. The object's own record of the animation is updated only at the end,
  // after the checked calls have succeeded.
  if (!controller || index < 0) return E_FAIL;
  const UINT cur = current_track;
  // Flips between track 0 and track 1.
  const UINT next = cur ^ 1u;
  const double now = controller->GetTime();
  ID3DXAnimationSet* set = nullptr;
  HRESULT hr = controller->GetAnimationSet(static_cast<UINT>(index), &set);
  if (FAILED(hr)) return hr;
  hr = controller->SetTrackAnimationSet(next, set);
  const double period = set->GetPeriod();
  // Gives back the reference from GetAnimationSet; the track holds its own. It comes before the
  // check of hr so that the failing path releases the set too.
  set->Release();
  if (FAILED(hr)) return hr;
  // A fade can't outlast the new set: 0.5 s asked for a set of 0.3 s becomes 0.3 s.
  fade = std::min(fade, period);
  // With no earlier animation there is no pose to fade from, so the change is a cut.
  if (current_animation == -1) fade = 0;
  // Keys left from an unfinished fade would still fire otherwise, for instance disabling the track
  // that is about to become current.
  controller->UnkeyAllTrackEvents(cur);
  controller->UnkeyAllTrackEvents(next);
  if (fade <= 0) {
    controller->SetTrackEnable(cur, FALSE);
    controller->SetTrackSpeed(cur, 0.0f);
    controller->SetTrackWeight(cur, 0.0f);
    controller->SetTrackEnable(next, TRUE);
    controller->SetTrackPosition(next, 0.0);
    controller->SetTrackSpeed(next, 1.0f);
    controller->SetTrackWeight(next, 1.0f);
  } else {
    D3DXTRACK_DESC desc{};
    if (SUCCEEDED(controller->GetTrackDesc(cur, &desc))) {
      // Held at its very end, the old pose must not wrap to the first frame.
      if (desc.Position >= current_period)
        controller->SetTrackPosition(
            cur, std::max(0.0, std::nextafter(current_period, -std::numeric_limits<double>::infinity())));
      // ResetAnimation leaves a finished track disabled. It must be enabled again for its pose to
      // take part in the blend.
      if (!desc.Enable) controller->SetTrackEnable(cur, TRUE);
    }
    // The old pose stands still while its weight falls; only the new track moves during the fade.
    controller->SetTrackSpeed(cur, 0.0f);
    // Key times are in the controller's global time, hence now + fade. The Key calls return an
    // event handle, and 0 means failure.
    if (!controller->KeyTrackEnable(cur, FALSE, now + fade)) return E_FAIL;
    if (!controller->KeyTrackWeight(cur, 0.0f, now, fade, D3DXTRANSITION_LINEAR)) return E_FAIL;
    controller->SetTrackEnable(next, TRUE);
    controller->SetTrackPosition(next, 0.0);
    controller->SetTrackSpeed(next, 1.0f);
    if (!controller->KeyTrackWeight(next, 1.0f, now, fade, D3DXTRANSITION_LINEAR)) return E_FAIL;
  }
  current_animation = index;
  current_period = period;
  animation_time = 0.0;
  // HandleCallback tests these marks, so events of the outgoing track are ignored from here on,
  // although it still shows in the fade.
  track_active[cur] = 0;
  track_active[next] = 1;
  flags |= kObjectAdvanceAlways;
  current_track = next;
  return S_OK;
}

HRESULT D3DObject::SetAnimation(int32_t index, double fade) {
  const HRESULT hr = ChangeAnimation(index, fade);
  if (FAILED(hr))
    LogPrintf("%s: %s \"%s:%d\"", "D3DObject::SetAnimation", DXGetErrorStringA(hr), object_name(this), index);
  return hr;
}

// A null name picks set 0, whereas FindAnimation answers -1 for null. An unknown name fails before
// any track is touched.
HRESULT D3DObject::SetAnimation(const char* set_name, double fade) {
  const int32_t index = set_name ? FindAnimation(set_name) : 0;
  const HRESULT hr = index < 0 ? E_FAIL : ChangeAnimation(index, fade);
  if (FAILED(hr))
    LogPrintf("%s: %s \"%s:%s\"", "D3DObject::SetAnimation", DXGetErrorStringA(hr), object_name(this),
              set_name ? set_name : "(NULL)");
  return hr;
}

// Only the track is disabled. Its position and current_animation remain, so a later
// ChangeAnimation can still fade out of this pose.
HRESULT D3DObject::ResetAnimation() {
  HRESULT hr = controller ? controller->SetTrackEnable(current_track, FALSE) : E_FAIL;
  if (SUCCEEDED(hr))
    track_active[current_track] = 0;
  else
    LogD3DError("D3DObject::ResetAnimation", hr);
  return hr;
}

// Without a controller, or for a null or unknown name, the answer is the period of the current
// animation. A known set that can't be fetched gives -1.0.
double D3DObject::GetAnimationPeriod(const char* set_name) {
  const int32_t index = controller ? FindAnimation(set_name) : -1;
  if (index < 0) return current_period;
  ID3DXAnimationSet* set = nullptr;
  if (FAILED(controller->GetAnimationSet(static_cast<UINT>(index), &set)) || !set) return -1.0;
  const double period = set->GetPeriod();
  set->Release();
  return period;
}

int32_t D3DObject::FindAnimation(const char* set_name) const {
  if (!set_name) return -1;
  const auto it = animation_names.find(LowerAnimationName(set_name));
  return it == animation_names.end() ? -1 : it->second;
}

// A result of 0.0 can mean the start of the track, a missing controller or a failed query.
double D3DObject::GetTrackTime() {
  D3DXTRACK_DESC desc{};
  if (!controller || FAILED(controller->GetTrackDesc(current_track, &desc))) return 0.0;
  return desc.Position;
}

HRESULT D3DObject::SetTrackTime(double time) {
  if (!controller) return E_FAIL;
  const HRESULT hr = controller->SetTrackPosition(current_track, time);
  // Makes the next Update apply the new position even if no time passes.
  if (SUCCEEDED(hr)) flags |= kObjectAdvanceAlways;
  return hr;
}

// --- Events ----------------------------------------------------------------------------

HRESULT D3DObject::AssignEvent() {
  // Rebuilds each set as a compressed one carrying callback keys, as key times can only be given
  // when such a set is created. All sets are converted first and swapped afterwards, so the
  // indices stay put while the controller is being read.
  if (!controller) {
    LogD3DError("D3DObject::AssignEvent", E_FAIL);
    return E_FAIL;
  }
  const UINT count = controller->GetNumAnimationSets();
  std::vector<ID3DXAnimationSet*> old_sets(count, nullptr);
  std::vector<ID3DXCompressedAnimationSet*> new_sets(count, nullptr);
  for (UINT i = 0; i < count; ++i) {
    if (FAILED(controller->GetAnimationSet(i, &old_sets[i])) || !old_sets[i]) continue;
    ID3DXAnimationSet* set = old_sets[i];
    set_facts_t facts;
    // A set that can't be converted keeps a null entry in new_sets and stays registered as it is.
    if (!facts_of(set, &facts)) continue;
    const double period = set->GetPeriod();
    ID3DXBuffer* data = nullptr;
    HRESULT hr = E_FAIL;
    // The first run compresses the keyframed sets. Once kObjectSetsCompressed is set, a later run
    // takes the data out of the compressed sets and only renews the keys.
    if (!(flags & kObjectSetsCompressed) && facts.keyframed)
      hr = facts.keyframed->Compress(D3DXCOMPRESS_DEFAULT, 0.0f, nullptr, &data);
    else if (facts.compressed)
      hr = facts.compressed->GetCompressedData(&data);
    if (FAILED(hr)) continue;
    std::vector<D3DXKEY_CALLBACK> keys;
    if (event_map) {
      // Event lists are matched by the exact set name, without the lower-casing that FindAnimation
      // uses.
      const auto it = event_map->find(set->GetName());
      if (it != event_map->end())
        for (const x_event_t& e : it->second->events)
          keys.push_back({static_cast<float>(e.time), const_cast<x_event_data_t*>(&e.data)});
    }
    // The end key, told apart by its null data, lies 1/30 s before the end. For a period of 2 s at
    // 4800 ticks per second that is 9600 - 160 = tick 9440.
    keys.push_back({static_cast<float>(period * facts.ticks - facts.ticks / 30.0), nullptr});
    hr = D3DXCreateCompressedAnimationSet(set->GetName(), facts.ticks, facts.playback, data,
                                          static_cast<UINT>(keys.size()), keys.data(), &new_sets[i]);
    if (data) data->Release();
    if (FAILED(hr)) new_sets[i] = nullptr;
  }
  // Replaced set by set, so each new set takes its old index.
  for (UINT i = 0; i < count; ++i) {
    if (new_sets[i] && SUCCEEDED(controller->UnregisterAnimationSet(old_sets[i])))
      controller->RegisterAnimationSet(new_sets[i]);
    // The controller keeps its own reference to a registered set, so both local references are
    // dropped whether or not the swap took place.
    if (new_sets[i]) new_sets[i]->Release();
    if (old_sets[i]) old_sets[i]->Release();
  }
  flags |= kObjectSetsCompressed | kObjectAdvanceAlways;
  animation_time = 0.0;
  controller->ResetTime();
  if (!callback_handler) callback_handler = std::make_unique<D3DObjectHandler>(this);
  BuildAnimationNames();
  return S_OK;
}

// Null data means the end key and decides whether the pose is held; other data is an event record
// from event_map. Sounds are played here, and what remains goes to event_callback.
void D3DObject::HandleCallback(UINT track, void* callback_data) {
  if (track > 1 || !track_active[track] || !controller) return;
  std::string set_name;
  ID3DXAnimationSet* set = nullptr;
  // The name belongs to the set, so it is copied before the reference is released.
  if (SUCCEEDED(controller->GetTrackAnimationSet(track, &set)) && set) {
    set_name = set->GetName();
    set->Release();
  }
  const auto* data = static_cast<const x_event_data_t*>(callback_data);
  if (!data) {
    bool hold = false;
    // Once there is an event map it decides alone: a set missing from it doesn't hold through
    // kObjectStopAtEnd. kObjectPlayOnce holds in both cases.
    if (event_map) {
      const auto it = event_map->find(set_name);
      hold = it != event_map->end() && it->second->stop_at_end == 1;
    } else {
      hold = (flags & kObjectStopAtEndMask) == kObjectStopAtEnd;
    }
    hold = hold || (flags & kObjectPlayOnce) != 0;
    if (hold) {
      // The track is parked at current_period with full weight, then disabled by ResetAnimation.
      // ChangeAnimation recognises that position when it fades out of the held pose.
      controller->SetTrackEnable(current_track, TRUE);
      controller->SetTrackPosition(current_track, current_period);
      controller->SetTrackSpeed(current_track, 1.0f);
      controller->SetTrackWeight(current_track, 1.0f);
      ResetAnimation();
    }
  }
  if (track != current_track) track_active[track] = 0;
  // Tested after the hold, so a quiet object still stops at its end but plays no sound and calls
  // nobody.
  if (flags & kObjectQuiet) return;
  if (data && data->kind == kXEventSound && data->sound) {
    if (IDirectSoundBuffer8* buffer = data->sound->Buffer()) buffer->Play(0, 0, 0);
    return;
  }
  if (event_callback) event_callback(this, set_name.c_str(), data, event_user_data);
}
