// Portrait models on the recording backend: four models of about 2,000
// vertices each, with a looping motion, eye blink, an expression, physics
// and pose, advanced, evaluated and drawn every frame, beside a plain loop
// that draws the same triangles with DrawIndexedPrimitiveUP; heap
// allocations per frame are counted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "paired.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device_extras.h"
#include "platform/l2d/backend/formats.h"
#include "platform/l2d/l2d_framework.h"
#include "platform/l2d/l2d_kit.h"
#include "platform/l2d/l2d_model_d3d.h"
#include "platform/l2d/l2d_motion.h"
#include "portrait_model_text.h"

namespace {

using namespace portrait_bench;

// Every loader takes the bytes, their size and an optional file name.
template <typename T, typename... Rest>
T* parse(T* (*load)(const void*, int, Rest...), const std::string& text) {
  return load(text.data(), static_cast<int>(text.size()), Rest{}...);
}

struct portrait_t {
  std::unique_ptr<live2d::Live2DModelD3D> model;
  std::unique_ptr<live2d::Live2DMotion> motion;
  std::unique_ptr<live2d::framework::L2DExpressionMotion> expression;
  std::unique_ptr<live2d::framework::L2DPhysics> physics;
  std::unique_ptr<live2d::framework::L2DPose> pose;
  live2d::framework::L2DMotionManager motions, expressions;
  live2d::framework::L2DEyeBlink blink;
};

struct scene_t {
  scene_t() {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 1280;
    pp.BackBufferHeight = 720;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.BackBufferCount = 1;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_RECORDING, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                  &device) != D3D_OK) {
      std::fprintf(stderr, "no recording device\n");
      std::abort();
    }
    device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    const std::string text = model_text();
    std::string why;
    if (!live2d::format::readModel(text.data(), text.size(), &why)) {
      std::fprintf(stderr, "model refused: %s\n", why.c_str());
      std::abort();
    }
    for (int i = 0; i < kModels; ++i) {
      auto p = std::make_unique<portrait_t>();
      p->model.reset(parse(&live2d::Live2DModelD3D::loadModel, text));
      p->model->setDevice(device);
      p->model->setTexture(0, texture);
      p->motion.reset(parse(&live2d::Live2DMotion::loadMotion, kMotion));
      p->expression.reset(parse(&live2d::framework::L2DExpressionMotion::loadJson, kExpression));
      p->physics.reset(parse(&live2d::framework::L2DPhysics::load, kPhysics));
      p->pose.reset(parse(&live2d::framework::L2DPose::load, kPose));
      p->motions.startMotionPrio(p->motion.get(), false, 1);
      p->expressions.startMotion(p->expression.get(), false);
      portraits.push_back(std::move(p));
    }
    // The plain loop draws the same triangles from fixed vertices.
    for (int d = 0; d < kDrawables; ++d) {
      int n = 0;
      const float* points = portraits[0]->model->getTransformedPoints(d, &n);
      const auto& def = portraits[0]->model->data().drawables[static_cast<size_t>(d)];
      meshes.push_back({});
      for (int v = 0; v < n; ++v)
        meshes.back().push_back(
            {points[2 * v], points[2 * v + 1], 0, 0xFFFFFFFF, def.uvs[2 * v], def.uvs[2 * v + 1]});
    }
  }
  ~scene_t() {
    portraits.clear();
    texture->Release();
    device->Release();
    d3d->Release();
  }

  void frame() {
    clock += 16.667;
    live2d::UtSystem::setUserTimeMSec(static_cast<int64_t>(clock));
    for (const auto& p : portraits) {
      live2d::Live2DModelD3D& m = *p->model;
      m.loadParam();
      if (!p->motions.updateParam(m)) p->blink.updateParam(m);
      m.saveParam();
      p->expressions.updateParam(m);
      m.addToParamFloat("PARAM_ANGLE_X", 3.0f);
      p->physics->updateParam(m);
      p->pose->updateParam(m);
      m.update();
      m.draw();
    }
  }
  void plain() {
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, texture);
    const auto& defs = portraits[0]->model->data().drawables;
    for (int i = 0; i < kModels; ++i)
      for (size_t d = 0; d < meshes.size(); ++d)
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(meshes[d].size()),
                                       static_cast<UINT>(defs[d].triangles.size() / 3),
                                       defs[d].triangles.data(), D3DFMT_INDEX16, meshes[d].data(),
                                       sizeof(vertex_t));
  }

  struct vertex_t {
    float x, y, z;
    DWORD color;
    float u, v;
  };
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DTexture9* texture = nullptr;
  std::vector<std::unique_ptr<portrait_t>> portraits;
  std::vector<std::vector<vertex_t>> meshes;
  double clock = 0;
};

void BM_PortraitFrame(benchmark::State& state) {
  scene_t s;
  bench::compare_alternately(
      state,
      [&s] {
        s.frame();
        platform::d3d9::clear_recorded_calls(s.device);
        return -1.0;
      },
      [&s] {
        s.plain();
        platform::d3d9::clear_recorded_calls(s.device);
        return -1.0;
      },
      5);
  for (int i = 0; i < 10; ++i) s.frame();
  const uint64_t before = bench::allocations.load();
  for (int i = 0; i < 100; ++i) {
    s.frame();
    platform::d3d9::clear_recorded_calls(s.device);
  }
  state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations.load() - before) / 100;
  int vertices = 0;
  for (int d = 0; d < s.portraits[0]->model->getDrawDataCount(); ++d) {
    int n = 0;
    s.portraits[0]->model->getTransformedPoints(d, &n);
    vertices += n;
  }
  state.counters["vertices_per_model"] = vertices;
  state.counters["budget_ms"] = 16.7;
}
BENCHMARK(BM_PortraitFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
