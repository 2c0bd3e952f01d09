// Game modes as processes on one global stack. The frame updates and draws the
// top, the window procedure offers messages to it first; a mode becomes the
// top by being constructed and leaves by being destroyed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/win_types.h"
#include "plib/basic_string.h"
#include "plib/noncopyable.h"

// The common polymorphic base: its one virtual operation is the destructor.
class CVirtual {
 public:
  virtual ~CVirtual() = default;

 protected:
  CVirtual() = default;
  CVirtual(const CVirtual&) = default;
  CVirtual& operator=(const CVirtual&) = default;
};

// Marks a class whose objects have identity and are never copied.
using CNonCopyable = plovik::noncopyable;

class CProcess : public CVirtual, private CNonCopyable {
 public:
  // Bottom first; the top is the last element.
  using stack_t = std::vector<CProcess*>;

  // Pushes the new process on top of the stack with one reference and both
  // flags set. A null name is taken as empty.
  explicit CProcess(const char* name);
  ~CProcess() override;

  // One frame's step in seconds. For the "SystemMenu" process the result
  // tells whether the process below the top is updated as well.
  virtual bool Update(double step);
  virtual bool Draw();
  // 0 consumes the message (the window procedure returns 0 at once); any
  // other value lets the normal handling go on.
  virtual LRESULT WindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Called by PopAll before each reference it drops.
  virtual void OnPop();

  // Reference counting: Release deletes the process when the count reaches
  // 0 and returns the new count.
  int32_t AddRef() noexcept { return ++references_; }
  int32_t Release();
  int32_t GetRefCount() const noexcept { return references_; }

  const plovik::basic_string_t<char>& GetName() const noexcept { return name_; }

  bool IsUpdateEnabled() const noexcept { return update_ != 0; }
  void SetUpdateEnabled(bool on) noexcept { update_ = on ? 1 : 0; }
  bool IsDrawEnabled() const noexcept { return draw_ != 0; }
  void SetDrawEnabled(bool on) noexcept { draw_ = on ? 1 : 0; }

  // Removes the first entry (from the bottom) equal to the pointer, keeping
  // the order of the rest; false when absent.
  static bool RemoveFromStack(const CProcess* process);
  // Null name: the top. Otherwise the process nearest the top whose name
  // equals the text exactly (case-sensitive); null when none.
  static CProcess* Find(const char* name);
  static CProcess* Top();
  // Moves the process found as Find does to the top; null when absent.
  static CProcess* BringToTop(const char* name);
  static bool BringToTopByPointer(CProcess* process);
  static bool IsTop(const char* name);
  // 0 is the top; null when the index is not below the stack's size.
  static CProcess* FromTop(size_t index);
  // Empties the stack from the top: OnPop, then one reference dropped, until
  // each process has been deleted.
  static void PopAll();

  static const stack_t& Stack() noexcept;
  static size_t Count() noexcept { return Stack().size(); }

 private:
  plovik::basic_string_t<char> name_;
  int32_t references_ = 1;
  uint8_t update_ = 1;
  uint8_t draw_ = 1;
};
