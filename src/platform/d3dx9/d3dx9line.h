// The line drawer of D3DX: screen-wide lines through 2-D screen points or
// through 3-D points and a transform, drawn as quads on the device.
#pragma once

#include "platform/d3dx9/d3dx9core.h"
#include "platform/d3dx9/d3dx9math.h"

struct ID3DXLine : IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  // Sets the drawing states (kept until End); Draw calls outside Begin/End
  // set and put them back each time. The depth test and depth writes stay as
  // the caller set them.
  virtual HRESULT Begin() = 0;
  // A strip through `count` screen points.
  virtual HRESULT Draw(const D3DXVECTOR2* vertices, DWORD count, D3DCOLOR color) = 0;
  // A strip through `count` points multiplied by `transform` into clip
  // space; the parts in front of the near plane are drawn, with their depth.
  virtual HRESULT DrawTransform(const D3DXVECTOR3* vertices, DWORD count, const D3DXMATRIX* transform,
                                D3DCOLOR color) = 0;
  // Many strips of `strip_length` points in one draw: strip i of the list is
  // the points from vertices[strips[i] * strip_length] on, each drawn as
  // DrawTransform draws one strip (the pattern starts again at each).
  virtual HRESULT DrawTransformStrips(const D3DXVECTOR3* vertices, DWORD strip_length, const DWORD* strips,
                                      DWORD strip_count, const D3DXMATRIX* transform, D3DCOLOR color) = 0;
  // 32 on/off bits along the line, each `scale` pixels long (all set: solid).
  virtual HRESULT SetPattern(DWORD pattern) = 0;
  virtual DWORD GetPattern() = 0;
  virtual HRESULT SetPatternScale(float scale) = 0;
  virtual float GetPatternScale() = 0;
  // Width in pixels.
  virtual HRESULT SetWidth(float width) = 0;
  virtual float GetWidth() = 0;
  // Soft edges one pixel wide.
  virtual HRESULT SetAntialias(BOOL antialias) = 0;
  virtual BOOL GetAntialias() = 0;
  // Kept for callers that ask for it; lines are always drawn as quads.
  virtual HRESULT SetGLLines(BOOL gl_lines) = 0;
  virtual BOOL GetGLLines() = 0;
  virtual HRESULT End() = 0;
  // The drawer holds no device resources: both succeed at once.
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};
using LPD3DXLINE = ID3DXLine*;

// A line drawer of width 1, solid, without soft edges.
HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line);
