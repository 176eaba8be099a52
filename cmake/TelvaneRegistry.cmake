# halvorn_write_registry(<examples directory> <output file>)
#
# Writes telvane's own registry from examples/registry/telvane.reg.in,
# naming the example environment by its absolute path. Used at configure
# time for the build tree and at install time (in script mode) for the
# installed tree.
set(HALVORN_REGISTRY_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/../examples/registry/telvane.reg.in")

function(halvorn_write_registry examples output)
  get_filename_component(examples "${examples}" ABSOLUTE)
  # A registry string writes a backslash as \\ and a quotation mark as \";
  # the path is given in the host's form, with backslashes.
  string(REPLACE "\\" "\\\\" value "${examples}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "/" "\\\\" value "${value}")
  set(HALVORN_EXAMPLES "${value}")
  configure_file("${HALVORN_REGISTRY_TEMPLATE}" "${output}" @ONLY)
endfunction()
