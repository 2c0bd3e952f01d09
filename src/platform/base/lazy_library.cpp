#include "platform/base/lazy_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace platform::lazy {

void* group_t::find(const char* function) const {
  std::call_once(once_, [this] {
    for (std::size_t i = 0; i < count_; ++i) {
      // Global, as a linked library would be: modules the library loads
      // later, and lookups in the program's scope, find its symbols.
      handles_[i] = dlopen(names_[i], RTLD_NOW | RTLD_GLOBAL);
      if (!handles_[i]) {
        std::fprintf(stderr, "cannot load %s: %s\n", names_[i], dlerror());
        std::abort();
      }
    }
  });
  for (std::size_t i = 0; i < count_; ++i)
    if (void* address = dlsym(handles_[i], function)) return address;
  std::fprintf(stderr, "symbol %s not found in %s\n", function, names_[0]);
  std::abort();
}

bool group_t::loaded() const {
  for (std::size_t i = 0; i < count_; ++i)
    if (void* handle = dlopen(names_[i], RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(handle);
    } else {
      return false;
    }
  return true;
}

}  // namespace platform::lazy

#if defined(__x86_64__)

// The first call of a lazy function: finds it and keeps it in its slot.
extern "C" __attribute__((visibility("hidden"))) void* ostrawen_lazy_resolve(
    const platform::lazy::entry_t* entry) {
  void* address = entry->group->find(entry->name);
  __atomic_store_n(entry->slot, address, __ATOMIC_RELEASE);
  return address;
}

// Reached from a function's first-call stub with its entry in r11: keeps the
// argument registers (and rax, the vector count of a variadic call) across
// the resolver, then jumps to the function as if it had been called.
// clang-format off
asm(".text\n"
    ".p2align 4\n"
    ".globl ostrawen_lazy_enter\n"
    ".hidden ostrawen_lazy_enter\n"
    ".type ostrawen_lazy_enter, @function\n"
    "ostrawen_lazy_enter:\n"
    "  push %rbp\n"
    "  mov %rsp, %rbp\n"
    "  push %rdi\n  push %rsi\n  push %rdx\n  push %rcx\n"
    "  push %r8\n  push %r9\n  push %rax\n  push %r10\n"
    "  sub $128, %rsp\n"
    "  movdqa %xmm0, 0(%rsp)\n  movdqa %xmm1, 16(%rsp)\n  movdqa %xmm2, 32(%rsp)\n  movdqa %xmm3, 48(%rsp)\n"
    "  movdqa %xmm4, 64(%rsp)\n  movdqa %xmm5, 80(%rsp)\n  movdqa %xmm6, 96(%rsp)\n  movdqa %xmm7, 112(%rsp)\n"
    "  mov %r11, %rdi\n"
    "  call ostrawen_lazy_resolve\n"
    "  mov %rax, %r11\n"
    "  movdqa 0(%rsp), %xmm0\n  movdqa 16(%rsp), %xmm1\n  movdqa 32(%rsp), %xmm2\n  movdqa 48(%rsp), %xmm3\n"
    "  movdqa 64(%rsp), %xmm4\n  movdqa 80(%rsp), %xmm5\n  movdqa 96(%rsp), %xmm6\n  movdqa 112(%rsp), %xmm7\n"
    "  add $128, %rsp\n"
    "  pop %r10\n  pop %rax\n  pop %r9\n  pop %r8\n"
    "  pop %rcx\n  pop %rdx\n  pop %rsi\n  pop %rdi\n"
    "  pop %rbp\n"
    "  jmp *%r11\n"
    ".size ostrawen_lazy_enter, .-ostrawen_lazy_enter\n");
// clang-format on

#endif
