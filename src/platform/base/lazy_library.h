// Shared libraries loaded on the first call of one of their functions: a
// program that never calls into one never maps it (nor what it pulls in).
#pragma once

#include <cstddef>
#include <mutex>

namespace platform::lazy {

// Libraries loaded together, on the first call of any function of the group,
// and searched in order for each function.
class group_t {
 public:
  static constexpr std::size_t kMaxLibraries = 6;

  template <class... Names>
  constexpr explicit group_t(Names... names) : names_{names...}, count_(sizeof...(Names)) {
    static_assert(sizeof...(Names) <= kMaxLibraries);
  }

  // The function's address; on the first use the libraries are loaded, and
  // a library or function that cannot be found ends the program with a
  // message, as the loader would had the library been linked.
  void* find(const char* function) const;

  // Whether the group's libraries have been loaded.
  bool loaded() const;

 private:
  const char* names_[kMaxLibraries];
  std::size_t count_;
  mutable std::once_flag once_;
  mutable void* handles_[kMaxLibraries] = {};
};

// What a function's first call needs: its slot in the jump table, its group
// and its name.
struct entry_t {
  void** slot;
  const group_t* group;
  const char* name;
};

}  // namespace platform::lazy

// Declares NAME as a function of GROUP (a platform::lazy::group_t) called
// through a jump slot: the slot first leads to the resolver, which loads the
// group, finds the function, stores it in the slot and calls it with the
// caller's arguments untouched. The symbol is hidden, so it never stands in
// for the real function in other libraries. One use per function in the
// whole program; x86-64 only (the build links the libraries elsewhere).
// clang-format off
#define OSTRAWEN_LAZY_FUNCTION(GROUP, NAME)                                                       \
  extern "C" {                                                                                    \
  void ostrawen_lazy_first_##NAME();                                                              \
  __attribute__((visibility("hidden"))) void* ostrawen_lazy_slot_##NAME =                         \
      reinterpret_cast<void*>(&ostrawen_lazy_first_##NAME);                                       \
  __attribute__((visibility("hidden"))) extern const platform::lazy::entry_t                      \
      ostrawen_lazy_entry_##NAME;                                                                 \
  const platform::lazy::entry_t ostrawen_lazy_entry_##NAME = {&ostrawen_lazy_slot_##NAME, &GROUP, \
                                                               #NAME};                            \
  }                                                                                               \
  asm(".text\n"                                                                                   \
      ".p2align 4\n"                                                                              \
      ".globl " #NAME "\n"                                                                        \
      ".hidden " #NAME "\n"                                                                       \
      ".type " #NAME ", @function\n"                                                              \
      #NAME ":\n"                                                                                 \
      "  jmp *ostrawen_lazy_slot_" #NAME "(%rip)\n"                                               \
      ".size " #NAME ", .-" #NAME "\n"                                                            \
      ".globl ostrawen_lazy_first_" #NAME "\n"                                                    \
      ".hidden ostrawen_lazy_first_" #NAME "\n"                                                   \
      ".type ostrawen_lazy_first_" #NAME ", @function\n"                                          \
      "ostrawen_lazy_first_" #NAME ":\n"                                                          \
      "  lea ostrawen_lazy_entry_" #NAME "(%rip), %r11\n"                                         \
      "  jmp ostrawen_lazy_enter\n"                                                               \
      ".size ostrawen_lazy_first_" #NAME ", .-ostrawen_lazy_first_" #NAME "\n")
// clang-format on
