// The effect-test script functions.
#include "field/efftest/eff_test_script.h"

#include "field/efftest/eff_test.h"

namespace dravel {

namespace {
// Lets scripts create, show, fill, capture and end the effect test through one process slot.
// Create replaces any earlier test, Begin then shows it, and the other calls do nothing or give
// false while the slot is null.
constexpr const char* kProcessName = "EffTest";

// The cast holds only while the slot is filled by Script_EFFTEST_Create, which always gives it a
// CEffTest.
CEffTest* scene() {
  CGameProc* process = EffTestProcess();
  return process ? static_cast<CEffTest*>(process->scene.get()) : nullptr;
}
}  // namespace

SEffTestHooks& EffTestHooks() {
  static SEffTestHooks hooks;
  return hooks;
}

// Returned by reference because its address is handed to the process, whose destructor empties it.
CGameProc*& EffTestProcess() {
  static CGameProc* process = nullptr;
  return process;
}

void Script_EFFTEST_Release() {
  CGameProc*& slot = EffTestProcess();
  if (CGameProc* process = slot) {
    // Both links are cut before Release, so the slot is free at once, even if the process outlives
    // this call.
    slot = nullptr;
    process->slot = nullptr;
    process->Release();
  }
}

bool Script_EFFTEST_Create(const char* map, const char* character) {
  Script_EFFTEST_Release();
  const std::shared_ptr<CEffTest> made = std::make_shared<CEffTest>();
  CGameProc*& slot = EffTestProcess();
  slot = new CGameProc(kProcessName, made, &slot);  // the stack's reference
  // The script goes on top before the scene loads, so that the settling frames in Create take no
  // input.
  CProcess::BringToTop("Script");
  if (!slot->scene) {
    Script_EFFTEST_Release();
    return false;
  }
  // A failed load leaves the process in its slot until the next release or create.
  return made->Create(map, character);
}

bool Script_EFFTEST_AddObject(const char* name, float x, float y, float z, float sx, float sy, float sz,
                              float rx, float ry, float rz) {
  CEffTest* test = scene();
  const std::shared_ptr<CEffFieldObj> field = test ? test->field.lock() : nullptr;
  if (!field) return false;
  D3DXMATRIX scaling, rotation, translation, matrix;
  D3DXMatrixScaling(&scaling, sx, sy, sz);
  D3DXQUATERNION q;
  D3DXQuaternionRotationYawPitchRoll(&q, ry, rx, rz);
  D3DXMatrixRotationQuaternion(&rotation, &q);
  D3DXMatrixTranslation(&translation, x, y, z);
  // Row vectors apply the left matrix first. With scale 2 and x 10, a vertex at x 1 lands at 12;
  // with translation first it would land at 22.
  D3DXMatrixMultiply(&matrix, &scaling, &rotation);
  D3DXMatrixMultiply(&matrix, &matrix, &translation);
  return field->AddMesh(name, matrix) != nullptr;
}

bool Script_EFFTEST_Begin() {
  CGameProc* process = EffTestProcess();
  if (!process || !process->scene) return false;
  process->scene->OnBegin();
  process->SetUpdateEnabled(true);
  process->SetDrawEnabled(true);
  CProcess::BringToTop(kProcessName);
  return true;
}

void Script_EFFTEST_SetEnable(bool enable) {
  if (CGameProc* process = EffTestProcess()) {
    process->SetUpdateEnabled(enable);
    process->SetDrawEnabled(enable);
  }
}

void Script_EFFTEST_Capture() {
  CGameProc* process = EffTestProcess();
  if (!process) return;
  process->Update(0.0);
  process->Draw();
  if (const auto& capture = EffTestHooks().capture_layer) capture(kProcessName);
}

}  // namespace dravel
