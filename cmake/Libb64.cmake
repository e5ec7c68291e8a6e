# The base64 codec. Natively it is Debian's libb64-dev; for the cross build the
# same code comes from Debian's source package (verified by apt against the
# signed index) and is compiled here, inside the build tree.
if(NOT WIN32)
  find_path(B64_INCLUDE_DIR b64/cencode.h REQUIRED)
  find_library(B64_LIBRARY NAMES libb64.a b64 REQUIRED)
  add_library(b64 INTERFACE)
  target_include_directories(b64 INTERFACE ${B64_INCLUDE_DIR})
  target_link_libraries(b64 INTERFACE ${B64_LIBRARY})
  return()
endif()

set(B64_WORK ${CMAKE_BINARY_DIR}/libb64)
file(GLOB B64_SOURCE_DIR LIST_DIRECTORIES true ${B64_WORK}/libb64-*)
if(NOT B64_SOURCE_DIR)
  file(MAKE_DIRECTORY ${B64_WORK})
  execute_process(
    COMMAND apt-get source --download-only --tar-only libb64
    WORKING_DIRECTORY ${B64_WORK}
    RESULT_VARIABLE b64_fetch OUTPUT_QUIET ERROR_VARIABLE b64_fetch_err)
  file(GLOB B64_TARBALL ${B64_WORK}/libb64_*.orig.tar.gz)
  if(NOT b64_fetch EQUAL 0 OR NOT B64_TARBALL)
    message(FATAL_ERROR "libb64 source package not available (run scripts/setup): ${b64_fetch_err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${B64_TARBALL}
                  WORKING_DIRECTORY ${B64_WORK} RESULT_VARIABLE b64_untar)
  if(NOT b64_untar EQUAL 0)
    message(FATAL_ERROR "libb64 source package could not be unpacked")
  endif()
  file(GLOB B64_SOURCE_DIR LIST_DIRECTORIES true ${B64_WORK}/libb64-*)
endif()

add_library(b64 STATIC ${B64_SOURCE_DIR}/src/cencode.c ${B64_SOURCE_DIR}/src/cdecode.c)
target_include_directories(b64 PUBLIC ${B64_SOURCE_DIR}/include)
set_target_properties(b64 PROPERTIES C_STANDARD 99)
target_compile_options(b64 PRIVATE -w)
