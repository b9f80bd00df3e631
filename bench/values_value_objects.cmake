# bench/values_value_objects.cmake - the value object sequence benchmark loads
# the real module and measures the raw implementation (linked from it)
# beside the host path.
if(TARGET q7r_bx)
  target_link_libraries(${name} PRIVATE q7r_bx q7r brix qv zr)
  target_compile_definitions(${name} PRIVATE Q7R_BX_MODULE="$<TARGET_FILE:q7r_bx>")
else()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
