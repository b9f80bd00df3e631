# bench/metaclasses_factory.cmake - the factory benchmark loads the real
# module and calls the library directly beside it, as the metaclass frame
# benchmark does.
include(${CMAKE_CURRENT_SOURCE_DIR}/metaclasses_operation.cmake)
