// The CSV reader on any text: refused with a line number, or a capture of
// at most one value per two input bytes (a digit and a separator).
#include "fuzz_capture.h"
#include "analysis/files/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kavrel::fuzz::check_decoder(size, 2, [&] {
        return kavrel::analysis::decode_csv(kavrel::fuzz::as_text(data, size), "fuzz.csv");
    });
    return 0;
}
