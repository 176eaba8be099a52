# halvorn_strict_warnings(): with HALVORN_STRICT_WARNINGS=ON, adds the
# stricter warnings to every C++ target of the build, target by target
# (called once, after every folder is added). Off by default: the tree does
# not build clean with them yet; they are meant to be switched on folder by
# folder as each is brought clean.
set(HALVORN_STRICT_WARNING_FLAGS
  -Wshadow -Wpedantic -Wconversion -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)

function(halvorn_collect_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirectories)
    halvorn_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(halvorn_strict_warnings)
  if(NOT HALVORN_STRICT_WARNINGS)
    return()
  endif()
  halvorn_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_compile_options(${target} PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:${HALVORN_STRICT_WARNING_FLAGS}>")
    endif()
  endforeach()
endfunction()
