# Unity builds: a target's sources are compiled a few at a time, each batch
# as one generated unit that includes them, so the headers they share (the
# test framework, the game's own) are parsed and their templates
# instantiated once per batch instead of once per file.
#
#   ostrawen_unity(TARGET [BATCH n])   compile TARGET's .cpp sources in batches
#                                      of n files (default OSTRAWEN_UNITY_BATCH)
#
# The batches are made once the target's folder is read, so sources added
# later in that folder join too. A source with an option or include folder of
# its own keeps its own unit, as does one marked SKIP_UNITY_BUILD_INCLUSION.
# Sources whose only property of their own is the same list of definitions
# (the absolute paths a test is given, see tests/CMakeLists.txt) share batches
# of their own that carry those definitions: the paths still reach no other
# unit, and a file no longer pays alone for the headers and templates every
# test file needs. Batches follow the order of the sources.
#
# A batch includes its files by paths relative to the build folder (CMake's
# own UNITY_BUILD writes absolute ones), so its text is the same in every
# clone and the compiler cache serves one clone what another compiled.
#
# The libraries are built the same way, each in batches of its own; the files
# of cmake/unity_alone.cmake keep their own units.
#
# -DOSTRAWEN_UNITY=OFF compiles every file alone, which shows a file that
# leans on a neighbour of its batch for an include.

include(${CMAKE_CURRENT_LIST_DIR}/unity_alone.cmake)
list(TRANSFORM OSTRAWEN_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/)

option(OSTRAWEN_UNITY "Compile the programs' files in batches" ON)
# Half a test unit's time and a third of a library unit's goes to the headers
# it shares with its neighbours; sixteen files to a unit parse them half as
# often as eight did, while the largest unit still ends well inside the links
# that close the build.
# A build folder configured before holds the former default, eight, in its
# cache: it moves to sixteen once, so that ./test there makes the batches a
# clean clone makes (a clash of two files shows in both or in neither).
if(NOT DEFINED CACHE{OSTRAWEN_UNITY_BATCH_SIXTEEN} AND "$CACHE{OSTRAWEN_UNITY_BATCH}" STREQUAL "8")
  unset(OSTRAWEN_UNITY_BATCH CACHE)
endif()
set(OSTRAWEN_UNITY_BATCH 16 CACHE STRING "Files per unit of a unity build (0: all in one)")
set(OSTRAWEN_UNITY_BATCH_SIXTEEN ON CACHE INTERNAL "The unity batch size was moved to its present default")

# Test programs take larger batches than the libraries. A test unit spends
# most of its time generating the code of the test framework's and the
# standard library's templates that its files instantiate, once per unit:
# thirty-two files to a unit make that a fifth less of the test programs'
# compile time than sixteen, while the largest unit stays near a gigabyte of
# compiler memory. The libraries' files clash more often in larger batches
# (names of their own unnamed namespaces) and gain less.
set(OSTRAWEN_TEST_UNITY_BATCH 32 CACHE STRING "Files per unit of a test program's unity build (0: all in one)")

function(ostrawen_unity target)
  cmake_parse_arguments(arg "" "BATCH" "" ${ARGN})
  if(NOT DEFINED arg_BATCH)
    set(arg_BATCH ${OSTRAWEN_UNITY_BATCH})
  endif()
  if(OSTRAWEN_UNITY)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL ostrawen_unity_batches [[${target}]] [[${arg_BATCH}]])")
  endif()
endfunction()

# Makes the batches of a target: of `size` files (default OSTRAWEN_UNITY_BATCH).
function(ostrawen_unity_batches target)
  set(size ${OSTRAWEN_UNITY_BATCH})
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir ${binary_dir}/${target}_unity)
  set(batched)
  # Sources that share a list of definitions: group_<i>_definitions, group_<i>_sources.
  set(groups 0)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT path MATCHES "\\.cpp$" OR path IN_LIST OSTRAWEN_UNITY_ALONE)
      continue()
    endif()
    set(alone OFF)
    foreach(property COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(alone ON)
      endif()
    endforeach()
    if(alone)
      continue()
    endif()
    get_source_file_property(definitions ${path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    if(NOT definitions)
      list(APPEND batched ${path})
      continue()
    endif()
    set(found -1)
    foreach(i RANGE ${groups})
      if(i LESS groups AND "${group_${i}_definitions}" STREQUAL "${definitions}")
        set(found ${i})
      endif()
    endforeach()
    if(found LESS 0)
      set(found ${groups})
      set(group_${found}_definitions "${definitions}")
      math(EXPR groups "${groups} + 1")
    endif()
    list(APPEND group_${found}_sources ${path})
  endforeach()
  if(size LESS_EQUAL 0)
    set(size 1000000)
  endif()
  set(units)
  ostrawen_unity_group(${target} ${batch_dir}/batch ${size} "" units ${batched})
  if(groups GREATER 0)
    math(EXPR last "${groups} - 1")
    foreach(i RANGE ${last})
      ostrawen_unity_group(${target} ${batch_dir}/defined_${i} ${size} "${group_${i}_definitions}" units
                           ${group_${i}_sources})
    endforeach()
  endif()
  if(units)
    target_sources(${target} PRIVATE ${units})
  endif()
endfunction()

# Writes the batches of a list of at least two sources of the target, named
# prefix_0.cpp, prefix_1.cpp ..., each carrying `definitions`, and appends
# their paths to the list named by out. A lone source keeps its own unit.
function(ostrawen_unity_group target prefix size definitions out)
  set(paths ${ARGN})
  list(LENGTH paths count)
  if(count LESS 2)
    return()
  endif()
  get_filename_component(batch_dir ${prefix} DIRECTORY)
  set(index 0)
  set(content "")
  set(in_batch 0)
  set(units ${${out}})
  set(written)
  foreach(path ${paths})
    file(RELATIVE_PATH relative ${batch_dir} ${path})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL size)
      ostrawen_unity_write(${prefix}_${index}.cpp "${content}" written)
      math(EXPR index "${index} + 1")
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    ostrawen_unity_write(${prefix}_${index}.cpp "${content}" written)
  endif()
  set_source_files_properties(${paths} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  if(definitions)
    set_source_files_properties(${written} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_DEFINITIONS "${definitions}")
  endif()
  list(APPEND units ${written})
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# Writes a batch (only when its text changes, so an unchanged batch is not
# compiled again) and appends its path to the list named by out.
function(ostrawen_unity_write file content out)
  file(CONFIGURE OUTPUT ${file} CONTENT "// Made by the build: one unit of several source files.\n${content}" @ONLY)
  set(list ${${out}})
  list(APPEND list ${file})
  set(${out} ${list} PARENT_SCOPE)
endfunction()
