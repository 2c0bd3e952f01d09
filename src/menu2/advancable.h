// Objects advanced once per frame (menus, cursor looks). Each registers itself
// when made and leaves when destroyed; the newest is advanced first.
#pragma once

#include "menu2/base_container.h"

namespace menu2 {

class CAdvancable {
 public:
  CAdvancable() { Register(); }
  CAdvancable(const CAdvancable&) = delete;
  CAdvancable& operator=(const CAdvancable&) = delete;
  virtual void advance(double seconds) = 0;
  virtual ~CAdvancable();

  // Insertion into and removal from the global list; false when already in it
  // or not in it.
  bool Register();
  bool Unregister();
};

class CAdvancables : public CBaseContainer<CAdvancable, no_operate_t> {
 public:
  // Every registered object once, also those registered meanwhile.
  void AdvanceAll(double step);
};

CAdvancables& GetAdvancables();

}  // namespace menu2
