// Reading .x documents: a 50,000-triangle grid mesh with normals and texture
// coordinates in text and binary form, parsed alone and loaded as a frame
// hierarchy with its mesh on the recording device. With assimp present, the
// loads are also timed beside assimp's import of the same bytes: both sides
// alternate within each round and the median of the per-round ratios
// (ours / assimp, above 1 is slower) is reported. Each side is timed in the
// thread's CPU time, so a busy machine moves both alike.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(OSTRAWEN_BENCH_ASSIMP)
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#endif

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/backend/xfile_reader.h"
#include "platform/d3dx9/d3dx9.h"

namespace {

// Two generators write one grid, as text and as binary tokens, and text_bytes and binary_bytes
// keep the results so that building them happens once. parse runs the document reader alone, while
// load goes on to a frame tree made through allocator_t on a shared recording device and destroys
// it again. versus_assimp, built only with assimp, runs the same load against assimp's import in
// pairs. A change to the grid has to be made in both generators, or the text and binary figures no
// longer describe the same mesh.
constexpr int kColumns = 200;  // cells: 200 x 125 x 2 = 50,000 triangles
constexpr int kRows = 125;

std::string text_grid() {
  // One more vertex than cells each way: 201 * 126 = 25,326 vertices.
  const int vx = kColumns + 1, vy = kRows + 1;
  std::string s = "xof 0303txt 0032\nFrame Grid {\n Mesh G {\n  " + std::to_string(vx * vy) + ";\n";
  char line[96];
  for (int y = 0; y < vy; ++y)
    for (int x = 0; x < vx; ++x) {
      // The semicolon after each number closes that member. The mark at the end of the line is a
      // comma between vertices and a semicolon after the last, which closes the array. The faces
      // and texture coordinates below follow the same rule.
      std::snprintf(line, sizeof line, "  %.6f;%.6f;%.6f;%s\n", x * 0.25, y * 0.25, (x * y % 7) * 0.01,
                    x + 1 == vx && y + 1 == vy ? ";" : ",");
      s += line;
    }
  s += "  " + std::to_string(kColumns * kRows * 2) + ";\n";
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      // The cell's corners, with c and d one row further on. The first cell has a = 0, b = 1, c =
      // 201, d = 202 and gives the triangles 0, 201, 1 and 1, 201, 202, which share the edge from
      // b to c.
      const int a = y * vx + x, b = a + 1, c = a + vx, d = c + 1;
      const bool last = x + 1 == kColumns && y + 1 == kRows;
      std::snprintf(line, sizeof line, "  3;%d,%d,%d;,\n  3;%d,%d,%d;%s\n", a, c, b, b, c, d,
                    last ? ";" : ",");
      s += line;
    }
  // A single normal serves the whole mesh, but the format still wants a normal face for each mesh
  // face, hence 50,000 lines of zero indices.
  s += "  MeshNormals {\n   1; 0.000000;0.000000;-1.000000;;\n   " + std::to_string(kColumns * kRows * 2) +
       ";\n";
  for (int f = 0; f < kColumns * kRows * 2; ++f)
    s += f + 1 == kColumns * kRows * 2 ? "   3;0,0,0;;\n" : "   3;0,0,0;,\n";
  s += "  }\n  MeshTextureCoords {\n   " + std::to_string(vx * vy) + ";\n";
  for (int y = 0; y < vy; ++y)
    for (int x = 0; x < vx; ++x) {
      std::snprintf(line, sizeof line, "   %.6f;%.6f;%s\n", x / double(kColumns), y / double(kRows),
                    x + 1 == vx && y + 1 == vy ? ";" : ",");
      s += line;
    }
  s += "  }\n }\n}\n";
  return s;
}

