# Declares the program's libraries. One call per library, in the one list of
# the top CMakeLists.txt:
#
#   ostrawen_library(NAME [DIR folder] [DEPENDS library...] [PACKAGES target...]
#                    [PRIVATE_PACKAGES target...] [BACKENDS library...] [SKIP path...]
#                    [REGISTERS])
#
# NAME      the library target.
# DIR       its folder under src/ (default: NAME). Every .cpp below it is
#           compiled, sub-folders included, except folders that are libraries
#           of their own (a nested library such as battle/logic/) and the
#           paths given to SKIP (relative to DIR).
# DEPENDS   every library of the program whose headers its own files include
#           (a library reached only through another is named too), declared
#           above it: the list is lowest first, so the graph has no cycle.
#           It can include its own headers and those of these libraries and
#           of what they depend on; the include check (tests/layers/) fails
#           on a header of a library it does not name, and on a name whose
#           headers it never includes.
# PACKAGES  outside libraries whose headers its own headers include.
# PRIVATE_PACKAGES
#           outside libraries only its sources use (a platform layer's
#           backend): their headers reach no user of the library.
# BACKENDS  platform layers among its dependencies whose backend/ folder it
#           may include too (one layer built on another's internals, such as
#           the dialogs drawing text with the font engine). Game libraries
#           never name one.
# REGISTERS the library is a subsystem with a wiring file that defines
#           register_NAME(): the entry calls it at start-up, in the order of
#           the list (the build writes the list app/startup/subsystems.h
#           includes, OSTRAWEN_SUBSYSTEMS).
#
# A library does not see src/: it gets an include folder of its own in the
# build tree (include/NAME/) holding links to its own folder and to the
# folders of what it depends on, directly or not, so "core/x.h" keeps its
# spelling and a header of any other library cannot be found. A platform
# layer's backend/ folder is linked only into the layer's own view.
#
# Every library but a platform layer with private packages reads the
# compiled standard headers of cmake/precompiled_headers.cmake.
#
# The sources and the views are made at the end of the top folder, once every
# library is declared; the graph is checked then too, and the manifest the
# include check reads (ostrawen_library_manifest_path) is written.

function(ostrawen_library name)
  cmake_parse_arguments(arg "REGISTERS" "DIR" "DEPENDS;PACKAGES;PRIVATE_PACKAGES;BACKENDS;SKIP" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ostrawen_library(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_DIR)
    set(arg_DIR ${name})
  endif()
  foreach(layer ${arg_BACKENDS})
    if(NOT layer IN_LIST arg_DEPENDS)
      message(FATAL_ERROR "ostrawen_library(${name}): BACKENDS ${layer} is not among its DEPENDS")
    endif()
  endforeach()
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${arg_DIR})
    message(FATAL_ERROR "ostrawen_library(${name}): no folder src/${arg_DIR}")
  endif()
  add_library(${name} STATIC)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS} ${arg_PACKAGES} PRIVATE ${arg_PRIVATE_PACKAGES})
  set_property(GLOBAL APPEND PROPERTY OSTRAWEN_LIBRARIES ${name})
  set_target_properties(${name} PROPERTIES OSTRAWEN_DIR ${arg_DIR} OSTRAWEN_DEPENDS "${arg_DEPENDS}"
                                           OSTRAWEN_SKIP "${arg_SKIP}" OSTRAWEN_BACKENDS "${arg_BACKENDS}"
                                           OSTRAWEN_REGISTERS ${arg_REGISTERS}
                                           OSTRAWEN_PRIVATE_PACKAGES "${arg_PRIVATE_PACKAGES}")
  get_property(scheduled GLOBAL PROPERTY OSTRAWEN_LIBRARY_SOURCES_SCHEDULED)
  if(NOT scheduled)
    set_property(GLOBAL PROPERTY OSTRAWEN_LIBRARY_SOURCES_SCHEDULED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ostrawen_library_sources)
  endif()
endfunction()

# Every declared library, in the order of the list.
function(ostrawen_libraries out)
  get_property(libraries GLOBAL PROPERTY OSTRAWEN_LIBRARIES)
  set(${out} ${libraries} PARENT_SCOPE)
endfunction()

