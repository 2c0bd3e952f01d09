#include "platform/base/lazy_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <monetary.h>

#include <cmath>
#include <cstring>

#if defined(__x86_64__)

namespace lazy_library_test {
constinit const platform::lazy::group_t math_library("libm.so.6");
constinit const platform::lazy::group_t c_library("libc.so.6");
}  // namespace

// Called through jump slots in this program: their first call goes through
// the resolver, which must hand every argument register on untouched.
OSTRAWEN_LAZY_FUNCTION(lazy_library_test::math_library, ldexp);
OSTRAWEN_LAZY_FUNCTION(lazy_library_test::c_library, strfmon);

namespace lazy_library_test {

TEST(LazyLibrary, FirstAndLaterCallsReachTheFunctionWithTheirArguments) {
  volatile double value = 1.5;
  volatile int exponent = 3;
  EXPECT_EQ(ldexp(value, exponent), 12.0) << "first call, through the resolver";
  EXPECT_EQ(ldexp(value, -1), 0.75) << "later call, straight through the slot";

  // Variadic, with a double: rax (the count of vector registers) and xmm0
  // must survive the resolver.
  char text[64] = {};
  ASSERT_GT(strfmon(text, sizeof text, "%!.2n|%!.1n", 2.5, 1234.5), 0);
  EXPECT_STREQ(text, "2.50|1234.5");
}

TEST(LazyLibrary, GroupFindsTheLibrarysOwnFunction) {
  EXPECT_TRUE(math_library.loaded());
  void* library = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(math_library.find("cos"), dlsym(library, "cos"));
  dlclose(library);
}

TEST(LazyLibrary, UnknownLibraryIsNotLoaded) {
  const platform::lazy::group_t missing("libostrawen-no-such-library.so.0");
  EXPECT_FALSE(missing.loaded());
}

TEST(LazyLibraryDeathTest, MissingFunctionEndsTheProgramWithItsName) {
  EXPECT_DEATH(math_library.find("ostrawen_no_such_function"),
               "ostrawen_no_such_function not found in libm.so.6");
}

}  // namespace

#endif