// The same document in the binary encoding.
std::vector<uint8_t> binary_grid() {
  // The 16 header bytes name the binary form and, with 0032, 32-bit floats, which is why `floats`
  // writes four bytes per value.
  std::vector<uint8_t> out = {'x', 'o', 'f', ' ', '0', '3', '0', '3', 'b', 'i', 'n', ' ', '0', '0', '3', '2'};
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // A name token is its mark, the length and the characters, without a terminating zero.
  auto name = [&](const char* n) {
    u16(1);
    u32(static_cast<uint32_t>(std::strlen(n)));
    out.insert(out.end(), n, n + std::strlen(n));
  };
  // A list token gives its length once and then bare values, so the binary form has no separators
  // to place.
  auto ints = [&](const std::vector<uint32_t>& v) {
    u16(6);
    u32(static_cast<uint32_t>(v.size()));
    for (uint32_t x : v) u32(x);
  };
  auto floats = [&](const std::vector<float>& v) {
    u16(7);
    u32(static_cast<uint32_t>(v.size()));
    for (float f : v) {
      uint32_t bits;
      // Copies the bit pattern, so the float goes out low byte first through the same path as the
      // integers.
      std::memcpy(&bits, &f, 4);
      u32(bits);
    }
  };
  const int vx = kColumns + 1, vy = kRows + 1;
  const uint32_t faces = kColumns * kRows * 2;
  std::vector<float> positions, uv;
  for (int y = 0; y < vy; ++y)
    for (int x = 0; x < vx; ++x) {
      positions.insert(positions.end(), {x * 0.25f, y * 0.25f, (x * y % 7) * 0.01f});
      uv.insert(uv.end(), {x / float(kColumns), y / float(kRows)});
    }
  // The array's own count comes first in the same integer list: 1 + 50,000 * 4 = 200,001 values,
  // each face being a 3 and three indices.
  std::vector<uint32_t> face_list = {faces};
  std::vector<uint32_t> normal_faces = {faces};
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      const uint32_t a = y * vx + x, b = a + 1, c = a + vx, d = c + 1;
      // Same corners and winding as in text_grid.
      face_list.insert(face_list.end(), {3, a, c, b, 3, b, c, d});
      normal_faces.insert(normal_faces.end(), {3, 0, 0, 0, 3, 0, 0, 0});
    }
  name("Frame");
  name("Grid");
  // 10 opens a brace and 11 closes one. The four opened here, for the frame, the mesh, the normals
  // and the texture coordinates, need the four closing tokens below.
  u16(10);
  name("Mesh");
  name("G");
  u16(10);
  ints({static_cast<uint32_t>(vx * vy)});
  floats(positions);
  ints(face_list);
  name("MeshNormals");
  u16(10);
  ints({1});
  floats({0, 0, -1});
  ints(normal_faces);
  u16(11);
  name("MeshTextureCoords");
  u16(10);
  ints({static_cast<uint32_t>(vx * vy)});
  floats(uv);
  // Closes the texture coordinates; the next two close the mesh and the frame.
  u16(11);
  u16(11);
  u16(11);
  return out;
}

// Makes the least the loader needs: frames and containers start zeroed, with names, materials and
// skin data ignored. Whatever is created here with new must be freed by the matching Destroy
// method.
struct allocator_t final : ID3DXAllocateHierarchy {
  HRESULT CreateFrame(const char*, D3DXFRAME** frame) override {
    *frame = new D3DXFRAME{};
    return S_OK;
  }
  HRESULT CreateMeshContainer(const char*, const D3DXMESHDATA* data, const D3DXMATERIAL*,
                              const D3DXEFFECTINSTANCE*, DWORD, const DWORD*, ID3DXSkinInfo*,
                              D3DXMESHCONTAINER** out) override {
    auto* c = new D3DXMESHCONTAINER{};
    c->MeshData = *data;
    // The container keeps the mesh pointer beyond this call, so it takes a reference of its own,
    // which DestroyMeshContainer releases.
    data->pMesh->AddRef();
    *out = c;
    return S_OK;
  }
  HRESULT DestroyFrame(D3DXFRAME* frame) override {
    // Frees this one frame only; D3DXFrameDestroy walks the tree and calls back for each frame and
    // container.
    delete frame;
    return S_OK;
  }
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* c) override {
    c->MeshData.pMesh->Release();
    delete c;
    return S_OK;
  }
};

IDirect3DDevice9* recording_device() {
  // Created on the first call and then shared by every load in the process.
  static IDirect3DDevice9* device = [] {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 64;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    IDirect3DDevice9* out = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_RECORDING, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &out);
    return out;
  }();
  return device;
}

