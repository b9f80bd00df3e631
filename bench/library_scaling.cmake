# bench/library_scaling.cmake - the scaling benchmark drives the real module
# through the host alone.
if(TARGET q7r_bx)
  target_compile_definitions(${name} PRIVATE Q7R_BX_MODULE="$<TARGET_FILE:q7r_bx>")
  add_dependencies(${name} q7r_bx)
else()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
