# Run after a test program is built: lists its tests and writes one ctest entry
# per test suite (all of a suite's tests run in one process, suites side by
# side), so the runner starts a few hundred processes instead of thousands.
# Inputs: PROGRAM, OUTPUT, LABEL, WORKDIR.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
get_filename_component(program_name "${PROGRAM}" NAME)
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot; a parameterised
  # suite is followed by a comment naming its type parameter.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([=[${program_name}.${suite}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${program_name}.${suite}]=] PROPERTIES LABELS [=[${LABEL}]=] WORKING_DIRECTORY [=[${WORKDIR}]=])\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
