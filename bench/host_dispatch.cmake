# bench/host_dispatch.cmake - the dispatch benchmark loads the real module and
# the test module, makes objects with the library's test factory and
# registers the module's package again under fresh names for start-up.
if(TARGET q7r_bx AND TARGET q7r_testing)
  target_link_libraries(${name} PRIVATE q7r_bx q7r_testing q7r brix qv zr)
  target_compile_definitions(${name} PRIVATE Q7R_BX_MODULE="$<TARGET_FILE:q7r_bx>")
else()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
