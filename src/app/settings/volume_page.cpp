/*
 * Ties four slider rows to the volume settings and keeps the working levels in step with them. A
 * row edits its setting through a pointer and leaves whatever differs between rows to a callback:
 * the lower three recompute a level of their own, while the master forwards to those three, since
 * its percentage and mute enter their levels. Slider and box events reach the rows through
 * SoundPageProc, which must have bound them to the page first. The rows outlive the page, so
 * closing it stops the samples and saves the settings.
 */
#include "app/settings/volume_page.h"

#include <memory>

#include "app/app_globals.h"
#include "app/dialogs/dialog_helpers.h"
#include "app/settings/settings_dialog.h"
#include "app/settings/volume_levels.h"
#include "framework/movie/ds_movie9.h"
#include "framework/sound/music.h"
#include "framework/sound/volume.h"
#include "plib/registry.h"
#include "plib/resource_path.h"

namespace dlg = platform::dialog;

float VoiceBoostGain = 2.0f;
const char kVoiceSampleLine[] = "shione_sample01";

namespace {

constexpr DWORD kVolumeBufferFlags = 0x80;  // DSBCAPS_CTRLVOLUME
constexpr int kKindSoundEffect = 1;
constexpr int kKindVoice = 2;

app_settings_t& s = AppSettings;

}  // namespace

// ---- volume_t ---------------------------------------------------------------

volume_t::volume_t(int track, int box, int mute, int label, int32_t* percent, int32_t* mute_flag,
                   callback_t callback)
    : track_id_(track),
      box_id_(box),
      mute_id_(mute),
      label_id_(label),
      percent_(percent),
      mute_flag_(mute_flag),
      callback_(std::move(callback)) {}

