// The animation controller: tracks playing animation sets, keyed track
// events on a global clock, callback keys, and the blended pose written into
// registered frame matrices.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/d3dx9/backend/com_ref.h"
#include "platform/d3dx9/d3dx9anim.h"

namespace {

using platform::d3dx9::com_object_t;
using platform::d3dx9::com_ref_t;

// One registered target of the blend. The pointers belong to the caller and are written on each
// AdvanceTime that gives the output a pose, so they must stay valid as long as the controller
// does. Any of them may be null, and that part is then left out.
struct output_t {
  std::string name;
  D3DXMATRIX* matrix;
  D3DXVECTOR3* scale;
  D3DXQUATERNION* rotation;
  D3DXVECTOR3* translation;
};

// A playback slot. `outputs` is the cached name lookup made by map_outputs, indexed like the
// animations of `set`, so it has to be rebuilt whenever the set or the list of registered outputs
// changes.
struct track_t {
  ID3DXAnimationSet* set = nullptr;  // one reference
  // A track starts disabled, at weight 1, speed 1 and position 0, so a set assigned to it does not
  // move or show until the track is enabled.
  D3DXTRACK_DESC desc{D3DXPRIORITY_LOW, 1.0f, 1.0f, 0.0, FALSE};
  // Output index of each animation of the set (-1: no such output).
  std::vector<int> outputs;
};

// The blend of one output so far.
struct pose_t {
  // Scale and translation are sums of value times weight, divided by `weight` only at the end; the
  // rotation is a finished blend at every step.
  D3DXVECTOR3 scale{0, 0, 0};
  D3DXQUATERNION rotation{0, 0, 0, 1};
  D3DXVECTOR3 translation{0, 0, 0};
  // Sum of the weights added so far; 0 means no track has reached this output.
  float weight = 0.0f;
};

// A keyed change waiting or in progress. StartTime is on the controller's global clock, not the
// position of a track.
struct event_t {
  D3DXEVENTHANDLE handle;
  D3DXEVENT_DESC desc;
  bool started = false;
  double from = 0.0;  // value when the event started
};

// AdvanceTime drives everything: it moves the clock, applies the due events to the track
// descriptions, moves the tracks and then writes the blended pose. The setters only change stored
// state, so their effect on the outputs shows at the next AdvanceTime.
class controller_t final : public com_object_t<ID3DXAnimationController> {
 public:
  controller_t(UINT max_outputs, UINT max_sets, UINT max_tracks, UINT max_events)
      : max_outputs_(max_outputs), max_sets_(max_sets), max_events_(max_events), tracks_(max_tracks) {}

  ~controller_t() override {
    // Tracks hold references of their own, apart from those in `sets_`, because a track may play a
    // set that was not registered. Both lists have to be released.
    for (track_t& t : tracks_)
      if (t.set) t.set->Release();
    for (ID3DXAnimationSet* s : sets_) s->Release();
  }

  UINT GetMaxNumAnimationOutputs() override { return max_outputs_; }
  UINT GetMaxNumAnimationSets() override { return max_sets_; }
  UINT GetMaxNumTracks() override { return static_cast<UINT>(tracks_.size()); }
  UINT GetMaxNumEvents() override { return max_events_; }

  HRESULT RegisterAnimationOutput(const char* name, D3DXMATRIX* matrix, D3DXVECTOR3* scale,
                                  D3DXQUATERNION* rotation, D3DXVECTOR3* translation) override {
    if (!name) return D3DERR_INVALIDCALL;
    for (output_t& o : outputs_)
      if (o.name == name) {
        // Replacing an entry in place keeps its index, so the cached track mappings stay right and
        // need no rebuild. It also works when the output list is full.
        o = {name, matrix, scale, rotation, translation};
        return S_OK;
      }
    if (outputs_.size() >= max_outputs_) return D3DERR_INVALIDCALL;
    outputs_.push_back({name, matrix, scale, rotation, translation});
    // A new output may match animations of sets already on tracks, whose entries have been -1
    // until now.
    for (track_t& t : tracks_) map_outputs(t);
    return S_OK;
  }

