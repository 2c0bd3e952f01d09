// The portrait-model manager: the kit's start and end, its clock and speed,
// the global model list updated once a frame, the view with its projection
// for the 1280 x 720 logical screen, and the offscreen and mask textures kept
// across a device reset.
#pragma once

#include "platform/l2d/l2d_kit.h"
#include "platform/l2d/l2d_matrix.h"

class CLive2DModel;
class D3DTexture;
struct IDirect3DSurface9;

// What the manager does to a listed model; the model's own code fills these
// (a model is updated, drops its device objects, is deleted when nobody
// owns it).
struct PortraitModelOps {
  void (*update)(CLive2DModel* model) = nullptr;
  void (*release_device)(CLive2DModel* model) = nullptr;
  bool (*owned)(CLive2DModel* model) = nullptr;  // a scene entry holds it
  void (*destroy)(CLive2DModel* model) = nullptr;
};
extern PortraitModelOps g_PortraitModelOps;

// Every live model, in construction order.
extern live2d::LDVector<CLive2DModel*> g_Live2DModels;
void RegisterPortraitModel(CLive2DModel* model);
void UnregisterPortraitModel(CLive2DModel* model);

struct Live2DView {
  live2d::framework::L2DViewMatrix view;
  live2d::framework::L2DMatrix44 deviceToScreen;
};
// The current view, null without one.
extern Live2DView* g_Live2DView;

class PlatformManager;

class Live2DManager {
 public:
  // StartLive2D: the kit starts with the program's allocator and platform.
  Live2DManager();
  ~Live2DManager();
  Live2DManager(const Live2DManager&) = delete;
  Live2DManager& operator=(const Live2DManager&) = delete;

  void CreateView();
  void DisposeLive2D();
  void SetupProjection();
  // Advances the kit's clock by speed x step seconds and updates every model.
  void AdvanceLive2D(double step);

  Live2DView* view = nullptr;
  double totalTime = 0.0;
  double speed = 1.0;

 private:
  PlatformManager* platform_ = nullptr;
};

// The one manager, owned by the application shell.
extern Live2DManager* g_Live2DManager;

// The view's screen rectangle and device-to-screen matrix, computed once
// until ReleaseOffscreen; a, b: scene size in pixels; c, d: logical size.
void SetupView(Live2DView* view, float a, float b, float c, float d);
// Negative on failure; 1 when the view is not set up (drawing goes direct).
long CreateOffscreen();
D3DTexture* GetOffscreenTexture();
void BeginOffscreen();
void EndOffscreen();
void ReleaseOffscreen(Live2DView* view);
void OnDeviceReset(bool after, bool succeeded, void* context);

// Offscreen state, read by the model's draw and by tests.
struct Live2DOffscreen {
  int width = 0, height = 0;
  D3DTexture* mask = nullptr;
  IDirect3DSurface9* maskSurface = nullptr;
  D3DTexture* offscreen = nullptr;
  bool failed = false;
};
extern Live2DOffscreen g_Live2DOffscreen;

// Fills the start-up hooks that make and dispose of the manager.
void InstallLive2D();