# The folders under src/ that a library does not own: nested library folders
# and its skipped paths, as absolute paths.
function(ostrawen_library_foreign_paths name out)
  get_target_property(dir ${name} OSTRAWEN_DIR)
  get_target_property(skip ${name} OSTRAWEN_SKIP)
  set(foreign)
  foreach(path ${skip})
    list(APPEND foreign ${CMAKE_SOURCE_DIR}/src/${dir}/${path})
  endforeach()
  ostrawen_libraries(libraries)
  foreach(other ${libraries})
    get_target_property(other_dir ${other} OSTRAWEN_DIR)
    string(FIND "${other_dir}/" "${dir}/" at)
    if(NOT other STREQUAL name AND at EQUAL 0)
      list(APPEND foreign ${CMAKE_SOURCE_DIR}/src/${other_dir})
    endif()
  endforeach()
  set(${out} ${foreign} PARENT_SCOPE)
endfunction()

function(ostrawen_library_sources)
  ostrawen_library_check_graph()
  ostrawen_libraries(libraries)
  foreach(name ${libraries})
    get_target_property(dir ${name} OSTRAWEN_DIR)
    ostrawen_library_foreign_paths(${name} foreign)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp
         ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
    set(owned)
    foreach(source ${sources})
      set(keep ON)
      foreach(path ${foreign})
        string(FIND "${source}" "${path}/" at)
        if(at EQUAL 0 OR source STREQUAL path)
          set(keep OFF)
        endif()
      endforeach()
      if(keep)
        list(APPEND owned ${source})
      endif()
    endforeach()
    target_sources(${name} PRIVATE ${owned})
    # A platform layer's private packages bring flags of their own (SDL's
    # -D_REENTRANT) that the libraries' compiled headers were not made with.
    get_target_property(private ${name} OSTRAWEN_PRIVATE_PACKAGES)
    if(NOT private)
      ostrawen_pch_reuse(${name} library_pch)
    endif()
    if(OSTRAWEN_UNITY)
      ostrawen_unity_batches(${name})
    endif()
    ostrawen_library_view(${name} view)
    target_include_directories(${name} PRIVATE ${view})
  endforeach()
  ostrawen_library_manifest()
  ostrawen_subsystem_list()
endfunction()

# Stops the configuration at a DEPENDS that names no library of the list, or
# that names one declared below (the list is lowest first): when the two
# depend on each other, the message names the cycle.
function(ostrawen_library_check_graph)
  ostrawen_libraries(libraries)
  set(declared)
  foreach(name ${libraries})
    get_target_property(depends ${name} OSTRAWEN_DEPENDS)
    foreach(dependency ${depends})
      if(NOT dependency IN_LIST libraries)
        message(FATAL_ERROR "ostrawen_library(${name}): DEPENDS ${dependency}, which is no library of the list")
      endif()
      if(NOT dependency IN_LIST declared)
        ostrawen_library_route(${dependency} ${name} route)
        if(route)
          string(REPLACE ";" " -> " route "${name};${route}")
          message(FATAL_ERROR "ostrawen_library(${name}): DEPENDS ${dependency} makes a cycle: ${route}")
        endif()
        message(FATAL_ERROR "ostrawen_library(${name}): DEPENDS ${dependency}, which is declared below it "
                            "(the list is lowest first)")
      endif()
    endforeach()
    list(APPEND declared ${name})
  endforeach()
endfunction()

# The libraries from one library to another along DEPENDS (both included),
# or nothing when the second is not among what the first depends on.
function(ostrawen_library_route from to out)
  set(seen ${from})
  set(pending ${from})
  set(route_${from} ${from})
  while(pending)
    list(POP_FRONT pending current)
    if(current STREQUAL to)
      set(${out} ${route_${current}} PARENT_SCOPE)
      return()
    endif()
    get_target_property(depends ${current} OSTRAWEN_DEPENDS)
    foreach(dependency ${depends})
      if(NOT dependency IN_LIST seen AND TARGET ${dependency})
        list(APPEND seen ${dependency})
        list(APPEND pending ${dependency})
        set(route_${dependency} ${route_${current}} ${dependency})
      endif()
    endforeach()
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Writes what the include check (tests/layers/include_check) knows of the
# libraries: the repository's root, then per library its folder under src/,
# the paths under it that it does not own, its DEPENDS, its closure and its
# BACKENDS, one "key values..." line each.
function(ostrawen_library_manifest)
  ostrawen_libraries(libraries)
  set(text "root ${CMAKE_SOURCE_DIR}\n")
  foreach(name ${libraries})
    get_target_property(dir ${name} OSTRAWEN_DIR)
    get_target_property(depends ${name} OSTRAWEN_DEPENDS)
    get_target_property(backends ${name} OSTRAWEN_BACKENDS)
    ostrawen_library_closure(${name} closure)
    ostrawen_library_foreign_paths(${name} foreign_paths)
    set(foreign)
    foreach(path ${foreign_paths})
      file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR}/src ${path})
      list(APPEND foreign ${path})
    endforeach()
    string(APPEND text "library ${name}\ndir ${dir}\n")
    foreach(key depends closure backends foreign)
      string(JOIN " " values ${${key}})
      string(APPEND text "${key} ${values}\n")
    endforeach()
  endforeach()
  ostrawen_library_manifest_path(path)
  file(GENERATE OUTPUT ${path} CONTENT "${text}")