  HRESULT RegisterAnimationSet(ID3DXAnimationSet* set) override {
    if (!set) return D3DERR_INVALIDCALL;
    if (std::find(sets_.begin(), sets_.end(), set) != sets_.end()) return D3DERR_INVALIDCALL;
    if (sets_.size() >= max_sets_) return D3DERR_INVALIDCALL;
    set->AddRef();
    // The slot freed by the last unregistering is filled first, so the sets behind it get their
    // old indices back. With A, B, C, removing B and registering D gives A, D, C rather than A, C,
    // D. Only the latest freed slot is remembered.
    if (free_slot_ >= 0 && static_cast<size_t>(free_slot_) <= sets_.size()) {
      sets_.insert(sets_.begin() + free_slot_, set);
    } else {
      sets_.push_back(set);
    }
    free_slot_ = -1;
    return S_OK;
  }

  HRESULT UnregisterAnimationSet(ID3DXAnimationSet* set) override {
    auto it = std::find(sets_.begin(), sets_.end(), set);
    if (it == sets_.end()) return D3DERR_INVALIDCALL;
    free_slot_ = static_cast<int>(it - sets_.begin());
    sets_.erase(it);
    // Tracks playing it let it go.
    for (track_t& t : tracks_)
      if (t.set == set) {
        // The reference in `sets_` still keeps the set alive during this loop; it is given up only
        // after the last track has let go.
        t.set->Release();
        t.set = nullptr;
        t.outputs.clear();
      }
    set->Release();
    return S_OK;
  }

  UINT GetNumAnimationSets() override { return static_cast<UINT>(sets_.size()); }
  HRESULT GetAnimationSet(UINT index, ID3DXAnimationSet** set) override {
    if (!set || index >= sets_.size()) return D3DERR_INVALIDCALL;
    sets_[index]->AddRef();
    *set = sets_[index];
    return S_OK;
  }
  HRESULT GetAnimationSetByName(const char* name, ID3DXAnimationSet** set) override {
    if (!name || !set) return D3DERR_INVALIDCALL;
    for (ID3DXAnimationSet* s : sets_)
      if (std::string_view(s->GetName()) == name) {
        s->AddRef();
        *set = s;
        return S_OK;
      }
    return D3DERR_NOTFOUND;
  }

  // Events are applied before the tracks move, so a value that changes in this step counts for the
  // whole step: a speed keyed to 2 with no duration, falling due in a step of 0.5, moves the track
  // by 1.0. Callbacks fire before the outputs are written.
  HRESULT AdvanceTime(double seconds, ID3DXAnimationCallbackHandler* handler) override {
    time_ += seconds;
    apply_events();
    for (UINT i = 0; i < tracks_.size(); ++i) {
      track_t& t = tracks_[i];
      // A disabled track keeps its position and resumes from there when enabled.
      if (!t.desc.Enable) continue;
      const double from = t.desc.Position;
      t.desc.Position += seconds * t.desc.Speed;
      // Callbacks fire only for forward movement; a track that stands still or runs backwards
      // fires none.
      if (handler && t.set && t.desc.Position > from) fire_callbacks(i, from, t.desc.Position, handler);
    }
    write_outputs();
    return S_OK;
  }

  HRESULT ResetTime() override {
    // Pending events keep their place relative to the new zero.
    for (event_t& e : events_) e.desc.StartTime -= time_;
    time_ = 0.0;
    return S_OK;
  }
  double GetTime() override { return time_; }

