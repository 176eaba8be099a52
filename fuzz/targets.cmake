# libFuzzer targets; clang only. Included by CMakeLists.txt of this folder,
# after every library of the build is defined. The libraries that read
# outside input, the module's and the stand-in's, are compiled with coverage
# instrumentation for the fuzzer (and with the sanitizers, when the build
# does not already use them everywhere).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (CC=clang CXX=clang++)")
endif()

set(HALVORN_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
set(HALVORN_FUZZ_INSTRUMENTED
  halvorn_shell halvorn_xml halvorn_exchange halvorn_parts halvorn_network halvorn_ui halvorn_reactor halvorn_app
  telvane_core telvane_civil telvane_view telvane_dialog telvane_db)
foreach(library IN LISTS HALVORN_FUZZ_INSTRUMENTED)
  target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
  if(NOT HALVORN_SANITIZE)
    target_compile_options(${library} PRIVATE ${HALVORN_FUZZ_SANITIZERS})
  endif()
endforeach()
if(NOT HALVORN_SANITIZE)
  target_link_options(telvane_host PRIVATE -fsanitize=address,undefined)
endif()

# Each target with the library of the layer it reads through.
set(HALVORN_FUZZ_TARGETS
  "fuzz_xml_load:halvorn_xml"
  "fuzz_read_qlx:halvorn_exchange"
  "fuzz_read_text:halvorn_exchange"
  "fuzz_load_registry:halvorn_shell"
  "fuzz_open_drawing:halvorn_app"
  "fuzz_read_dxf_items:halvorn_app"
  "fuzz_run_dialog_script:telvane_host"
  "fuzz_parse_resource_script:telvane_host"
  "fuzz_read_message_catalog:halvorn_shell"
  "fuzz_read_part_catalog:halvorn_parts")
foreach(entry IN LISTS HALVORN_FUZZ_TARGETS)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 target)
  list(GET entry 1 library)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer ${HALVORN_FUZZ_SANITIZERS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE HALVORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${library} telvane_host telvane_headers nlohmann_json::nlohmann_json)
  set_target_properties(${target} PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
endforeach()
# The parser's target compares it with the reference parser of the tests.
target_sources(fuzz_xml_load PRIVATE ${CMAKE_SOURCE_DIR}/tests/xml/reference_xml_parser.cpp)
