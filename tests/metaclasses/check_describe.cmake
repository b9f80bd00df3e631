# tests/metaclasses/check_describe.cmake - runs vplx-describe --class on each
# named class and requires the listings, concatenated in the order given, to
# be the checked-in expected file; reports the difference otherwise.
# Inputs: -DDESCRIBE=<vplx-describe> -DMODULE=<q7r_bx.so> -DEXPECTED=<file>
#         -DCLASSES=<class,class,...>
set(actual "")
string(REPLACE "," ";" classes "${CLASSES}")
foreach(cls ${classes})
  execute_process(COMMAND ${DESCRIBE} ${MODULE} --class ${cls} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vplx-describe --class ${cls} failed with ${status}")
  endif()
  string(APPEND actual "${listing}")
endforeach()
file(READ ${EXPECTED} expected)
string(STRIP "${expected}" expected)
string(STRIP "${actual}" actual)
if(NOT actual STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/describe.actual "${actual}\n")
  execute_process(COMMAND diff -u ${EXPECTED} ${CMAKE_CURRENT_BINARY_DIR}/describe.actual OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "class listings differ from the expected file\n${difference}")
endif()