// Has to run again for each new page window, since the handles kept here belong to one window. The
// range is set before update_value writes the position, as a slider holds positions to its current
// range.
void volume_t::bind(HWND page) {
  page_ = page;
  track_ = GetDlgItem(page, track_id_);
  box_ = GetDlgItem(page, box_id_);
  mute_ = GetDlgItem(page, mute_id_);
  label_ = GetDlgItem(page, label_id_);
  dlg::SendMessageA(track_, TBM_SETTICFREQ, 1000, 0);
  dlg::SendMessageA(track_, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  dlg::SendMessageA(box_, EM_LIMITTEXT, 5, 0);
  update_value();
  update_mute();
  notify(notify_t::bound);
}

// Brings slider and box into line with the setting, touching a control only when it differs.
// Writing the box makes it send EN_UPDATE, which re-enters on_command; there the number already
// equals the setting, so the exchange ends after one round.
void volume_t::update_value() {
  if (dlg::SendMessageA(track_, TBM_GETPOS, 0, 0) != *percent_)
    dlg::SendMessageA(track_, TBM_SETPOS, TRUE, *percent_);
  BOOL translated = FALSE;
  const UINT shown = GetDlgItemInt(page_, box_id_, &translated, FALSE);
  if (!translated || static_cast<int32_t>(shown) != *percent_)
    SetDlgItemInt(page_, box_id_, static_cast<UINT>(*percent_), FALSE);
}

void volume_t::update_mute() {
  const UINT state = IsDlgButtonChecked(page_, mute_id_);
  if (static_cast<int32_t>(state) != *mute_flag_)
    CheckDlgButton(page_, mute_id_, *mute_flag_ ? BST_CHECKED : BST_UNCHECKED);
  // The callback decides, because a lower row is disabled by its own mute or by the master's: with
  // the master muted and the music flag 0, the music slider is still disabled. The mute button is
  // left enabled, so the flag can be changed meanwhile.
  const BOOL enabled = notify(notify_t::disabled) == 0;
  dlg::EnableWindow(track_, enabled);
  dlg::EnableWindow(box_, enabled);
  dlg::EnableWindow(label_, enabled);
}

void volume_t::apply() {
  notify(notify_t::changed);
  notify(notify_t::mute_changed);
  update_value();
  update_mute();
}

bool volume_t::on_scroll(WORD code) {
  int32_t position = static_cast<int32_t>(dlg::SendMessageA(track_, TBM_GETPOS, 0, 0));
  position = position < 0 ? 0 : (position > 100 ? 100 : position);
  if (position != *percent_) {
    *percent_ = position;
    // The new level has to be in place before play_sample below, which asks the callback for it
    // and sets it on the buffers.
    notify(notify_t::changed);
    update_value();
  }
  // TB_THUMBTRACK arrives repeatedly during a drag and TB_THUMBPOSITION when the thumb is let go,
  // so the sample lasts as long as the drag. Arrow keys and clicks in the channel change the level
  // without starting a preview.
  if (code == TB_THUMBTRACK)
    play_sample();
  else if (code == TB_THUMBPOSITION)
    stop_sample();
  return true;
}

bool volume_t::on_command(int id, WORD code) {
  if (id == box_id_ && code == EN_UPDATE) {
    BOOL translated = FALSE;
    UINT value = GetDlgItemInt(page_, box_id_, &translated, FALSE);
    if (translated) {
      // With the setting at 25, typing a 0 after it reads 250, stores 100 and makes update_value
      // rewrite the box. An empty box does not translate, so update_value below puts the stored
      // number back.
      if (value >= 100) value = 100;
      if (static_cast<int32_t>(value) == *percent_) return true;
      *percent_ = static_cast<int32_t>(value);
      notify(notify_t::changed);
    }
    update_value();
    return true;
  }
  if (id == mute_id_ && code == BN_CLICKED) {
    const int32_t state = IsDlgButtonChecked(page_, mute_id_) == BST_CHECKED ? 1 : 0;
    if (state != *mute_flag_) {
      *mute_flag_ = state;
      notify(notify_t::changed);
      notify(notify_t::mute_changed);
      update_mute();
    }
    return true;
  }
  return false;
}

void volume_t::reset() {
  stop_sample();
  notify(notify_t::reset);
  apply();
}

// ---- se_volume_t ------------------------------------------------------------

se_volume_t::se_volume_t(int track, int box, int mute, int label, int32_t* percent, int32_t* mute_flag,
                         callback_t callback, int32_t kind, const char* sample)
    : volume_t(track, box, mute, label, percent, mute_flag, std::move(callback)),
      kind_(kind),
      sample_name_(sample) {}

se_volume_t::~se_volume_t() { sample_.reset(); }

// Runs on each drag step, but once the looping buffer exists later steps just set its volume.
// Without a device or a file nothing is kept, so the next step tries again. The kind must be set
// before apply_to_buffers, which picks its buffers by it.
void se_volume_t::play_sample() {
  if (!sample_) {
    const RESOURCE_FOLDER folder = kind_ == kKindVoice ? RESOURCE_FOLDER::VOICE : RESOURCE_FOLDER::SOUND;
    const char* path = GetResourcePath(folder, sample_name_);
    DirectSound* device = GetDirectSound();
    DSSound* made = nullptr;
    if (device != nullptr && path != nullptr &&
        SUCCEEDED(device->CreateWaveBuffer(path, &made, kVolumeBufferFlags, 0, 1.0f)) && made != nullptr) {
      sample_.reset(made);
      if (made->Buffer() != nullptr) made->Buffer()->Play(0, 0, DSBPLAY_LOOPING);
      made->kind = kind_;
      made->volume_percent = 100;
    }
  }
  apply_to_buffers();
}

void se_volume_t::stop_sample() {
  sample_.reset();
  apply_to_buffers();
}

void se_volume_t::apply_to_buffers() {
  const int32_t level = notify(notify_t::level);
  DirectSound* device = GetDirectSound();
  if (device == nullptr) return;
  device->ForEachBuffer([&](DSSound* buffer) {
    if (buffer->kind != kind_) return;
    // A level of 10,000 is full volume, while DirectSound counts from 0 down to -10,000, hence the
    // subtraction: a buffer at 50 percent with level 8,000 gets 4,000 - 10,000 = -6,000.
    const LONG v = buffer->volume_percent * level / 100 - 10000;
    if (v != buffer->GetVolume()) buffer->SetVolume(v);
  });
}

// ---- The page ---------------------------------------------------------------

namespace {

struct rows_t {
  std::unique_ptr<volume_t> music, effects, voice, master;
};

void ApplyMusicLevel() {
  MusicLevel = ComputeMusicLevel(100);
  if (GetMusicWindow() != nullptr) {
    MusicLevels().target = MusicLevel;
    SendMusicMessage(WM_MUSIC_LEVEL, static_cast<WPARAM>(MusicLevel), 0);
  }
  // Movies take hundredths of a decibel, so the value is computed afresh from the settings and not
  // converted from the linear MusicLevel.
  DSMovie9::SetVolume(ComputeMusicAttenuation(100));
}

namespace ms = main_setting;

// What the page saves when it closes and forgets on a reset ("MusicDevice" is
// only forgotten), in saving order.
constexpr const setting_t* kPageSettings[] = {&ms::MasterVolume, &ms::SoundVolume, &ms::MusicVolume,
                                              &ms::VoiceVolume,  &ms::MasterMute,  &ms::SoundMute,
                                              &ms::MusicMute,    &ms::VoiceMute,   &ms::VoicePower};

// A row under the master row: a change recomputes the level the row stands
// for (`apply`), which the row reports as its level.
volume_t::callback_t RowCallback(const setting_t& volume, const setting_t& mute, void (*apply)(),
                                 const int32_t* level) {
  // The setting records are captured by reference and the level by pointer, so they must live as
  // long as the static rows. Reading the level at the call gives the value apply has just stored.
  return [&volume, &mute, apply, level](volume_t::notify_t what) -> int32_t {
    using n = volume_t::notify_t;
    switch (what) {
      case n::changed:
        apply();
        return 0;
      case n::reset:
        ResetSetting(volume);
        ResetSetting(mute);
        return 0;
      case n::disabled:
        return s.MasterMute || *mute.value ? 1 : 0;
      case n::level:
        return *level;
      default:
        return 0;
    }
  };
}

rows_t& Rows() {
  static rows_t rows;
  // The master is made last, so its pointer marks the whole set as complete. Its callback calls
  // Rows again and gets the finished set here.
  if (rows.master) return rows;
  using n = volume_t::notify_t;
  rows.music =
      std::make_unique<volume_t>(1037, 1038, 1036, 1039, &s.MusicVolume, &s.MusicMute,
                                 RowCallback(ms::MusicVolume, ms::MusicMute, ApplyMusicLevel, &MusicLevel));
  rows.effects = std::make_unique<se_volume_t>(
      1041, 1042, 1040, 1043, &s.SoundVolume, &s.SoundMute,
      RowCallback(
          ms::SoundVolume, ms::SoundMute, [] { SoundEffectLevel = ComputeSoundEffectLevel(100); },
          &SoundEffectLevel),
      kKindSoundEffect, "se076");
  rows.voice = std::make_unique<se_volume_t>(
      1045, 1046, 1044, 1047, &s.VoiceVolume, &s.VoiceMute,
      RowCallback(
          ms::VoiceVolume, ms::VoiceMute, [] { VoiceLevel = ComputeVoiceLevel(100); }, &VoiceLevel),
      kKindVoice, kVoiceSampleLine);
  rows.master =
      std::make_unique<volume_t>(1033, 1034, 1032, 1035, &s.MasterVolume, &s.MasterMute, [](n what) {
        rows_t& r = Rows();
        switch (what) {
          case n::changed:
            r.music->notify(n::changed);
            r.effects->notify(n::changed);
            r.voice->notify(n::changed);
            return 0;
          case n::mute_changed:
            r.music->update_mute();
            r.effects->update_mute();
            r.voice->update_mute();
            return 0;
          case n::reset:
            ResetSetting(ms::MasterVolume);
            ResetSetting(ms::MasterMute);
            return 0;
          case n::disabled:
            return s.MasterMute ? 1 : 0;
          default:
            return 0;
        }
      });
  return rows;
}

constexpr page_tip_t kTips[] = {
    {1033, "全体の音量を調整します。"},         {1034, "全体の音量を調整します。"},
    {1037, "音楽の音量を調整します。"},         {1038, "音楽の音量を調整します。"},
    {1041, "効果音の音量を調整します。"},       {1042, "効果音の音量を調整します。"},
    {1045, "音声の音量を調整します。"},         {1046, "音声の音量を調整します。"},
    {1032, "音を鳴らさないようにします。"},     {1036, "音楽を鳴らさないようにします。"},
    {1040, "効果音を鳴らさないようにします。"}, {1044, "音声を鳴らさないようにします。"},
    {1048, "音声の音量を増幅します。"},         {1049, ""},
};

}  // namespace

volume_t& VolumeRow(int index) {
  rows_t& rows = Rows();
  volume_t* all[] = {rows.master.get(), rows.music.get(), rows.effects.get(), rows.voice.get()};
  // The mask keeps the index within the four rows: 5 gives row 1, the music.
  return *all[index & 3];
}

INT_PTR SoundPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  rows_t& rows = Rows();
  volume_t* in_order[] = {rows.master.get(), rows.music.get(), rows.effects.get(), rows.voice.get()};
  switch (message) {
    case WM_INITDIALOG:
      PlaceThemedPage(page);
      rows.voice->bind(page);
      rows.effects->bind(page);
      rows.music->bind(page);
      rows.master->bind(page);
      CheckDlgButton(page, 1048, VoicePower ? BST_CHECKED : BST_UNCHECKED);
      AttachPageTips(page, kTips);
      return TRUE;
    case WM_HSCROLL: {
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lparam));
      for (volume_t* row : in_order)
        if (row->track_id() == id) return row->on_scroll(LOWORD(wparam)) ? FALSE : TRUE;
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const WORD code = HIWORD(wparam);
      for (volume_t* row : in_order)
        if (row->on_command(id, code)) return FALSE;
      if (id == 1048) {
        VoicePower = IsDlgButtonChecked(page, 1048) == BST_CHECKED ? 1 : 0;
        // The gain is handed over when a sound is loaded, so the line is played anew to let the
        // change be heard. VoiceLevel 10,000 becomes attenuation 0, and 0 becomes -10,000.
        const float gain = VoicePower ? VoiceBoostGain : 1.0f;
        if (DirectSound* device = GetDirectSound()) {
          if (const char* path = GetResourcePath(RESOURCE_FOLDER::VOICE, kVoiceSampleLine))
            device->PlayWaveOnce(VoiceLevel - 10000, path, kVolumeBufferFlags, gain);
        }
      } else if (id == 1049 && code == BN_CLICKED && ConfirmPageReset(page)) {
        ResetSetting(ms::MusicDevice);
        // The master comes first, so each lower row then recomputes from the master's default.
        // Levels made in between from the old percentages are replaced as those rows reset in
        // turn.
        for (volume_t* row : in_order) row->reset();
        ResetSetting(ms::VoicePower);
        VoiceBoostGain = 2.0f;
        if (dlg::IsWindowEnabled(GetDlgItem(page, 1048))) CheckDlgButton(page, 1048, BST_UNCHECKED);
        ForgetSetting(ms::MusicDevice);
        // The values in memory stay and are saved again when the page closes, except MusicDevice,
        // which is not in the list.
        for (const setting_t* setting : kPageSettings) ForgetSetting(*setting);
      }
      return TRUE;
    }
    case WM_DESTROY:
      // The page can close in the middle of a drag, and a looping sample held by a static row
      // would go on playing.
      rows.voice->stop_sample();
      rows.effects->stop_sample();
      rows.music->stop_sample();
      rows.master->stop_sample();
      for (const setting_t* setting : kPageSettings) SaveSetting(*setting);
      return FALSE;
    default:
      return FALSE;
  }
}
