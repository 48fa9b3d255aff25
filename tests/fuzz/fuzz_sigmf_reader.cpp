// The SigMF reader: the metadata text up to the first zero byte, the data
// file's bytes after it.
#include <string_view>

#include "fuzz_capture.h"
#include "analysis/files/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all = kavrel::fuzz::as_text(data, size);
    const size_t cut = std::min(all.find('\0'), size);
    const std::string_view meta = all.substr(0, cut);
    const size_t data_start = std::min(cut + 1, size);
    kavrel::fuzz::check_decoder(size - data_start, 1, [&] {
        return kavrel::analysis::decode_sigmf(meta, {data + data_start, size - data_start}, "fuzz.sigmf-meta");
    });
    return 0;
}
