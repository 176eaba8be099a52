# Adds the fuzz targets to a configuration whose top-level CMakeLists.txt
# does not add this folder: run.sh passes this file as CMAKE_PROJECT_INCLUDE,
# and the targets are defined once the top-level directory has been read.
cmake_language(EVAL CODE
  "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL include \"${CMAKE_CURRENT_LIST_DIR}/targets.cmake\")")
