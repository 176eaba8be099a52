# libFuzzer targets; clang only. Included by CMakeLists.txt of this folder,
# or, for a top-level CMakeLists.txt that does not add the folder, by
# hook.cmake. The exchange sources are compiled once more here with coverage
# instrumentation for the fuzzer.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (CC=clang CXX=clang++)")
endif()

get_target_property(HALVORN_EXCHANGE_SOURCES halvorn_exchange SOURCES)
list(TRANSFORM HALVORN_EXCHANGE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/exchange/)
add_library(halvorn_exchange_fuzz STATIC ${HALVORN_EXCHANGE_SOURCES})
target_include_directories(halvorn_exchange_fuzz PUBLIC
  $<TARGET_PROPERTY:halvorn_exchange,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(halvorn_exchange_fuzz PUBLIC halvorn_shell)
target_compile_options(halvorn_exchange_fuzz PRIVATE
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

set(HALVORN_FUZZ_TARGETS fuzz_xml_load fuzz_read_qlx fuzz_read_text)
foreach(target IN LISTS HALVORN_FUZZ_TARGETS)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE halvorn_exchange_fuzz)
  set_target_properties(${target} PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endforeach()
# The parser's target compares it with the reference parser of the tests.
target_sources(fuzz_xml_load PRIVATE ${CMAKE_SOURCE_DIR}/tests/exchange/reference_xml_parser.cpp)
