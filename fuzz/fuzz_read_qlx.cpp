// Fuzzes ReadExchangeFile on XML exchange files.
#include "fuzz/fuzz_read_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReadExchangeFile(data, size, ".qlx");
    return 0;
}
