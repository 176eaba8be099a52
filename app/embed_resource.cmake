# Writes OUTPUT, a C++ source holding the bytes of INPUT as a zero-terminated
# char array (the zero is not counted in the size).
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hex_length)
math(EXPR size "${hex_length} / 2")
# Sixteen bytes per line.
set(lines "")
set(offset 0)
while(offset LESS hex_length)
  string(SUBSTRING "${content}" ${offset} 32 chunk)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chunk "${chunk}")
  string(APPEND lines "    ${chunk}\n")
  math(EXPR offset "${offset} + 32")
endwhile()
file(WRITE ${OUTPUT}.tmp
"// Generated from ui/Halvorn.rc at build time; do not edit.
#include \"app/resource_script.h\"

const char kHalvornResourceScript[] = {
${lines}    '\\0'};
const std::size_t kHalvornResourceScriptSize = ${size};
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
