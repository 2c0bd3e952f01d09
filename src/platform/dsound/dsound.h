// DirectSound 8: the device, the primary buffer and secondary buffers with the
// calls, constants and error codes the game uses, over OpenAL Soft.
//
// Every secondary buffer keeps its bytes in memory (as DirectSound's software
// buffers do) and plays through an OpenAL source of its own: a one-shot play
// uploads the bytes once and plays them as one OpenAL buffer; a looping play
// feeds the ring through queued OpenAL buffers, so data written with
// Lock/Unlock while it plays is heard on the next lap. Volume is an
// attenuation in hundredths of a decibel (gain 10^(mB/2000)); pan attenuates
// the opposite channel the same way.
#pragma once

#include <cstdint>

#include "platform/base/guid.h"
#include "platform/base/win_types.h"

// ---- Wave formats ----

constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x0055;

// The system's wave-format record: 18 bytes, packed, followed by cbSize extra
// bytes for compressed formats.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

// ---- Constants ----

constexpr DWORD DSSCL_NORMAL = 0x00000001;
constexpr DWORD DSSCL_PRIORITY = 0x00000002;
constexpr DWORD DSSCL_EXCLUSIVE = 0x00000003;
constexpr DWORD DSSCL_WRITEPRIMARY = 0x00000004;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_CTRLFX = 0x00000200;
constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;
constexpr DWORD DSBCAPS_LOCDEFER = 0x00040000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// ---- Results ----

constexpr HRESULT make_ds_hresult(uint32_t code, bool failure = true) {
  return static_cast<HRESULT>((failure ? 0x80000000u : 0u) | (0x878u << 16) | code);
}
constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DS_NO_VIRTUALIZATION = make_ds_hresult(10, false);
constexpr HRESULT DSERR_ALLOCATED = make_ds_hresult(10);
constexpr HRESULT DSERR_CONTROLUNAVAIL = make_ds_hresult(30);
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_INVALIDCALL = make_ds_hresult(50);
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_PRIOLEVELNEEDED = make_ds_hresult(70);
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_BADFORMAT = make_ds_hresult(100);
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_NODRIVER = make_ds_hresult(120);
constexpr HRESULT DSERR_ALREADYINITIALIZED = make_ds_hresult(130);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DSERR_BUFFERLOST = make_ds_hresult(150);
constexpr HRESULT DSERR_OTHERAPPHASPRIO = make_ds_hresult(160);
constexpr HRESULT DSERR_UNINITIALIZED = make_ds_hresult(170);
constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT DSERR_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DSERR_BUFFERTOOSMALL = make_ds_hresult(180);
constexpr HRESULT DSERR_DS8_REQUIRED = make_ds_hresult(190);
constexpr HRESULT DSERR_SENDLOOP = make_ds_hresult(200);
constexpr HRESULT DSERR_BADSENDBUFFERGUID = make_ds_hresult(210);
constexpr HRESULT DSERR_FXUNAVAILABLE = make_ds_hresult(220);
constexpr HRESULT DSERR_OBJECTNOTFOUND = make_ds_hresult(4449);

// The symbolic name of a result ("DSERR_BADFORMAT", "E_OUTOFMEMORY"); codes
// without a name come back as "0x%08X" text in a buffer of the calling thread.
const char* DSErrorName(HRESULT hr);

// ---- Descriptions ----

struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
  GUID guid3DAlgorithm;
};

struct DSBCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
};

// ---- Interfaces ----

extern const GUID IID_IDirectSoundBuffer;
extern const GUID IID_IDirectSoundBuffer8;
extern const GUID DSDEVID_DefaultPlayback;

// Reference-counted like their system namesakes: Release frees at zero. A
// buffer keeps its device alive.
class IDirectSoundBuffer {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
  // Play and write cursors in bytes.
  virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  // Copies up to `size` bytes of the format; `written` receives the count.
  // With a null format only the size needed is given.
  virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, DWORD* written) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  virtual HRESULT GetPan(LONG* pan) = 0;
  virtual HRESULT GetFrequency(DWORD* frequency) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  // Two regions: from `offset` to the end of the buffer, then from its start.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
                       DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) = 0;
  virtual HRESULT Restore() = 0;

 protected:
  virtual ~IDirectSoundBuffer() = default;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

class IDirectSoundBuffer8 : public IDirectSoundBuffer {
 protected:
  ~IDirectSoundBuffer8() override = default;
};
using LPDIRECTSOUNDBUFFER8 = IDirectSoundBuffer8*;

class IDirectSound8 {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, LPDIRECTSOUNDBUFFER* out, void* outer) = 0;
  // A buffer sharing the original's bytes (writes through either reach both),
  // with its own position, volume, pan and frequency.
  virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* out) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;

 protected:
  virtual ~IDirectSound8() = default;
};
using LPDIRECTSOUND8 = IDirectSound8*;

// Opens a device: null or DSDEVID_DefaultPlayback for the default one, else a
// GUID that DirectSoundEnumerateA reported.
HRESULT DirectSoundCreate8(const GUID* device, LPDIRECTSOUND8* out, void* outer);

// Reports the primary sound driver first (no GUID, empty module), then every
// output device. The callback returns FALSE to stop.
using LPDSENUMCALLBACKA = BOOL (*)(GUID* guid, const char* description, const char* module, void* context);
HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context);
