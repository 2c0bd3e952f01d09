/*
 * Keeps a global vector of raw process pointers, bottom first, which the constructor and
 * destructor of CProcess maintain themselves. Lookups by name or pointer scan from the back, so
 * the newest of several equal names wins, and raising a process rotates it to the back. The stack
 * holds no reference of its own: an entry stays until its object is destroyed or RemoveFromStack
 * is called.
 */
#include "app/frame/process.h"

#include <algorithm>
#include <cstring>

namespace {

// Constructed on first use so processes made during static initialisation
// find it ready.
CProcess::stack_t& stack() {
  static CProcess::stack_t processes;
  return processes;
}

bool name_is(const CProcess* process, const char* name) {
  const auto& own = process->GetName();
  const size_t length = std::strlen(name);
  // The lengths are compared first, so memcmp stays inside both texts.
  return own.size() == length && std::memcmp(own.c_str(), name, length) == 0;
}

// Moves the entry at `index` to the top; the ones above slide down in order.
void move_to_top(size_t index) {
  auto& processes = stack();
  // With A B C D and index 1, the range B C D rotates left by one and the stack becomes A C D B.
  std::rotate(processes.begin() + static_cast<std::ptrdiff_t>(index),
              processes.begin() + static_cast<std::ptrdiff_t>(index) + 1, processes.end());
}

// Index of the entry nearest the top matching `matches`, or -1.
template <class Pred>
std::ptrdiff_t find_from_top(Pred matches) {
  const auto& processes = stack();
  // The index is signed so that an empty stack starts at -1 and the loop ends at once.
  for (auto i = static_cast<std::ptrdiff_t>(processes.size()) - 1; i >= 0; --i) {
    if (matches(processes[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

}  // namespace

CProcess::CProcess(const char* name) : name_(name ? name : "") { stack().push_back(this); }

CProcess::~CProcess() { RemoveFromStack(this); }

bool CProcess::Update(double /*step*/) { return true; }

bool CProcess::Draw() { return true; }

LRESULT CProcess::WindowMessage(HWND /*window*/, UINT /*message*/, WPARAM /*wparam*/, LPARAM /*lparam*/) {
  return 1;
}

void CProcess::OnPop() {}

int32_t CProcess::Release() {
  const int32_t left = --references_;
  // The count was copied to a local because the member is gone after the delete; the destructor
  // also takes the process off the stack.
  if (left == 0) delete this;
  return left;
}

bool CProcess::RemoveFromStack(const CProcess* process) {
  auto& processes = stack();
  const auto found = std::find(processes.begin(), processes.end(), process);
  if (found == processes.end()) return false;
  processes.erase(found);
  return true;
}

CProcess* CProcess::Find(const char* name) {
  if (!name) return Top();
  const auto index = find_from_top([name](const CProcess* p) { return name_is(p, name); });
  return index < 0 ? nullptr : stack()[static_cast<size_t>(index)];
}

CProcess* CProcess::Top() { return stack().empty() ? nullptr : stack().back(); }

CProcess* CProcess::BringToTop(const char* name) {
  if (!name) return nullptr;
  const auto index = find_from_top([name](const CProcess* p) { return name_is(p, name); });
  if (index < 0) return nullptr;
  move_to_top(static_cast<size_t>(index));
  return stack().back();
}

bool CProcess::BringToTopByPointer(CProcess* process) {
  if (!process) return false;
  const auto index = find_from_top([process](const CProcess* p) { return p == process; });
  if (index < 0) return false;
  move_to_top(static_cast<size_t>(index));
  return true;
}

bool CProcess::IsTop(const char* name) {
  const CProcess* top = Top();
  return top && name && name_is(top, name);
}

CProcess* CProcess::FromTop(size_t index) {
  // The bound is tested before the subtraction, which would wrap for a large index. With three
  // entries, index 0 gives element 2.
  const auto& processes = stack();
  return index < processes.size() ? processes[processes.size() - 1 - index] : nullptr;
}

void CProcess::PopAll() {
  // The top is read anew each round: a process with two references gets OnPop twice, and the loop
  // moves down once its destructor has removed it.
  while (CProcess* top = Top()) {
    top->OnPop();
    top->Release();
  }
}

const CProcess::stack_t& CProcess::Stack() noexcept { return stack(); }
