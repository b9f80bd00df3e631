# bench/metaclasses_factory.cmake - the factory benchmark loads the
# real module and calls the library directly beside it.
if(TARGET q7r_bx AND TARGET q7r_testing)
  target_link_libraries(${name} PRIVATE q7r q7r_testing brix qv zr)
  target_compile_definitions(${name} PRIVATE Q7R_BX_MODULE="$<TARGET_FILE:q7r_bx>")
  add_dependencies(${name} q7r_bx)
else()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
