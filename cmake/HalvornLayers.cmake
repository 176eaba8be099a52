# The module's layers. Each module folder builds into one static library
# halvorn_<folder> that sees, besides its own folder, only the folders of the
# libraries it links: includes are written "folder/file.h", and each library
# puts on its dependants' include path a root of its own in the build tree
# that holds a link to its folder alone. An include of a folder further up
# therefore finds no file. Each library is also linked in whole, with only
# the libraries it depends on, into a shared library of its own that must
# leave no symbol undefined: a call into a library further up fails that
# link.

# Makes <build>/include/<folder>/<folder> a link to the source folder and sets
# out_var to that root.
function(halvorn_include_root folder out_var)
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# halvorn_add_module_library(<folder> [DEPENDS <library>...]): the static
# library halvorn_<folder>, seeing its folder and the libraries it depends on.
function(halvorn_add_module_library folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS")
  set(target halvorn_${folder})
  add_library(${target} STATIC)
  halvorn_include_root(${folder} root)
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${arg_DEPENDS})

  set(check_source ${CMAKE_BINARY_DIR}/layer_check/layer_check.cpp)
  if(NOT EXISTS ${check_source})
    file(WRITE ${check_source} "// Empty: the library under check is linked in whole.\n")
  endif()
  add_library(${target}_layer_check SHARED ${check_source})
  target_link_libraries(${target}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  target_link_options(${target}_layer_check PRIVATE -Wl,--no-undefined)
  set_target_properties(${target}_layer_check PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_check)
endfunction()
