# Lists the suites of a GoogleTest program and writes one ctest test per suite, so that a
# suite's cases share one process (and, for the X11 programs, one X server) instead of
# starting Qt, its fonts and a server for every case. CTest includes the written file;
# tests/CMakeLists.txt arranges for this to run again whenever the program is newer.
#   cmake -D PROGRAM=name -D EXE=path -D OUT=file -D DIR=dir -D TIMEOUT=seconds
#         -D PLATFORM=offscreen|xcb [-D RUNNER=script] -P tools/test_suites.cmake
foreach(var PROGRAM EXE OUT DIR TIMEOUT PLATFORM)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "test_suites.cmake: ${var} is not set")
  endif()
endforeach()

# Listing draws nothing, so it needs no X server whatever platform the cases run on.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 KORVAL_CLOUD_URL=off
          ${EXE} --gtest_list_tests
  WORKING_DIRECTORY ${DIR}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# A suite line starts in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ...");
# its cases follow indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ \t#][^ \t]*)\\.([ \t].*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "^DISABLED_")
      list(APPEND suites "${suite}")
      set(cases_${suite} 0)
    endif()
  elseif(line MATCHES "^[ \t]+[^ \t]" AND DEFINED cases_${suite})
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  set(name "${PROGRAM}.${suite}")
  set(command "")
  if(RUNNER)
    string(APPEND command "[==[${RUNNER}]==] ")
  endif()
  string(APPEND command "[==[${EXE}]==] [==[--gtest_filter=${suite}.*]==]")
  math(EXPR timeout "${TIMEOUT} + 30 * ${cases_${suite}}")
  # The biggest suites start first, so that a parallel run does not end on one of them.
  string(APPEND script
    "add_test([==[${name}]==] ${command})\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${DIR}]==]"
    " TIMEOUT ${timeout} COST ${cases_${suite}} ENVIRONMENT [==[QT_QPA_PLATFORM=${PLATFORM};LC_ALL=C.UTF-8]==])\n")
endforeach()
file(WRITE "${OUT}" "${script}")
