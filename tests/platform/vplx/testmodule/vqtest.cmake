# Defines the test module target vqtest (vqtest.so in the library directory)
# once, for whichever of tests, bench or examples comes first.
if(NOT TARGET vqtest)
  add_library(vqtest MODULE ${CMAKE_CURRENT_LIST_DIR}/vqtest.cpp)
  set_target_properties(vqtest PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  target_link_libraries(vqtest PRIVATE vplx)
endif()
