// The reference-counting base of the system's component interfaces. Objects
// are created by their factories with one reference and destroy themselves
// when Release drops the last one.
#pragma once

#include "platform/base/win_types.h"

struct IUnknown {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};
