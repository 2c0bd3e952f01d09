// A scene of the older scene layer and the process that runs one scene on
// the process stack.
#pragma once

#include <memory>
#include <string>

#include "app/frame/process.h"

namespace dravel {

class CGameMain {
 public:
  explicit CGameMain(const char* scene_name) : name(scene_name ? scene_name : "") {}
  virtual ~CGameMain() = default;
  CGameMain(const CGameMain&) = delete;
  CGameMain& operator=(const CGameMain&) = delete;

  virtual void OnBegin() {}
  virtual void Frame(double dt) = 0;
  virtual void Render() = 0;
  virtual int32_t OnMessage(HWND, UINT, WPARAM, LPARAM) { return 1; }
  // Called before every Frame, Render and OnMessage.
  virtual void Prepare() {}
  virtual void OnActivate() {}
  virtual void OnPop() {}

  std::string name;
};

// Runs one scene; `slot` is emptied when the process goes.
class CGameProc : public CProcess {
 public:
  CGameProc(const char* process_name, std::shared_ptr<CGameMain> scene, CGameProc** slot);
  ~CGameProc() override;

  bool Update(double step) override;
  bool Draw() override;
  LRESULT WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  void OnPop() override;

  std::shared_ptr<CGameMain> scene;
  CGameProc** slot = nullptr;
};

}  // namespace dravel
