# bench/metaclasses_property.cmake - the Property benchmark, like the
# Operation one, loads the real module and calls the library beside it.
include(${CMAKE_CURRENT_LIST_DIR}/metaclasses_operation.cmake)
