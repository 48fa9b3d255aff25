// Pattern text lines: the block reader agrees, value for value and line for
// line, with one 80-byte line read at a time cut into items as a C library
// tokenizer and integer conversion would cut them. The input's first byte
// picks the values per line, the text up to the first zero byte after it
// is the delimiter set, the rest is the file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brdctl/dac/pattern_text.h"
#include "common/file_handle.h"
#include "fuzz_input.h"

using namespace kavrel;

namespace {

int32_t leading_integer(const char* item) {
    const long long v = std::strtoll(item, nullptr, 10);
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

std::vector<int32_t> line_at_a_time(std::FILE* f, const std::string& delimiters, uint32_t a) {
    std::vector<int32_t> out;
    char line[80];
    while (std::fgets(line, sizeof line, f)) {
        size_t k = 0;
        char* save = nullptr;
        const char* d = delimiters.c_str();
        for (char* t = strtok_r(line, d, &save); t && k < a; t = strtok_r(nullptr, d, &save), ++k)
            out.push_back(leading_integer(t));
        for (; k < a; ++k) out.push_back(0);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint32_t a = data[0] % (brdctl::kMaxValuesPerLine + 1);
    const fuzz::TwoTexts texts = fuzz::two_texts(data + 1, size - 1);
    const size_t cut = texts.first.size() + 2;
    const std::string& delimiters = texts.first;
    const std::string file(reinterpret_cast<const char*>(data) + std::min(cut, size), size - std::min(cut, size));

    const kavrel::FileHandle model_file_handle(fmemopen(const_cast<char*>(file.data()), file.size(), "rb"));

    std::FILE* model_file = model_file_handle.get();
    const kavrel::FileHandle reader_file_handle(fmemopen(const_cast<char*>(file.data()), file.size(), "rb"));
    std::FILE* reader_file = reader_file_handle.get();
    if (!model_file || !reader_file) std::abort();
    const std::vector<int32_t> expected = line_at_a_time(model_file, delimiters, a);
    std::vector<int32_t> got;
    brdctl::PatternTextReader reader(reader_file, delimiters, a);
    std::vector<int32_t> block(7 * a);  // odd block sizes cross the reader's refills
    for (size_t n; (n = reader.read(block.data(), 7)) > 0;) got.insert(got.end(), block.begin(), block.begin() + n * a);
    fuzz::check(!reader.failed());
    fuzz::check(got == expected);
    return 0;
}
