# Page tests: one page script run by the page host (zorhost) under Wine, with
# the assertion helpers of tests/pages/lib/check.js included before it.
#
#   zor_page_test(NAME PAGE [STATUS code] [STDOUT regex] [STDERR regex]
#                 [ARGS host options...])
#
# PAGE is relative to the calling folder. The test passes when the host ends
# with STATUS (default 0), its output matches STDOUT and its error output
# matches STDERR. Without STDERR, a "zorhost: warning:" line (a control
# still alive at the end) fails the test. No argument may contain ";".
#
# This file is also the test's runner: `cmake -P ZorPages.cmake -- command...`.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.20)
  set(command)
  set(after_separator FALSE)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE ${last})
    if(after_separator)
      list(APPEND command "${CMAKE_ARGV${i}}")
    elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
      set(after_separator TRUE)
    endif()
  endforeach()
  # Files, not pipes: Wine's desktop process, started with the host's first
  # window, inherits the host's output and outlives it by about a second,
  # which a pipe would wait for in every test.
  execute_process(COMMAND ${command} RESULT_VARIABLE status
                  OUTPUT_FILE "${ZOR_PAGE_OUTPUT}.stdout" ERROR_FILE "${ZOR_PAGE_OUTPUT}.stderr")
  file(READ "${ZOR_PAGE_OUTPUT}.stdout" out)
  file(READ "${ZOR_PAGE_OUTPUT}.stderr" err)
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\r" "" err "${err}")
  message("---- output\n${out}---- error output\n${err}----")
  set(failures)
  if(NOT status STREQUAL ZOR_PAGE_STATUS)
    list(APPEND failures "exit status ${status}, expected ${ZOR_PAGE_STATUS}")
  endif()
  if(DEFINED ZOR_PAGE_STDOUT AND NOT ZOR_PAGE_STDOUT STREQUAL "" AND NOT out MATCHES "${ZOR_PAGE_STDOUT}")
    list(APPEND failures "output does not match: ${ZOR_PAGE_STDOUT}")
  endif()
  if(DEFINED ZOR_PAGE_STDERR AND NOT ZOR_PAGE_STDERR STREQUAL "")
    if(NOT err MATCHES "${ZOR_PAGE_STDERR}")
      list(APPEND failures "error output does not match: ${ZOR_PAGE_STDERR}")
    endif()
  elseif(err MATCHES "zorhost: warning:")
    list(APPEND failures "the host warned")
  endif()
  if(failures)
    string(REPLACE ";" "\n" failures "${failures}")
    message(FATAL_ERROR "${failures}")
  endif()
  return()
endif()

set(ZOR_PAGES_RUNNER ${CMAKE_CURRENT_LIST_FILE})

function(zor_page_test name page)
  cmake_parse_arguments(P "" "STATUS;STDOUT;STDERR" "ARGS" ${ARGN})
  if(NOT DEFINED P_STATUS)
    set(P_STATUS 0)
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} "-DZOR_PAGE_STATUS=${P_STATUS}" "-DZOR_PAGE_STDOUT=${P_STDOUT}"
                   "-DZOR_PAGE_STDERR=${P_STDERR}" "-DZOR_PAGE_OUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${name}"
                   -P ${ZOR_PAGES_RUNNER} --
                   ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:zorhost>
                   --include ${PROJECT_SOURCE_DIR}/tests/pages/lib/check.js
                   ${P_ARGS} ${CMAKE_CURRENT_SOURCE_DIR}/${page})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS page)
endfunction()
