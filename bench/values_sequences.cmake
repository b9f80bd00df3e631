# bench/values_sequences.cmake - the value sequence benchmark loads the real
# module and measures its raw implementation beside it.
if(TARGET q7r_bx)
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/core/src/messages.cpp
                                 ${CMAKE_SOURCE_DIR}/values/src/value_sequence_counters.cpp
                                 ${CMAKE_SOURCE_DIR}/values/src/value_sequences.cpp
                                 ${CMAKE_SOURCE_DIR}/values/src/node_memory.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/values/include ${CMAKE_SOURCE_DIR}/core/include)
  target_link_libraries(${name} PRIVATE q7r brix qv zr)
  target_compile_definitions(${name} PRIVATE Q7R_BX_MODULE="$<TARGET_FILE:q7r_bx>")
  add_dependencies(${name} q7r_bx)
else()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