void parse(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  using namespace platform::d3dx9::xfile;
  for (auto _ : state) {
    // A fresh set for each iteration, since ParseDocument gets it by a pointer it may write
    // through; no round then starts with templates left by the one before.
    template_set_t templates = StandardTemplates();
    document_t document;
    std::string error;
    if (!ParseDocument(bytes.data(), bytes.size(), &templates, &document, &error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(document.objects.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void load(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  allocator_t allocator;
  for (auto _ : state) {
    D3DXFRAME* root = nullptr;
    if (FAILED(D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()),
                                                  D3DXMESH_MANAGED, recording_device(), &allocator, nullptr,
                                                  &root, nullptr))) {
      state.SkipWithError("load failed");
      break;
    }
    // Inside the timed loop, so a load's time includes taking the tree down again.
    D3DXFrameDestroy(root, &allocator);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

const std::vector<uint8_t>& text_bytes() {
  static const std::vector<uint8_t> bytes = [] {
    const std::string s = text_grid();
    return std::vector<uint8_t>(s.begin(), s.end());
  }();
  return bytes;
}

const std::vector<uint8_t>& binary_bytes() {
  static const std::vector<uint8_t> bytes = binary_grid();
  return bytes;
}

#if defined(OSTRAWEN_BENCH_ASSIMP)
// One round: our load and assimp's import of the same bytes, in alternating
// order from round to round so neither side always runs on a warmer cache.
double thread_ms() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  // Seconds and nanoseconds both turned into milliseconds: 2 s and 500,000,000 ns give 2500.
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void versus_assimp(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  allocator_t allocator;
  std::vector<double> ratios, ours_ms, theirs_ms;
  auto ours = [&] {
    const double start = thread_ms();
    D3DXFRAME* root = nullptr;
    const HRESULT hr =
        D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), D3DXMESH_MANAGED,
                                           recording_device(), &allocator, nullptr, &root, nullptr);
    // Destroying the tree is part of our time, as FreeScene is part of assimp's below.
    if (SUCCEEDED(hr)) D3DXFrameDestroy(root, &allocator);
    const double ms = thread_ms() - start;
    // A real time can't be negative, so -1 marks a failed load, and the loop tests for it before
    // using the value.
    return SUCCEEDED(hr) ? ms : -1.0;
  };
  auto theirs = [&] {
    const double start = thread_ms();
    Assimp::Importer importer;
    // 0 asks for no post-processing steps; "x" tells assimp the format, as bytes in memory have no
    // file extension.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "x");
    // An import without exactly one mesh counts as failed, so a partial read can't pass for a fast
    // one.
    const bool ok = scene && scene->mNumMeshes == 1;
    importer.FreeScene();
    const double ms = thread_ms() - start;
    return ok ? ms : -1.0;
  };
  bool ours_first = true;
  for (auto _ : state) {
    double a, b;
    if (ours_first) {
      a = ours();
      b = theirs();
    } else {
      b = theirs();
      a = ours();
    }
    ours_first = !ours_first;
    if (a < 0 || b < 0) {
      state.SkipWithError(a < 0 ? "our load failed" : "assimp failed");
      return;
    }
    ours_ms.push_back(a);
    theirs_ms.push_back(b);
    ratios.push_back(a / b);
  }
  // Takes the vector by value, so sorting leaves the caller's order alone. 15 rounds give element
  // 7; an even number gives the mean of the middle two. The vector must not be empty.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  state.counters["ours_ms"] = median(ours_ms);
  state.counters["assimp_ms"] = median(theirs_ms);
  state.counters["ratio"] = median(ratios);
}

void BM_TextVersusAssimp(benchmark::State& state) { versus_assimp(state, text_bytes()); }
void BM_BinaryVersusAssimp(benchmark::State& state) { versus_assimp(state, binary_bytes()); }
// Each iteration is one round with both sides, so the time the library prints covers the two
// together; the counters tell them apart.
BENCHMARK(BM_TextVersusAssimp)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryVersusAssimp)->Iterations(15)->Unit(benchmark::kMillisecond);
#endif

void BM_ParseText50kTriangles(benchmark::State& state) { parse(state, text_bytes()); }
void BM_ParseBinary50kTriangles(benchmark::State& state) { parse(state, binary_bytes()); }
void BM_LoadText50kTriangles(benchmark::State& state) { load(state, text_bytes()); }
void BM_LoadBinary50kTriangles(benchmark::State& state) { load(state, binary_bytes()); }

BENCHMARK(BM_ParseText50kTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBinary50kTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadText50kTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary50kTriangles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
