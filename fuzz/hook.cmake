# Adds the fuzz folder to a configuration whose top-level CMakeLists.txt does
# not add it itself: run.sh passes this file as CMAKE_PROJECT_INCLUDE, and the
# folder is added once the top-level directory has been read.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_subdirectory ${CMAKE_SOURCE_DIR}/fuzz
               ${CMAKE_BINARY_DIR}/fuzz)
