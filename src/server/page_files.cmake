# The web page's files (src/server/page/*) compiled into the program as byte arrays, so the server needs no
# file of the machine: page_files_data.cpp is generated at build time by embed_page_files.cmake.
file(GLOB hopwise_page_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/server/page/*)
list(SORT hopwise_page_files)
set(hopwise_page_source ${CMAKE_CURRENT_BINARY_DIR}/page_files_data.cpp)
add_custom_command(
  OUTPUT ${hopwise_page_source}
  COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${hopwise_page_source}" "-DFILES=${hopwise_page_files}"
          -P ${CMAKE_CURRENT_SOURCE_DIR}/server/embed_page_files.cmake
  DEPENDS ${hopwise_page_files} ${CMAKE_CURRENT_SOURCE_DIR}/server/embed_page_files.cmake
  COMMENT "Embedding the web page"
  VERBATIM)
target_sources(hopwise_server PRIVATE ${hopwise_page_source})
