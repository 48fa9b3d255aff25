// The .npy reader on any bytes: refused with a message, or a capture that
// fits inside the input.
#include "fuzz_capture.h"
#include "analysis/files/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kavrel::fuzz::check_decoder(size, 1, [&] { return kavrel::analysis::decode_npy({data, size}, "fuzz.npy"); });
    return 0;
}
