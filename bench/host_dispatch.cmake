# bench/host_dispatch.cmake - the dispatch benchmark links and loads what the
# reference sequence benchmark does (the real module, its test factory).
include(${CMAKE_CURRENT_LIST_DIR}/sequences_refs.cmake)
