// The CD music player. This system has no CD audio drive or mixer line to
// drive, so the drive search never finds an audio disc: the player is made,
// keeps its levels and fades, and every play request meets "no CD found" and
// is ignored, as the player does on a machine without a disc.
#include <algorithm>

#include "framework/sound/music_state.h"
#include "platform/win32/timers.h"

namespace music_detail {

namespace {

constexpr UINT kDestroyMessage = 0x0002;  // WM_DESTROY
constexpr int32_t kMaxTracks = 50;

// The first drive holding an audio disc with more than one track: its root
// and track count. There are no CD audio drives here.
bool find_audio_cd(std::string* root, int32_t* tracks) {
  root->clear();
  *tracks = 0;
  return false;
}

void stop_device() {
  auto& s = state();
  s.running = false;
}

}  // namespace

bool create_cd() {
  auto& s = state();
  find_audio_cd(&s.cd_root, &s.cd_tracks);
  s.cd_tracks = std::min(s.cd_tracks, kMaxTracks);
  s.enabled = true;
  s.running = false;
  MusicLevels().target = 10000;
  MusicLevels().current = 10000;
  return true;
}

LRESULT cd_procedure(UINT message, WPARAM wparam, LPARAM lparam) {
  auto& s = state();
  switch (message) {
    case WM_MUSIC_PLAY: {
      if (!s.enabled) return 0;
      if (s.cd_root.empty() && !find_audio_cd(&s.cd_root, &s.cd_tracks)) return 0;
      const auto track = static_cast<int32_t>(lparam);
      if (track == 0 || track > s.cd_tracks || (s.running && track == s.cd_track)) return 0;
      s.cd_loop = wparam != 0;
      stop_device();
      s.cd_request = track;
      if (s.paused) {
        s.running = true;
        return 0;
      }
      // Playing needs the drive, which is not there: forget it.
      s.cd_root.clear();
      return 0;
    }
    case WM_MUSIC_STOP:
      if (s.enabled) {
        s.start_time = 0;
        stop_device();
      }
      return 0;
    case WM_MUSIC_PAUSE: {
      const bool pause = wparam != 0;
      if (pause == s.paused) return 0;
      s.paused = pause;
      if (pause) {
        stop_device();
      } else {
        SendMusicMessage(WM_MUSIC_PLAY, s.cd_loop ? 1 : 0, s.cd_request);
      }
      return 0;
    }
    case WM_MUSIC_LEVEL:
      // The CD line of the mixer would follow min(level, ceiling); there is none.
      MusicLevels().current = static_cast<int32_t>(wparam);
      return 0;
    case WM_MUSIC_ELAPSED:
      if (!s.running || s.paused || s.start_time == 0) return 0;
      return static_cast<LRESULT>(now_ms() - s.start_time);
    case WM_TIMER: {
      s.fade_value += s.fade_step;
      const int32_t level = std::clamp(static_cast<int32_t>(s.fade_value), 0, 10000);
      SendMusicMessage(WM_MUSIC_LEVEL, static_cast<WPARAM>(level), 0);
      // Unlike the streaming player, the level is not held at the target.
      if (level == 0 || level == 10000 || level == MusicLevels().target) {
        s.fade_step = 0.0f;
        KillTimer(s.window.get(), kMusicFadeTimer);
      }
      return 0;
    }
    case kDestroyMessage:
      if (s.enabled) stop_device();
      return 0;
    default:
      return 0;
  }
}

}  // namespace music_detail
