// What the scenario asks of the voices and sounds. By default the scenario's
// own voice list and backlog answer.
#pragma once

class voice_services_t {
 public:
  virtual ~voice_services_t() = default;

  virtual bool PageHasVoice();
  virtual bool AnyVoicePlaying();
  virtual bool FirstVoicePlaying();
  virtual void StopVoices();
  // A system sound at the sound-effect volume.
  virtual void PlaySound(const char* name);
  // The backlog replays a voice (its sound is then named "@@" + name), and
  // records the voice of its current entry.
  virtual bool BacklogReplayingVoice();
  virtual void BacklogRecordVoice(const char* name);
  // A voice started: the automatic advance waits afresh.
  virtual void RestartAutoWait() {}
  // A saved scene is being restored (background voices stay inactive).
  virtual bool RestoringScene() { return false; }
};

// The installed services; never null (the default object when none is set).
voice_services_t& VoiceServices();
// Null puts the default back. The caller keeps the object alive.
void SetVoiceServices(voice_services_t* services);
