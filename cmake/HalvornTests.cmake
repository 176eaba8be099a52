# halvorn_add_test_program(<name> SOURCES <file>... [LIBS <library>...]
#     [DEFINITIONS <definition>...] [DEPENDS <target>...] [PREFIX <prefix>]
#     [LABEL <label>] [TIMEOUT <seconds>])
#
# A GoogleTest program linked with the libraries given, the stand-in host and
# GoogleTest's main; it sees the whole repository. Its tests are discovered
# after the build, named <prefix><suite>.<case>, labelled with the label given
# (default: the folder under tests/), and limited to TIMEOUT seconds when
# given. DEPENDS names targets that the tests run (telvane, the plug-in).
function(halvorn_add_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;LABEL;TIMEOUT"
    "SOURCES;LIBS;DEFINITIONS;DEPENDS")
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} telvane_host GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}")
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()

  if(NOT arg_LABEL)
    halvorn_test_label(arg_LABEL)
  endif()
  set(discovery DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${arg_LABEL})
  if(arg_TIMEOUT)
    list(APPEND discovery TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_PREFIX)
    list(PREPEND discovery TEST_PREFIX ${arg_PREFIX})
  endif()
  gtest_discover_tests(${name} ${discovery})
endfunction()

# halvorn_add_test_command(<name> COMMAND <command>...): a test that runs a
# command (a script or a program), labelled like the programs of its folder.
function(halvorn_add_test_command name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMMAND")
  add_test(NAME ${name} COMMAND ${arg_COMMAND})
  halvorn_test_label(label)
  set_tests_properties(${name} PROPERTIES LABELS ${label})
endfunction()

# The first folder under tests/ of the current list file: shell, standin, ...
function(halvorn_test_label out_var)
  file(RELATIVE_PATH path ${HALVORN_TEST_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" label "${path}")
  set(${out_var} ${label} PARENT_SCOPE)
endfunction()
