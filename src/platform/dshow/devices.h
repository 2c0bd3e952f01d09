// What the movie layer needs beyond DirectShow's own calls: the Direct3D
// device its video renderers draw with and the DirectSound device its audio
// renderer plays through (the framework owns both and hands them over).
#pragma once

struct IDirect3DDevice9;
class IDirectSound8;

namespace platform::dshow {

// The device video is drawn with (no reference is held: clear it before the
// device goes). Without one, frames are decoded but not shown.
void set_render_device(IDirect3DDevice9* device);
IDirect3DDevice9* render_device();

// The device audio is played through (no reference is held). Without one,
// audio is decoded and discarded at the pace of the clock.
void set_audio_device(IDirectSound8* device);
IDirectSound8* audio_device();

// Drops every renderer's device objects (default-pool textures), as a device
// reset needs; they are made again with the next frame.
void release_device_objects();

}  // namespace platform::dshow
