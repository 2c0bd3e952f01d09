# FFmpeg, GTK and libcurl are loaded on the first call into them
# (platform/base/lazy_library.h), so a run that plays no movie, shows no dialog
# and makes no request maps none of them. platform_lazy_link(VAR PREFIX) sets
# VAR to what a layer links for the package found as PREFIX by
# pkg_check_modules: its headers only, where loading on first use works, else
# the package itself. Sanitizer builds and other processors name the package
# to the linker; on x86-64 the program links with --as-needed (top
# CMakeLists.txt), so a library nothing calls by name is still loaded only on
# first use, and the leak check's suppressions (tests/lsan.supp) cover what it
# keeps.
function(platform_lazy_link var prefix)
  if(OSTRAWEN_SANITIZE OR NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(${var} PkgConfig::${prefix} PARENT_SCOPE)
  else()
    set(headers ${var}_headers)
    add_library(${headers} INTERFACE)
    target_include_directories(${headers} SYSTEM INTERFACE ${${prefix}_INCLUDE_DIRS})
    target_compile_options(${headers} INTERFACE ${${prefix}_CFLAGS_OTHER})
    target_link_libraries(${headers} INTERFACE ${CMAKE_DL_LIBS})
    set(${var} ${headers} PARENT_SCOPE)
  endif()
endfunction()