  HRESULT SetTrackAnimationSet(UINT track, ID3DXAnimationSet* set) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    track_t& t = tracks_[track];
    // The new reference is taken before the old one is released, so setting the set a track
    // already plays cannot destroy it in between. A null set empties the track.
    if (set) set->AddRef();
    if (t.set) t.set->Release();
    t.set = set;
    map_outputs(t);
    return S_OK;
  }
  HRESULT GetTrackAnimationSet(UINT track, ID3DXAnimationSet** set) override {
    if (track >= tracks_.size() || !set) return D3DERR_INVALIDCALL;
    *set = tracks_[track].set;
    // An empty track is a success with a null set, so callers must check the pointer as well as
    // the result.
    if (*set) (*set)->AddRef();
    return S_OK;
  }
  HRESULT SetTrackPriority(UINT track, D3DXPRIORITY_TYPE priority) override {
    return set_desc(track, [&](D3DXTRACK_DESC& d) { d.Priority = priority; });
  }
  HRESULT SetTrackSpeed(UINT track, float speed) override {
    return set_desc(track, [&](D3DXTRACK_DESC& d) { d.Speed = speed; });
  }
  HRESULT SetTrackWeight(UINT track, float weight) override {
    return set_desc(track, [&](D3DXTRACK_DESC& d) { d.Weight = weight; });
  }
  HRESULT SetTrackPosition(UINT track, double position) override {
    return set_desc(track, [&](D3DXTRACK_DESC& d) { d.Position = position; });
  }
  HRESULT SetTrackEnable(UINT track, BOOL enable) override {
    return set_desc(track, [&](D3DXTRACK_DESC& d) { d.Enable = enable ? TRUE : FALSE; });
  }
  HRESULT SetTrackDesc(UINT track, const D3DXTRACK_DESC* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    return set_desc(track, [&](D3DXTRACK_DESC& d) { d = *desc; });
  }
  HRESULT GetTrackDesc(UINT track, D3DXTRACK_DESC* desc) override {
    if (track >= tracks_.size() || !desc) return D3DERR_INVALIDCALL;
    *desc = tracks_[track].desc;
    return S_OK;
  }
  HRESULT SetPriorityBlend(float blend) override {
    priority_blend_ = blend;
    return S_OK;
  }
  float GetPriorityBlend() override { return priority_blend_; }

