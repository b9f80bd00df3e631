# bench/transaction_reports.cmake - the report benchmark loads the real module
# and registers its observer through the package function.
if(TARGET q7r_bx)
  target_link_libraries(${name} PRIVATE q7r_bx q7r qv zr dfx)
  target_compile_definitions(${name} PRIVATE Q7R_BX_MODULE="$<TARGET_FILE:q7r_bx>")
else()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
