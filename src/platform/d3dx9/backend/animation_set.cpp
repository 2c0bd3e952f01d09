// Keyframed and compressed animation sets. Both hold the same keys; the
// "compressed" data is a lossless packing of them that
// D3DXCreateCompressedAnimationSet reads back.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx9/backend/com_ref.h"
#include "platform/d3dx9/d3dx9anim.h"

namespace {

using platform::d3dx9::com_object_t;

// Plays back keyed scale, rotation and translation tracks and converts them to and from a flat
// byte form. Key times are in ticks, while positions and the period are in seconds, so sampling
// multiplies by the tick rate. A shared base class answers the playback queries from one data
// block; the keyframed variant fills that block through registration, the compressed one through
// unpack before construction. Each track must be sorted by time, because the period comes from its
// last key and sampling does a binary search. pack and unpack must change together, since one
// reads what the other writes.
struct animation_t {
  std::string name;
  std::vector<D3DXKEY_VECTOR3> scales;
  std::vector<D3DXKEY_QUATERNION> rotations;
  std::vector<D3DXKEY_VECTOR3> translations;
};

struct set_data_t {
  std::string name;
  double ticks = 4800.0;
  D3DXPLAYBACK_TYPE playback = D3DXPLAY_LOOP;
  std::vector<animation_t> animations;
  std::vector<D3DXKEY_CALLBACK> callbacks;  // sorted by time
  double period = 0.0;                      // seconds

  // Takes the latest end of all tracks and turns it into seconds: at 4800 ticks per second, a last
  // key at 7200 gives 1.5. Only back() is read, so the tracks must already be sorted. Callbacks do
  // not lengthen the period.
  void update_period() {
    double last = 0.0;
    for (const animation_t& a : animations) {
      if (!a.scales.empty()) last = std::max<double>(last, a.scales.back().Time);
      if (!a.rotations.empty()) last = std::max<double>(last, a.rotations.back().Time);
      if (!a.translations.empty()) last = std::max<double>(last, a.translations.back().Time);
    }
    period = ticks > 0 ? last / ticks : 0.0;
  }
};

// The key pair around `t` and the blend factor between them.
template <typename Key>
const Key* bracket(const std::vector<Key>& keys, double t, const Key** next, float* s) {
  // Null tells GetSRT to use the neutral value; *next and *s are then left unwritten.
  if (keys.empty()) return nullptr;
  // Finds the first key later than `t`, so the one before it is at or before `t`. With keys at 0,
  // 10 and 30 and t = 15 the pair is 10 and 30 and the factor 5 / 20 = 0.25.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const Key& k) { return v < k.Time; });
  // Outside the keys the value is held, not extrapolated: both ends of the pair are the same key.
  if (it == keys.begin()) {
    *next = &keys.front();
    *s = 0.0f;
    return &keys.front();
  }
  if (it == keys.end()) {
    *next = &keys.back();
    *s = 0.0f;
    return &keys.back();
  }
  const Key* a = &*(it - 1);
  const Key* b = &*it;
  const double span = b->Time - a->Time;
  *next = b;
  *s = span > 0 ? static_cast<float>((t - a->Time) / span) : 0.0f;
  return a;
}

template <typename Interface>
class set_base_t : public com_object_t<Interface> {
 public:
  explicit set_base_t(set_data_t data) : d_(std::move(data)) {
    // GetCallback returns the first match it meets, so the keys must be in time order; the stable
    // sort keeps callbacks with equal times in the caller's order.
    std::stable_sort(d_.callbacks.begin(), d_.callbacks.end(),
                     [](const D3DXKEY_CALLBACK& a, const D3DXKEY_CALLBACK& b) { return a.Time < b.Time; });
    // Gives a set built from unpacked data its period at once; a keyframed set starts at 0 and
    // recomputes it with each registration.
    d_.update_period();
  }

