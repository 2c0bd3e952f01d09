// The scene process.
#include "field/efftest/game_main.h"

namespace dravel {

namespace {
// Forwards process calls to a scene, running Prepare before updates, draws and messages, and does
// nothing for a null scene.
constexpr UINT kActivateMessage = 6;  // WM_ACTIVATE
}

CGameProc::CGameProc(const char* process_name, std::shared_ptr<CGameMain> made, CGameProc** owner_slot)
    : CProcess(process_name), scene(std::move(made)), slot(owner_slot) {}

CGameProc::~CGameProc() {
  // The slot may already hold a newer process, so it is emptied only if it still names this one.
  if (slot && *slot == this) *slot = nullptr;
}

bool CGameProc::Update(double step) {
  if (scene) {
    scene->Prepare();
    scene->Frame(step);
  }
  return true;
}

bool CGameProc::Draw() {
  if (scene) {
    scene->Prepare();
    scene->Render();
  }
  return true;
}

LRESULT CGameProc::WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!scene) return 1;
  scene->Prepare();
  // The low word is 0 when the window is being deactivated.
  if (message == kActivateMessage && (wparam & 0xFFFF) != 0) scene->OnActivate();
  return scene->OnMessage(window, message, wparam, lparam);
}

void CGameProc::OnPop() {
  if (scene) scene->OnPop();
}

}  // namespace dravel
