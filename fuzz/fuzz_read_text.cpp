// Fuzzes ReadExchangeFile on fixed-line text exchange files.
#include "fuzz/fuzz_read_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzReadExchangeFile(data, size, ".txt");
    return 0;
}