endfunction()

# Where the manifest of the include check is written.
function(ostrawen_library_manifest_path out)
  set(${out} ${CMAKE_BINARY_DIR}/include_check/libraries.txt PARENT_SCOPE)
endfunction()

# The subsystems that register at start-up, in the order of the list:
# OSTRAWEN_SUBSYSTEMS for app/startup/subsystems.h, in a header of the build
# folder that the target ostrawen_subsystems puts on the include path. It is
# rewritten only when the list changes.
function(ostrawen_subsystem_list)
  ostrawen_libraries(libraries)
  set(entries)
  foreach(name ${libraries})
    get_target_property(registers ${name} OSTRAWEN_REGISTERS)
    if(registers)
      string(APPEND entries " X(${name})")
    endif()
  endforeach()
  set(folder ${CMAKE_BINARY_DIR}/subsystems)
  string(CONCAT text
         "// The subsystems that register at start-up, lowest first: the libraries declared\n"
         "// with REGISTERS in the top CMakeLists.txt, in its order (made by the build).\n"
         "#pragma once\n\n#define OSTRAWEN_SUBSYSTEMS(X)${entries}\n")
  file(GENERATE OUTPUT ${folder}/subsystem_list.h CONTENT "${text}")
  add_library(ostrawen_subsystems INTERFACE)
  target_include_directories(ostrawen_subsystems INTERFACE ${folder})
endfunction()

# The library and every library it depends on, directly or not.
function(ostrawen_library_closure name out)
  set(closure ${name})
  set(pending ${name})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(depends ${current} OSTRAWEN_DEPENDS)
    foreach(dependency ${depends})
      if(NOT dependency IN_LIST closure)
        list(APPEND closure ${dependency})
        list(APPEND pending ${dependency})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Links every entry of source_dir into view_dir except the absolute paths
# that follow; a folder holding such a path is made for real and filled the
# same way.
function(ostrawen_link_folder source_dir view_dir)
  set(hidden ${ARGN})
  file(MAKE_DIRECTORY ${view_dir})
  file(GLOB entries RELATIVE ${source_dir} ${source_dir}/*)
  foreach(entry ${entries})
    set(path ${source_dir}/${entry})
    if(path IN_LIST hidden)
      continue()
    endif()
    set(holds_hidden OFF)
    foreach(other ${hidden})
      string(FIND "${other}" "${path}/" at)
      if(at EQUAL 0)
        set(holds_hidden ON)
      endif()
    endforeach()
    if(holds_hidden)
      ostrawen_link_folder(${path} ${view_dir}/${entry} ${hidden})
    else()
      file(CREATE_LINK ${path} ${view_dir}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# Where the include folder of a library is made.
function(ostrawen_library_include_dir name out)
  set(${out} ${CMAKE_BINARY_DIR}/include/${name} PARENT_SCOPE)
endfunction()

# Makes the include folder of a library (see above) and returns its path.
function(ostrawen_library_view name out)
  ostrawen_library_include_dir(${name} view)
  file(REMOVE_RECURSE ${view})
  ostrawen_library_closure(${name} closure)
  get_target_property(backends ${name} OSTRAWEN_BACKENDS)
  foreach(library ${closure})
    get_target_property(dir ${library} OSTRAWEN_DIR)
    ostrawen_library_foreign_paths(${library} hidden)
    if(NOT library STREQUAL name AND NOT library IN_LIST backends)
      list(APPEND hidden ${CMAKE_SOURCE_DIR}/src/${dir}/backend)
    endif()
    ostrawen_link_folder(${CMAKE_SOURCE_DIR}/src/${dir} ${view}/${dir} ${hidden})
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()
