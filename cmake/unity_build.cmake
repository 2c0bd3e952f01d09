# Unity builds: a target's sources are compiled a few at a time, each batch
# as one generated unit that includes them, so the headers they share (the
# test framework, the game's own) are parsed and their templates
# instantiated once per batch instead of once per file.
#
#   ostrawen_unity(TARGET)   compile TARGET's .cpp sources in batches
#
# The batches are made once the target's folder is read, so sources added
# later in that folder join too. A source with a definition, option or
# include folder of its own keeps its own unit, as does one marked
# SKIP_UNITY_BUILD_INCLUSION. Batches follow the order of the sources.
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

function(ostrawen_unity target)
  if(OSTRAWEN_UNITY)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL ostrawen_unity_batches [[${target}]])")
  endif()
endfunction()

function(ostrawen_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batch_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(batched)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(NOT path MATCHES "\\.cpp$")
      continue()
    endif()
    set(alone OFF)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                     SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(value ${path} ${property})
      if(value)
        set(alone ON)
      endif()
    endforeach()
    if(path IN_LIST OSTRAWEN_UNITY_ALONE)
      set(alone ON)
    endif()
    if(NOT alone)
      list(APPEND batched ${path})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(size ${OSTRAWEN_UNITY_BATCH})
  if(size LESS_EQUAL 0)
    set(size ${count})
  endif()
  set(index 0)
  set(content "")
  set(in_batch 0)
  set(units)
  foreach(path ${batched})
    file(RELATIVE_PATH relative ${batch_dir} ${path})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL size)
      ostrawen_unity_write(${batch_dir}/batch_${index}.cpp "${content}" units)
      math(EXPR index "${index} + 1")
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    ostrawen_unity_write(${batch_dir}/batch_${index}.cpp "${content}" units)
  endif()
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${units})
endfunction()

# Writes a batch (only when its text changes, so an unchanged batch is not
# compiled again) and appends its path to the list named by out.
function(ostrawen_unity_write file content out)
  file(CONFIGURE OUTPUT ${file} CONTENT "// Made by the build: one unit of several source files.\n${content}" @ONLY)
  set(list ${${out}})
  list(APPEND list ${file})
  set(${out} ${list} PARENT_SCOPE)
endfunction()
