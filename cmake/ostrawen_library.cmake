# Declares the program's libraries. One call per library, in the one list of
# the top CMakeLists.txt:
#
#   ostrawen_library(NAME [DIR folder] [DEPENDS library...] [PACKAGES target...]
#                    [PRIVATE_PACKAGES target...] [BACKENDS library...] [SKIP path...])
#
# NAME      the library target.
# DIR       its folder under src/ (default: NAME). Every .cpp below it is
#           compiled, sub-folders included, except folders that are libraries
#           of their own (a nested library such as battle/logic/) and the
#           paths given to SKIP (relative to DIR).
# DEPENDS   the program's libraries it uses directly; they and what they
#           depend on are the only headers it may include besides its own.
# PACKAGES  outside libraries whose headers its own headers include.
# PRIVATE_PACKAGES
#           outside libraries only its sources use (a platform layer's
#           backend): their headers reach no user of the library.
# BACKENDS  platform layers among its dependencies whose backend/ folder it
#           may include too (one layer built on another's internals, such as
#           the dialogs drawing text with the font engine). Game libraries
#           never name one.
#
# A library does not see src/: it gets an include folder of its own in the
# build tree (include/NAME/) holding links to its own folder and to the
# folders of what it depends on, directly or not, so "core/x.h" keeps its
# spelling and a header of any other library cannot be found. A platform
# layer's backend/ folder is linked only into the layer's own view.
#
# The sources and the views are made at the end of the top folder, once every
# library folder is known, so the order of the declarations does not matter.

function(ostrawen_library name)
  cmake_parse_arguments(arg "" "DIR" "DEPENDS;PACKAGES;PRIVATE_PACKAGES;BACKENDS;SKIP" ${ARGN})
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
                                           OSTRAWEN_SKIP "${arg_SKIP}" OSTRAWEN_BACKENDS "${arg_BACKENDS}")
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
    ostrawen_library_view(${name} view)
    target_include_directories(${name} PRIVATE ${view})
  endforeach()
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
