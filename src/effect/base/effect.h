// The effect base: every visual effect is a CEffect, a small timeline that
// the effect table owns while it is registered, advances once per frame and
// draws in its pass.
#pragma once

#include <cstdint>
#include <vector>

namespace plovik::core::layer3d {
class effect_t;
}

// Flag bits of CEffect::flags.
constexpr uint32_t kEffectFlagRegistered = 0x1;
constexpr uint32_t kEffectFlagStarted = 0x2;
constexpr uint32_t kEffectFlagKeep = 0x4;

// Draw passes 0..16 have a live count; 16 is never drawn (its effects only
// spawn render items, which their own pass managers draw).
constexpr int32_t kEffectPassCount = 17;

// Time and draw groups.
constexpr uint32_t kEffectGroupOrdinary = 0x1;
constexpr uint32_t kEffectGroupSpawned = 0x2;
constexpr uint32_t kEffectGroupBackdrop = 0x80000000u;

// Registration modes of CEffect::Register.
constexpr int32_t kRegisterFreeSlot = 1;   // the most recently freed slot, else appended
constexpr int32_t kRegisterPassOrder = 5;  // appended for passes 1 and 2, else as mode 1
constexpr int32_t kRegisterAppend = 6;     // always a new slot at the end

// A rectangle an effect reports as its area: left, top, right, bottom.
struct EffectBounds {
  float left, top, right, bottom;
};

class CEffect {
 public:
  // The base construction: slot −1, no flags, the time group of the
  // spawn-group flag, draw group 1, the current effect volume, and the start
  // time the creator gives (0, or minus a delay in seconds).
  explicit CEffect(int32_t pass, double start_time = 0.0);
  CEffect(const CEffect&) = delete;
  CEffect& operator=(const CEffect&) = delete;
  // Unregisters the effect when it is registered; a holder's handle of it
  // goes empty.
  virtual ~CEffect();

  virtual void SetPosition(const float* position);
  virtual void SetScale(float scale);
  virtual void SetColor(uint32_t colour);
  // 0 hides; several effects read the value as an opacity 0..255.
  virtual void SetVisible(int32_t visible);
  virtual void SetSwitch(int32_t on, int32_t unused);
  virtual void SetOption(int32_t a, int32_t b);
  // True while the effect goes on, false when it has finished.
  virtual bool Update(double step) = 0;
  virtual bool Draw();
  virtual int32_t Query(int32_t what);
  virtual void AddBounds(std::vector<EffectBounds>& bounds);

  // Puts the effect in the table once (mode kRegisterFreeSlot or
  // kRegisterPassOrder) and counts it in its pass.
  void Register(int32_t mode);
  // Takes a registered effect out of the table; nothing otherwise.
  void Unregister();

  bool registered() const { return (flags & kEffectFlagRegistered) != 0; }
  bool started() const { return (flags & kEffectFlagStarted) != 0; }
  bool kept() const { return (flags & kEffectFlagKeep) != 0; }

  int32_t table_slot = -1;
  // Set by classes that never end by themselves: a caller that keeps
  // nothing of such an effect deletes it (DropEffectResult).
  bool endless = false;
  // Set by classes that fade out once hidden (SetVisible(0)) and then end:
  // a holder that lets go of such an effect leaves its fade to the table.
  bool fades_when_hidden = false;
  const int32_t pass_id;
  uint32_t flags = 0;
  uint32_t time_mask;
  uint32_t draw_mask = kEffectGroupOrdinary;
  int32_t volume_percent;
  double elapsed;

 private:
  friend plovik::core::layer3d::effect_t* EffectHandle(CEffect* effect);
  // The handle given to holders outside the layer; made on first request.
  plovik::core::layer3d::effect_t* handle_ = nullptr;
};