  const char* GetName() override { return d_.name.c_str(); }
  double GetPeriod() override { return d_.period; }
  // Folds a running time into the range of the keys. With a period of 2, position 2.5 gives 2 when
  // played once, 0.5 in a loop and 1.5 in ping-pong. fmod keeps the sign, so negative positions
  // are moved up one cycle: -0.5 becomes 1.5 in a loop.
  double GetPeriodicPosition(double position) override {
    const double p = d_.period;
    // Without a key later than time 0 the period is 0, and fmod by 0 would give NaN.
    if (p <= 0) return 0.0;
    switch (d_.playback) {
      case D3DXPLAY_ONCE:
        return std::clamp(position, 0.0, p);
      case D3DXPLAY_PINGPONG: {
        double r = std::fmod(position, 2 * p);
        if (r < 0) r += 2 * p;
        return r > p ? 2 * p - r : r;
      }
      default: {
        double r = std::fmod(position, p);
        if (r < 0) r += p;
        return r;
      }
    }
  }
  UINT GetNumAnimations() override { return static_cast<UINT>(d_.animations.size()); }
  HRESULT GetAnimationNameByIndex(UINT index, const char** name) override {
    if (!name || index >= d_.animations.size()) return D3DERR_INVALIDCALL;
    *name = d_.animations[index].name.c_str();
    return S_OK;
  }
  // Registration accepts repeated names; the lowest index wins here.
  HRESULT GetAnimationIndexByName(const char* name, UINT* index) override {
    if (!name || !index) return D3DERR_INVALIDCALL;
    for (UINT i = 0; i < d_.animations.size(); ++i)
      if (d_.animations[i].name == name) {
        *index = i;
        return S_OK;
      }
    return D3DERR_NOTFOUND;
  }
  // Takes seconds and does not wrap them, so callers fold a running time with GetPeriodicPosition
  // first. Each track is bracketed separately, as their key times need not coincide; an empty
  // track gives scale 1, translation 0 or the identity rotation.
  HRESULT GetSRT(double periodic_position, UINT animation, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
                 D3DXVECTOR3* translation) override {
    if (animation >= d_.animations.size() || !scale || !rotation || !translation) return D3DERR_INVALIDCALL;
    const animation_t& a = d_.animations[animation];
    const double t = periodic_position * d_.ticks;
    float s = 0;
    const D3DXKEY_VECTOR3* nv = nullptr;
    if (const D3DXKEY_VECTOR3* k = bracket(a.scales, t, &nv, &s))
      D3DXVec3Lerp(scale, &k->Value, &nv->Value, s);
    else
      *scale = D3DXVECTOR3(1, 1, 1);
    if (const D3DXKEY_VECTOR3* k = bracket(a.translations, t, &nv, &s))
      D3DXVec3Lerp(translation, &k->Value, &nv->Value, s);
    else
      *translation = D3DXVECTOR3(0, 0, 0);
    const D3DXKEY_QUATERNION* nq = nullptr;
    if (const D3DXKEY_QUATERNION* k = bracket(a.rotations, t, &nq, &s))
      D3DXQuaternionSlerp(rotation, &k->Value, &nq->Value, s);
    else
      D3DXQuaternionIdentity(rotation);
    return S_OK;
  }
  HRESULT GetCallback(double position, DWORD flags, double* callback_position,
                      void** callback_data) override {
    if (d_.callbacks.empty() || d_.ticks <= 0) return D3DERR_NOTFOUND;
    if (flags & D3DXCALLBACK_SEARCH_BEHIND_INITIAL_POSITION) return D3DERR_NOTFOUND;
    const bool exclusive = flags & D3DXCALLBACK_SEARCH_EXCLUDING_INITIAL_POSITION;
    const double p = d_.period;
    const bool loops = d_.playback != D3DXPLAY_ONCE && p > 0;
    double base = loops ? std::floor(position / p) * p : 0.0;
    // The second pass covers callbacks already gone by in the current period. With a period of 2
    // s, a callback at 0.5 s and position 5, the base is 4; 4.5 is too early, so 6.5 from the next
    // period is returned.
    for (int pass = 0; pass < 2; ++pass) {
      for (const D3DXKEY_CALLBACK& k : d_.callbacks) {
        const double at = base + k.Time / d_.ticks;
        // A callback exactly at the start position counts unless excluded. A caller that goes on
        // from the last reported position excludes it, or it would get the same callback again.
        if (at < position || (exclusive && at == position)) continue;
        if (callback_position) *callback_position = at;
        if (callback_data) *callback_data = k.pCallbackData;
        return S_OK;
      }
      if (!loops) break;
      base += p;
    }
    return D3DERR_NOTFOUND;
  }

  D3DXPLAYBACK_TYPE GetPlaybackType() override { return d_.playback; }
  double GetSourceTicksPerSecond() override { return d_.ticks; }
  UINT GetNumCallbackKeys() override { return static_cast<UINT>(d_.callbacks.size()); }
  // The caller must provide room for GetNumCallbackKeys() entries; they come out in time order.
  HRESULT GetCallbackKeys(D3DXKEY_CALLBACK* keys) override {
    if (!keys) return D3DERR_INVALIDCALL;
    std::copy(d_.callbacks.begin(), d_.callbacks.end(), keys);
    return S_OK;
  }

