// The sound page (resource 137): four volume rows of slider, number box,
// mute button and "％" label, and the voice boost.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/sound/direct_sound.h"
#include "platform/dialog/dialog.h"

// The gain voices are loaded with while "VoicePower" is on.
extern float VoiceBoostGain;

// One slider row of the page.
class volume_t {
 public:
  enum class notify_t : int32_t {
    bound = 0,
    changed = 1,       // recompute and apply the working level
    mute_changed = 2,  // update what depends on the mute flag
    reset = 3,         // set the percentage and the mute flag to their defaults
    disabled = 4,      // non-zero: the slider, box and label are disabled
    level = 5,         // the current level 0..10,000 of a previewed sample
  };
  using callback_t = std::function<int32_t(notify_t)>;

  volume_t(int track, int box, int mute, int label, int32_t* percent, int32_t* mute_flag,
           callback_t callback);
  virtual ~volume_t() = default;
  volume_t(const volume_t&) = delete;
  volume_t& operator=(const volume_t&) = delete;

  virtual void play_sample() {}
  virtual void stop_sample() {}

  void bind(HWND page);
  void update_value();
  void update_mute();
  void apply();
  bool on_scroll(WORD code);
  bool on_command(int id, WORD code);
  void reset();

  int track_id() const { return track_id_; }
  int32_t notify(notify_t what) { return callback_ ? callback_(what) : 0; }

 protected:
  HWND page_ = nullptr;
  int track_id_, box_id_, mute_id_, label_id_;
  HWND track_ = nullptr, box_ = nullptr, mute_ = nullptr, label_ = nullptr;
  int32_t* percent_;
  int32_t* mute_flag_;
  callback_t callback_;
};

// A row that previews a sample while its thumb is dragged.
class se_volume_t : public volume_t {
 public:
  se_volume_t(int track, int box, int mute, int label, int32_t* percent, int32_t* mute_flag,
              callback_t callback, int32_t kind, const char* sample);
  ~se_volume_t() override;

  void play_sample() override;
  void stop_sample() override;
  void apply_to_buffers();
  bool playing() const { return sample_ != nullptr; }

 private:
  int32_t kind_;  // 1 sound effects, 2 voices
  const char* sample_name_;
  ds_sound_ptr sample_;
};

// The voice line the voice row and the voice boost play.
extern const char kVoiceSampleLine[];

INT_PTR SoundPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// The rows (made on the first message to the page): master, music, sound
// effects, voice.
volume_t& VolumeRow(int index);
