# Run after a test program is built: lists its tests and writes the ctest
# entries. Each entry runs a few whole test suites in one process (GROUP
# suites in listing order), so the runner starts a hundred-odd processes
# instead of one per suite or per test: a process start of the sanitizer
# build costs a good part of a second. An entry is named after the suites it
# runs ("program.SuiteA+SuiteB"), so `ctest -R SuiteB` still finds it.
# Entries get a cost (WEIGHT per suite, plus one per test) so that on a clone
# without timings of its own the runner starts the heavy ones first and no
# long entry is left running alone at the end.
# Inputs: PROGRAM, OUTPUT, LABEL, WORKDIR, GROUP, WEIGHT.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
get_filename_component(program_name "${PROGRAM}" NAME)

set(script "")
set(names "")
set(filter "")
set(suites 0)
set(tests 0)
macro(write_entry)
  if(suites GREATER 0)
    math(EXPR cost "${WEIGHT} * ${suites} + ${tests}")
    string(APPEND script
      "add_test([=[${program_name}.${names}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${filter}]=])\n"
      "set_tests_properties([=[${program_name}.${names}]=] PROPERTIES LABELS [=[${LABEL}]=]"
      " WORKING_DIRECTORY [=[${WORKDIR}]=] COST ${cost})\n")
  endif()
  set(names "")
  set(filter "")
  set(suites 0)
  set(tests 0)
endmacro()

foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot; a parameterised
  # suite is followed by a comment naming its type parameter. Test lines are
  # indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    if(suites EQUAL GROUP)
      write_entry()
    endif()
    if(suites GREATER 0)
      string(APPEND names "+")
      string(APPEND filter ":")
    endif()
    string(APPEND names "${CMAKE_MATCH_1}")
    string(APPEND filter "${CMAKE_MATCH_1}.*")
    math(EXPR suites "${suites} + 1")
  elseif(line MATCHES "^  [^ ]")
    math(EXPR tests "${tests} + 1")
  endif()
endforeach()
write_entry()
file(WRITE "${OUTPUT}" "${script}")
