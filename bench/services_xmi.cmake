# bench/services_xmi.cmake - the XMI benchmark loads the real module and
# measures pugixml's own parse and save beside it.
include(${CMAKE_CURRENT_LIST_DIR}/sequences_refs.cmake)
target_link_libraries(${name} PRIVATE pugixml::pugixml)