 protected:
  set_data_t d_;
};

// Packing: "XSET", animation count, then per animation its name (length,
// bytes) and its scale, rotation and translation keys (count, raw keys).
void append(std::vector<uint8_t>& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}
void append_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Leaves out the set's name, tick rate, playback type and callbacks, which
// D3DXCreateCompressedAnimationSet takes as arguments. Keys are copied as structs, so their memory
// layout is part of the format.
std::vector<uint8_t> pack(const set_data_t& d) {
  std::vector<uint8_t> out{'X', 'S', 'E', 'T'};
  append_u32(out, static_cast<uint32_t>(d.animations.size()));
  for (const animation_t& a : d.animations) {
    append_u32(out, static_cast<uint32_t>(a.name.size()));
    append(out, a.name.data(), a.name.size());
    append_u32(out, static_cast<uint32_t>(a.scales.size()));
    append(out, a.scales.data(), a.scales.size() * sizeof(D3DXKEY_VECTOR3));
    append_u32(out, static_cast<uint32_t>(a.rotations.size()));
    append(out, a.rotations.data(), a.rotations.size() * sizeof(D3DXKEY_QUATERNION));
    append_u32(out, static_cast<uint32_t>(a.translations.size()));
    append(out, a.translations.data(), a.translations.size() * sizeof(D3DXKEY_VECTOR3));
  }
  return out;
}

// Returns false for a wrong tag, a count that the remaining bytes cannot hold, or bytes left over
// at the end. `d` may then be half filled and must be dropped.
bool unpack(const uint8_t* p, size_t size, set_data_t* d) {
  size_t pos = 0;
  auto take = [&](void* out, size_t n) {
    if (n > size - pos) return false;
    std::memcpy(out, p + pos, n);
    pos += n;
    return true;
  };
  // Reads a count and checks that so many units can still follow, before anything is resized to
  // it. Dividing the rest avoids an overflow in n * unit: with 100 bytes left and 16-byte units,
  // at most 6 pass.
  auto count = [&](uint32_t* n, size_t unit) { return take(n, 4) && *n <= (size - pos) / unit; };
  char magic[4];
  uint32_t animations = 0;
  // An animation takes at least 16 bytes: a 4-byte name length and three 4-byte key counts.
  if (!take(magic, 4) || std::memcmp(magic, "XSET", 4) != 0 || !count(&animations, 16)) return false;
  d->animations.resize(animations);
  for (animation_t& a : d->animations) {
    uint32_t n = 0;
    if (!count(&n, 1)) return false;
    a.name.assign(reinterpret_cast<const char*>(p + pos), n);
    pos += n;
    if (!count(&n, sizeof(D3DXKEY_VECTOR3))) return false;
    a.scales.resize(n);
    // The result needs no check, as count has already proved that the keys fit.
    take(a.scales.data(), n * sizeof(D3DXKEY_VECTOR3));
    if (!count(&n, sizeof(D3DXKEY_QUATERNION))) return false;
    a.rotations.resize(n);
    take(a.rotations.data(), n * sizeof(D3DXKEY_QUATERNION));
    if (!count(&n, sizeof(D3DXKEY_VECTOR3))) return false;
    a.translations.resize(n);
    take(a.translations.data(), n * sizeof(D3DXKEY_VECTOR3));
  }
  return pos == size;
}

HRESULT make_buffer(const std::vector<uint8_t>& bytes, ID3DXBuffer** out) {
  const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes.size()), out);
  if (FAILED(hr)) return hr;
  std::memcpy((*out)->GetBufferPointer(), bytes.data(), bytes.size());
  return S_OK;
}

class keyframed_set_t final : public set_base_t<ID3DXKeyframedAnimationSet> {
 public:
  using set_base_t::set_base_t;

