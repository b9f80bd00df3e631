# bench/core_bench.cmake - the core benchmarks build on the binding
# core's exported interface (and the metamodel library).
if(TARGET q7r_bx)
  target_link_libraries(${name} PRIVATE q7r_bx q7r qv zr)
else()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
