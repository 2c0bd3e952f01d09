# Precompiled headers: a set of headers that many units include (the test
# framework, the standard library) is parsed once per family of targets and
# every member reads the compiled form instead.
#
#   ostrawen_pch_host(TARGET header...)  TARGET compiles the set for its family
#   ostrawen_pch_reuse(TARGET HOST)      TARGET reads HOST's compiled set
#
# GCC takes a compiled header only where the flags agree (optimisation,
# sanitizers, language level), so a family is targets built with the same
# options; where one differs, -Winvalid-pch says so and the unit falls back
# to reading the headers. A compiled header is a build product: a clone
# builds its own.
#
# Through ccache the set's units still hit: the launcher is given the
# pch_defines and time_macros sloppiness (top CMakeLists.txt), and in its
# depend mode ccache hashes the compiled header beside the headers of the
# dependency file (which does not name it). -fpch-preprocess keeps the
# compiled header named in the preprocessed text should ccache fall back to
# hashing that (a unit compiled without a dependency file).
#
# The program's libraries form one family of their own (the game's flags:
# -O1 and both sanitizers in the sanitizer build), with the corpus replays
# of fuzz/: OSTRAWEN_LIBRARY_PCH names the standard headers most of their
# units include, compiled once by the target library_pch, which the top
# CMakeLists.txt makes once its compile options are set. A unit that parsed
# them itself spent a second or more on it, as long as the whole of a small
# unit's own code.
#
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them, which shows a
# unit that leans on the set for an include of its own.

function(ostrawen_pch_flags target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_LAUNCHER)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
endfunction()

function(ostrawen_pch_host target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  ostrawen_pch_flags(${target})
endfunction()

function(ostrawen_pch_reuse target host)
  target_precompile_headers(${target} REUSE_FROM ${host})
  ostrawen_pch_flags(${target})
endfunction()

# The libraries' set: the standard headers that most library units include
# (counted over src/). A header few units use stays out: loading the
# compiled set costs every unit time in proportion to its size.
set(OSTRAWEN_LIBRARY_PCH <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <functional> <limits> <map> <memory> <optional> <span> <string> <string_view> <utility> <vector>)

# Makes the target that compiles the libraries' set, with the flags of the
# top folder that every library shares: called there after the last
# add_compile_options.
function(ostrawen_library_pch_host)
  set(source ${CMAKE_BINARY_DIR}/library_pch/library_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Made by the build: the unit that compiles the libraries' headers.\n")
  add_library(library_pch OBJECT ${source})
  ostrawen_pch_host(library_pch ${OSTRAWEN_LIBRARY_PCH})
endfunction()
