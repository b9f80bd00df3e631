# tests/core/module_layers.cmake - run by the test core.module_layers: for
# every module part (PARTS, lowest first) and one header of every module
# directory, preprocesses `#include <header>` with the part's include
# directories (INCLUDES_<part>, joined by "|"). A header of the part's own
# or a lower directory must preprocess (its own includes resolving too: a
# header that reaches up fails here); one of a higher directory must not be
# found.
set(header_core q7r_bx/core/core.h)
set(header_values q7r_bx/values/kinds.h)
set(header_sequences q7r_bx/sequences/ref_elements.h)
set(header_metaclasses q7r_bx/metaclasses/frame.h)
set(header_services q7r_bx/services/xmi.h)

string(REPLACE " " ";" parts "${PARTS}")
set(failures "")
set(probe ${CMAKE_CURRENT_BINARY_DIR}/module_layers_probe.cpp)
set(part_index 0)
foreach(part ${parts})
  string(REPLACE "|" ";" dirs "${INCLUDES_${part}}")
  if(dirs STREQUAL "")
    string(APPEND failures "\n  the part ${part} has no include directories")
  endif()
  set(flags)
  foreach(dir ${dirs})
    list(APPEND flags "-I${dir}")
  endforeach()
  set(header_index 0)
  foreach(other ${parts})
    file(WRITE ${probe} "#include <${header_${other}}>\n")
    execute_process(COMMAND ${CXX} -std=c++17 -E ${flags} ${probe}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(header_index LESS_EQUAL part_index)
      if(NOT status EQUAL 0)
        string(APPEND failures "\n  ${part} cannot include ${header_${other}}:\n${errors}")
      endif()
    else()
      string(FIND "${errors}" "${header_${other}}" named)
      if(status EQUAL 0 OR named EQUAL -1)
        string(APPEND failures "\n  ${part} can include ${header_${other}} of a higher directory")
      endif()
    endif()
    math(EXPR header_index "${header_index} + 1")
  endforeach()
  math(EXPR part_index "${part_index} + 1")
endforeach()
file(REMOVE ${probe})
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "module layers:${failures}")
endif()