  UINT GetNumScaleKeys(UINT animation) override { return count(animation, &animation_t::scales); }
  HRESULT GetScaleKeys(UINT animation, D3DXKEY_VECTOR3* keys) override {
    return copy(animation, &animation_t::scales, keys);
  }
  UINT GetNumRotationKeys(UINT animation) override { return count(animation, &animation_t::rotations); }
  HRESULT GetRotationKeys(UINT animation, D3DXKEY_QUATERNION* keys) override {
    return copy(animation, &animation_t::rotations, keys);
  }
  UINT GetNumTranslationKeys(UINT animation) override { return count(animation, &animation_t::translations); }
  HRESULT GetTranslationKeys(UINT animation, D3DXKEY_VECTOR3* keys) override {
    return copy(animation, &animation_t::translations, keys);
  }
  // Keys may come in any order and are sorted after copying, since bracket and update_period
  // depend on it. Keys with equal times keep the caller's order, and an animation without keys is
  // accepted.
  HRESULT RegisterAnimationSRTKeys(const char* name, UINT scale_keys, UINT rotation_keys,
                                   UINT translation_keys, const D3DXKEY_VECTOR3* scales,
                                   const D3DXKEY_QUATERNION* rotations, const D3DXKEY_VECTOR3* translations,
                                   DWORD* index) override {
    if (!name || (scale_keys && !scales) || (rotation_keys && !rotations) ||
        (translation_keys && !translations))
      return D3DERR_INVALIDCALL;
    // The limit is the animation count given at creation; it stays 0, refusing everything, until
    // set_capacity is called.
    if (d_.animations.size() >= capacity_) return D3DERR_INVALIDCALL;
    animation_t a;
    a.name = name;
    a.scales.assign(scales, scales + scale_keys);
    a.rotations.assign(rotations, rotations + rotation_keys);
    a.translations.assign(translations, translations + translation_keys);
    auto by_time = [](const auto& x, const auto& y) { return x.Time < y.Time; };
    std::stable_sort(a.scales.begin(), a.scales.end(), by_time);
    std::stable_sort(a.rotations.begin(), a.rotations.end(), by_time);
    std::stable_sort(a.translations.begin(), a.translations.end(), by_time);
    d_.animations.push_back(std::move(a));
    // The new keys may end later than those already present, and GetPeriodicPosition would
    // otherwise never reach them.
    d_.update_period();
    if (index) *index = static_cast<DWORD>(d_.animations.size() - 1);
    return S_OK;
  }
  // The unnamed arguments have no effect, because the keys are packed unchanged.
  HRESULT Compress(DWORD, float, D3DXFRAME*, ID3DXBuffer** compressed) override {
    if (!compressed) return D3DERR_INVALIDCALL;
    return make_buffer(pack(d_), compressed);
  }

  void set_capacity(UINT capacity) { capacity_ = capacity; }

 private:
  // One body serves the three tracks, chosen by a member pointer; an unknown animation counts 0
  // keys.
  template <typename Keys>
  UINT count(UINT animation, Keys animation_t::*member) {
    return animation < d_.animations.size() ? static_cast<UINT>((d_.animations[animation].*member).size())
                                            : 0;
  }
  template <typename Keys, typename Key>
  HRESULT copy(UINT animation, Keys animation_t::*member, Key* keys) {
    if (animation >= d_.animations.size() || !keys) return D3DERR_INVALIDCALL;
    const Keys& k = d_.animations[animation].*member;
    std::copy(k.begin(), k.end(), keys);
    return S_OK;
  }

  UINT capacity_ = 0;
};

// Holds its keys unpacked, so sampling works as in the keyframed set, and packs them again on each
// GetCompressedData call.
class compressed_set_t final : public set_base_t<ID3DXCompressedAnimationSet> {
 public:
  using set_base_t::set_base_t;
  HRESULT GetCompressedData(ID3DXBuffer** compressed) override {
    if (!compressed) return D3DERR_INVALIDCALL;
    return make_buffer(pack(d_), compressed);
  }
};

set_data_t header(const char* name, double ticks, D3DXPLAYBACK_TYPE playback, UINT callback_count,
                  const D3DXKEY_CALLBACK* callbacks) {
  set_data_t d;
  d.name = name;
  d.ticks = ticks;
  d.playback = playback;
  if (callback_count) d.callbacks.assign(callbacks, callbacks + callback_count);
  return d;
}

}  // namespace

HRESULT D3DXCreateKeyframedAnimationSet(const char* name, double ticks_per_second, D3DXPLAYBACK_TYPE playback,
                                        UINT animations, UINT callback_count,
                                        const D3DXKEY_CALLBACK* callbacks, ID3DXKeyframedAnimationSet** set) {
  if (!set || !name || ticks_per_second <= 0 || (callback_count && !callbacks)) return D3DERR_INVALIDCALL;
  auto* s = new keyframed_set_t(header(name, ticks_per_second, playback, callback_count, callbacks));
  s->set_capacity(animations);
  *set = s;
  return S_OK;
}

HRESULT D3DXCreateCompressedAnimationSet(const char* name, double ticks_per_second,
                                         D3DXPLAYBACK_TYPE playback, ID3DXBuffer* compressed,
                                         UINT callback_count, const D3DXKEY_CALLBACK* callbacks,
                                         ID3DXCompressedAnimationSet** set) {
  if (!set || !name || !compressed || ticks_per_second <= 0 || (callback_count && !callbacks))
    return D3DERR_INVALIDCALL;
  *set = nullptr;
  // The keys go into the data before the set is built, so that its constructor can compute the
  // period. If unpacking fails, *set stays null.
  set_data_t d = header(name, ticks_per_second, playback, callback_count, callbacks);
  if (!unpack(static_cast<const uint8_t*>(compressed->GetBufferPointer()), compressed->GetBufferSize(), &d))
    return D3DXERR_INVALIDDATA;
  *set = new compressed_set_t(std::move(d));
  return S_OK;
}
