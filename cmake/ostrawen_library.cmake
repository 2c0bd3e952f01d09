# Declares the program's libraries. One call per library, in the one list of
# the top CMakeLists.txt:
#
#   ostrawen_library(NAME [DIR folder] [DEPENDS library...] [PACKAGES target...]
#                    [PRIVATE_PACKAGES target...] [SKIP path...])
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
#
# The sources are gathered at the end of the top folder, once every library
# folder is known, so the order of the declarations does not matter.

function(ostrawen_library name)
  cmake_parse_arguments(arg "" "DIR" "DEPENDS;PACKAGES;PRIVATE_PACKAGES;SKIP" ${ARGN})
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ostrawen_library(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_DIR)
    set(arg_DIR ${name})
  endif()
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${arg_DIR})
    message(FATAL_ERROR "ostrawen_library(${name}): no folder src/${arg_DIR}")
  endif()
  add_library(${name} STATIC)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS} ${arg_PACKAGES} PRIVATE ${arg_PRIVATE_PACKAGES})
  set_property(GLOBAL APPEND PROPERTY OSTRAWEN_LIBRARIES ${name})
  set_target_properties(${name} PROPERTIES OSTRAWEN_DIR ${arg_DIR} OSTRAWEN_DEPENDS "${arg_DEPENDS}"
                                           OSTRAWEN_SKIP "${arg_SKIP}")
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
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  endforeach()
endfunction()