  D3DXEVENTHANDLE KeyTrackSpeed(UINT track, float speed, double start, double duration,
                                D3DXTRANSITION_TYPE transition) override {
    D3DXEVENT_DESC d{};
    d.Type = D3DXEVENT_TRACKSPEED;
    d.Speed = speed;
    return key(track, d, start, duration, transition);
  }
  D3DXEVENTHANDLE KeyTrackWeight(UINT track, float weight, double start, double duration,
                                 D3DXTRANSITION_TYPE transition) override {
    D3DXEVENT_DESC d{};
    d.Type = D3DXEVENT_TRACKWEIGHT;
    d.Weight = weight;
    return key(track, d, start, duration, transition);
  }
  D3DXEVENTHANDLE KeyTrackPosition(UINT track, double position, double start) override {
    D3DXEVENT_DESC d{};
    d.Type = D3DXEVENT_TRACKPOSITION;
    d.Position = position;
    return key(track, d, start, 0.0, D3DXTRANSITION_LINEAR);
  }
  D3DXEVENTHANDLE KeyTrackEnable(UINT track, BOOL enable, double start) override {
    D3DXEVENT_DESC d{};
    d.Type = D3DXEVENT_TRACKENABLE;
    d.Enable = enable;
    return key(track, d, start, 0.0, D3DXTRANSITION_LINEAR);
  }
  D3DXEVENTHANDLE KeyPriorityBlend(float blend, double start, double duration,
                                   D3DXTRANSITION_TYPE transition) override {
    D3DXEVENT_DESC d{};
    d.Type = D3DXEVENT_PRIORITYBLEND;
    d.Weight = blend;
    // Track 0 is only a filler here; a priority blend belongs to the whole controller, and
    // UnkeyAllTrackEvents skips it by its type.
    return key(0, d, start, duration, transition);
  }
  HRESULT UnkeyEvent(D3DXEVENTHANDLE event) override {
    auto it =
        std::find_if(events_.begin(), events_.end(), [&](const event_t& e) { return e.handle == event; });
    if (it == events_.end()) return D3DERR_INVALIDCALL;
    events_.erase(it);
    return S_OK;
  }
  HRESULT UnkeyAllTrackEvents(UINT track) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    std::erase_if(events_, [&](const event_t& e) {
      return e.desc.Type != D3DXEVENT_PRIORITYBLEND && e.desc.Track == track;
    });
    return S_OK;
  }
  HRESULT UnkeyAllPriorityBlends() override {
    std::erase_if(events_, [](const event_t& e) { return e.desc.Type == D3DXEVENT_PRIORITYBLEND; });
    return S_OK;
  }
  // An event counts as current from the AdvanceTime that starts it until the one that finishes and
  // removes it. An event whose start has passed but which no AdvanceTime has seen yet is not
  // reported.
  D3DXEVENTHANDLE GetCurrentTrackEvent(UINT track, D3DXEVENT_TYPE type) override {
    for (const event_t& e : events_)
      if (e.desc.Track == track && e.desc.Type == type && e.started) return e.handle;
    return 0;
  }
  HRESULT ValidateEvent(D3DXEVENTHANDLE event) override {
    for (const event_t& e : events_)
      if (e.handle == event) return S_OK;
    return D3DERR_INVALIDCALL;
  }
  HRESULT GetEventDesc(D3DXEVENTHANDLE event, D3DXEVENT_DESC* desc) override {
    if (!desc) return D3DERR_INVALIDCALL;
    for (const event_t& e : events_)
      if (e.handle == event) {
        *desc = e.desc;
        return S_OK;
      }
    return D3DERR_INVALIDCALL;
  }

  // Copies the sets, the track states, the clock and the priority blend. Outputs and keyed events
  // are not carried over: the clone writes nothing until outputs are registered on it, which also
  // maps its tracks. Tracks beyond `max_tracks` are dropped, while too small a `max_sets` is
  // refused.
  HRESULT CloneAnimationController(UINT max_outputs, UINT max_sets, UINT max_tracks, UINT max_events,
                                   ID3DXAnimationController** copy) override {
    if (!copy || max_sets < sets_.size()) return D3DERR_INVALIDCALL;
    com_ref_t<controller_t> c(new controller_t(max_outputs, max_sets, max_tracks, max_events));
    for (ID3DXAnimationSet* s : sets_) c->RegisterAnimationSet(s);
    for (UINT i = 0; i < max_tracks && i < tracks_.size(); ++i) {
      c->SetTrackAnimationSet(i, tracks_[i].set);
      c->tracks_[i].desc = tracks_[i].desc;
    }
    c->time_ = time_;
    c->priority_blend_ = priority_blend_;
    *copy = c.detach();
    return S_OK;
  }

 private:
  template <typename F>
  HRESULT set_desc(UINT track, F change) {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    change(tracks_[track].desc);
    return S_OK;
  }

  // Resolves animation names to output indices once, so that write_outputs needs no string
  // compares. Output names are unique, since registering a known name replaces its entry, so at
  // most one output matches.
  void map_outputs(track_t& t) {
    t.outputs.clear();
    if (!t.set) return;
    const UINT n = t.set->GetNumAnimations();
    t.outputs.resize(n, -1);
    for (UINT a = 0; a < n; ++a) {
      const char* name = nullptr;
      // An animation whose name cannot be read keeps -1 and is skipped when blending.
      if (FAILED(t.set->GetAnimationNameByIndex(a, &name)) || !name) continue;
      for (size_t o = 0; o < outputs_.size(); ++o)
        if (outputs_[o].name == name) t.outputs[a] = static_cast<int>(o);
    }
  }

  // Common end of the Key methods. Returns 0 when the track is out of range, the event list is
  // full or the duration is invalid. The start may lie in the past; the event then takes effect at
  // the next AdvanceTime.
  D3DXEVENTHANDLE key(UINT track, D3DXEVENT_DESC desc, double start, double duration,
                      D3DXTRANSITION_TYPE transition) {
    if (desc.Type != D3DXEVENT_PRIORITYBLEND && track >= tracks_.size()) return 0;
    // Written as a negated comparison so that a NaN duration is refused along with negative ones.
    if (events_.size() >= max_events_ || !(duration >= 0.0)) return 0;
    desc.Track = track;
    desc.StartTime = start;
    desc.Duration = duration;
    desc.Transition = transition;
    // 0 means failure to callers, so the counter skips it when it wraps.
    if (++next_handle_ == 0) ++next_handle_;
    events_.push_back({next_handle_, desc});
    return next_handle_;
  }

  // Brings every keyed value to the current global time; finished events go.
  void apply_events() {
    // Earlier starts first, so a later event of the same kind wins.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const event_t& a, const event_t& b) { return a.desc.StartTime < b.desc.StartTime; });
    for (event_t& e : events_) {
      if (e.desc.StartTime > time_) continue;
      // Safe to index: key checked the track number and the number of tracks is fixed at
      // construction. The null pointer for priority blends is not touched by their cases below.
      D3DXTRACK_DESC* d = e.desc.Type == D3DXEVENT_PRIORITYBLEND ? nullptr : &tracks_[e.desc.Track].desc;
      // The starting value is read when the event begins, not when it is keyed, so the transition
      // continues from whatever the track has by then.
      if (!e.started) {
        e.started = true;
        switch (e.desc.Type) {
          case D3DXEVENT_TRACKSPEED:
            e.from = d->Speed;
            break;
          case D3DXEVENT_TRACKWEIGHT:
            e.from = d->Weight;
            break;
          case D3DXEVENT_PRIORITYBLEND:
            e.from = priority_blend_;
            break;
          default:
            break;
        }
      }
      // Progress from 0 to 1. Weight 1 keyed to 0 from time 2 over 4 seconds gives s = 0.25 at
      // time 3 and a weight of 0.75. With no duration, s is 1 at once, which also avoids dividing
      // by zero.
      double s = e.desc.Duration > 0 ? (time_ - e.desc.StartTime) / e.desc.Duration : 1.0;
      s = std::clamp(s, 0.0, 1.0);
      // Smooths both ends of the transition: s = 0.25 becomes 0.15625, while 0, 0.5 and 1 stay as
      // they are.
      if (e.desc.Transition == D3DXTRANSITION_EASEINEASEOUT) s = s * s * (3.0 - 2.0 * s);
      switch (e.desc.Type) {
        case D3DXEVENT_TRACKSPEED:
          d->Speed = static_cast<float>(e.from + (e.desc.Speed - e.from) * s);
          break;
        case D3DXEVENT_TRACKWEIGHT:
          d->Weight = static_cast<float>(e.from + (e.desc.Weight - e.from) * s);
          break;
        case D3DXEVENT_PRIORITYBLEND:
          priority_blend_ = static_cast<float>(e.from + (e.desc.Weight - e.from) * s);
          break;
        case D3DXEVENT_TRACKPOSITION:
          d->Position = e.desc.Position;
          break;
        case D3DXEVENT_TRACKENABLE:
          d->Enable = e.desc.Enable;
          break;
      }
    }
    // Removed only after the loop has applied them, so an event that starts and ends within one
    // long step still leaves its final value.
    std::erase_if(events_,
                  [&](const event_t& e) { return e.started && time_ >= e.desc.StartTime + e.desc.Duration; });
  }

  // Keys at positions in [from, to) of the track, in order.
  void fire_callbacks(UINT index, double from, double to, ID3DXAnimationCallbackHandler* handler) {
    DWORD flags = 0;
    double at = from;
    // A track that wraps often still fires each key once per pass; the cap
    // only guards against a set that answers the same key forever.
    for (int guard = 0; guard < 100000; ++guard) {
      // Read again on each pass, because the handler may have changed or removed the track's set.
      ID3DXAnimationSet* set = tracks_[index].set;
      if (!set) return;
      double key_at = 0.0;
      void* data = nullptr;
      // A key exactly at `to` is left for the next advance, which begins there and includes its
      // starting position. Moving from 0 to 1 and then to 2 thus fires a key at 1 once, in the
      // second step.
      if (FAILED(set->GetCallback(at, flags, &key_at, &data)) || key_at >= to || key_at < at) return;
      handler->HandleCallback(index, data);
      at = key_at;
      // After the first hit the search must skip the position just fired, or it would find the
      // same key again.
      flags = D3DXCALLBACK_SEARCH_EXCLUDING_INITIAL_POSITION;
    }
  }

  // Blends the enabled tracks into one pose per output, then writes the poses out. Weights are
  // relative: they are divided by their sum, so a lone track at weight 0.5 still gives its full
  // pose.
  void write_outputs() {
    poses_.assign(outputs_.size(), pose_t{});
    for (track_t& t : tracks_) {
      if (!t.desc.Enable || !t.set || t.desc.Weight <= 0.0f) continue;
      const double periodic = t.set->GetPeriodicPosition(t.desc.Position);
      for (size_t a = 0; a < t.outputs.size(); ++a) {
        if (t.outputs[a] < 0) continue;
        D3DXVECTOR3 s, tr;
        D3DXQUATERNION r;
        if (FAILED(t.set->GetSRT(periodic, static_cast<UINT>(a), &s, &r, &tr))) continue;
        pose_t& p = poses_[t.outputs[a]];
        const float w = t.desc.Weight;
        const float total = p.weight + w;
        // Rotations blend by repeated slerp so the weights act as shares.
        if (p.weight == 0.0f) {
          p.rotation = r;
        } else {
          D3DXQUATERNION blended;
          // For weights 1, 1 and 2 the factors are 1/2 and then 2/4, which leaves shares of 1/4,
          // 1/4 and 1/2.
          D3DXQuaternionSlerp(&blended, &p.rotation, &r, w / total);
          p.rotation = blended;
        }
        p.scale += s * w;
        p.translation += tr * w;
        p.weight = total;
      }
    }
    for (size_t o = 0; o < outputs_.size(); ++o) {
      pose_t& p = poses_[o];
      // Outputs that no track reached keep what they held before; they are not reset to identity.
      if (p.weight <= 0.0f) continue;
      const D3DXVECTOR3 s = p.scale / p.weight;
      const D3DXVECTOR3 tr = p.translation / p.weight;
      const output_t& out = outputs_[o];
      if (out.matrix) {
        D3DXMATRIX ms, mr;
        D3DXMatrixScaling(&ms, s.x, s.y, s.z);
        D3DXMatrixRotationQuaternion(&mr, &p.rotation);
        *out.matrix = ms * mr;
        // Vectors are rows here, so scale comes first, then rotation, and the translation goes
        // into the fourth row, unaffected by either.
        out.matrix->_41 = tr.x;
        out.matrix->_42 = tr.y;
        out.matrix->_43 = tr.z;
      }
      if (out.scale) *out.scale = s;
      if (out.rotation) *out.rotation = p.rotation;
      if (out.translation) *out.translation = tr;
    }
  }

  UINT max_outputs_;
  UINT max_sets_;
  UINT max_events_;
  // Sized once in the constructor and not resized, so references to tracks stay valid during
  // callbacks.
  std::vector<track_t> tracks_;
  std::vector<output_t> outputs_;
  // One reference each; the order gives the indices of GetAnimationSet.
  std::vector<ID3DXAnimationSet*> sets_;
  // Index left by the last unregistered set, or -1 when there is none to refill.
  int free_slot_ = -1;
  std::vector<event_t> events_;
  D3DXEVENTHANDLE next_handle_ = 0;
  double time_ = 0.0;
  float priority_blend_ = 0.0f;
  std::vector<pose_t> poses_;  // kept to avoid an allocation per advance
};

}  // namespace

// The number of tracks is fixed here and must not be 0. The other limits may be 0; registering or
// keying beyond them then fails.
HRESULT D3DXCreateAnimationController(UINT max_outputs, UINT max_sets, UINT max_tracks, UINT max_events,
                                      ID3DXAnimationController** controller) {
  if (!controller || max_tracks == 0) return D3DERR_INVALIDCALL;
  *controller = new controller_t(max_outputs, max_sets, max_tracks, max_events);
  return S_OK;
}
