// Pattern text lines: the block reader, with each vector kernel the CPU has and with
// the portable ones, agrees value for value and line for line with one
// 80-byte line read at a time cut into items as a C library tokenizer and
// integer conversion would cut them. The input's first byte picks the
// values per line, the text up to the first zero byte after it is the
// delimiter set, the rest is the file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brdctl/dac/pattern_text.h"
#include "common/file_handle.h"
#include "fuzz_input.h"
#include "tests/support/pattern_text_model.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint32_t a = data[0] % (brdctl::kMaxValuesPerLine + 1);
    const fuzz::TwoTexts texts = fuzz::two_texts(data + 1, size - 1);
    const size_t cut = texts.first.size() + 2;
    const std::string& delimiters = texts.first;
    const std::string file(reinterpret_cast<const char*>(data) + std::min(cut, size), size - std::min(cut, size));

    const FileHandle model_file(fmemopen(const_cast<char*>(file.data()), file.size(), "rb"));
    if (!model_file) std::abort();
    const std::vector<int32_t> expected = test::line_at_a_time(model_file.get(), delimiters, a);
    for (const auto ceiling : {brdctl::TextKernel::kAvx512, brdctl::TextKernel::kAvx2, brdctl::TextKernel::kPortable}) {
        const FileHandle reader_file(fmemopen(const_cast<char*>(file.data()), file.size(), "rb"));
        if (!reader_file) std::abort();
        std::vector<int32_t> got;
        brdctl::PatternTextReader reader(reader_file.get(), delimiters, a, ceiling);
        std::vector<int32_t> block(7 * a);  // odd block sizes cross the reader's refills
        for (size_t n; (n = reader.read(block.data(), 7)) > 0;)
            got.insert(got.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n * a));
        fuzz::check(!reader.failed());
        fuzz::check(got == expected);
    }
    return 0;
}
