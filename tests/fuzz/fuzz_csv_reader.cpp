/*
 * Hands each input that libFuzzer generates to the shared CSV reader body.
 */
#include "fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_csv_reader(data, size);
    return 0;
}
