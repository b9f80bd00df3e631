# tests/scripts/check_output.cmake - runs vplx-run on a script that must pass
# and compares what it printed with the script's .out file, byte for byte.
#
#   cmake -DRUNNER=... -DMODULE=... -DSCRIPT=... -DEXPECTED=... [-DFLAGS=...] -P check_output.cmake
#
# FLAGS: more runner options (a ;-list), e.g. --transcript.
execute_process(COMMAND ${RUNNER} --module ${MODULE} --check-balance ${FLAGS} ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "exit status '${rc}'\nstderr:\n${err}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "printed:\n${out}\nexpected:\n${expected}")
endif()
