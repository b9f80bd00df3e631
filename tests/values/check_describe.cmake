# tests/values/check_describe.cmake - runs vplx-describe on the module and
# requires its primitive sequence class lines, in listing order, to be the
# checked-in expected file; reports the difference otherwise.
# Inputs: -DDESCRIBE=<vplx-describe> -DMODULE=<q7r_bx.so> -DEXPECTED=<file>
execute_process(COMMAND ${DESCRIBE} ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vplx-describe failed with ${status}")
endif()
string(REGEX MATCHALL
       "class Q7R\\.(Immutable)?SequenceOf(Boolean|String|Single|Double|Real|Integer|UnlimitedNatural)  -- [^\n]*"
       found "${listing}")
list(JOIN found "\n" actual)
file(READ ${EXPECTED} expected)
string(STRIP "${expected}" expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "primitive sequence classes differ\n--- expected\n${expected}\n--- listed\n${actual}")
endif()
