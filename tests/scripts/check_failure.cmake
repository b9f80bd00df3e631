# tests/scripts/check_failure.cmake - runs vplx-run on a script that must fail
# and checks how it fails: exit status exactly 1 (a clean runner failure, not
# a crash or a sanitizer report), every "# fails: TEXT" line of the script
# found verbatim in what the runner wrote to stderr, and - unless a TEXT
# speaks of the live counters - no imbalance of the live counters: a script
# that fails must still leak nothing.
#
#   cmake -DRUNNER=... -DMODULE=... -DSCRIPT=... [-DSTDIN=1] -P check_failure.cmake
if(STDIN)
  execute_process(COMMAND ${RUNNER} --module ${MODULE} --check-balance -
                  INPUT_FILE ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${RUNNER} --module ${MODULE} --check-balance ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
message(STATUS "stdout:\n${out}")
message(STATUS "stderr:\n${err}")
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "expected exit status 1, got '${rc}'")
endif()
file(STRINGS ${SCRIPT} wanted REGEX "^# fails: ")
if(NOT wanted)
  message(FATAL_ERROR "${SCRIPT} has no '# fails:' line")
endif()
set(expects_imbalance FALSE)
foreach(line IN LISTS wanted)
  string(REGEX REPLACE "^# fails: " "" text "${line}")
  string(FIND "${err}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "stderr lacks: ${text}")
  endif()
  if(text MATCHES "live counters")
    set(expects_imbalance TRUE)
  endif()
endforeach()
string(FIND "${err}" "live counters are not back" imbalance)
if(NOT expects_imbalance AND NOT imbalance EQUAL -1)
  message(FATAL_ERROR "the failing script leaked")
endif()
