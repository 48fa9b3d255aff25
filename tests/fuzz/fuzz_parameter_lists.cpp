// Name and value lists: pairs only when the counts agree, keys and values
// free of blanks, keys in lower case, texts untouched on refusal.
#include <algorithm>
#include <vector>

#include "brdctl/session/parameter_lists.h"
#include "fuzz_input.h"
#include "kavrel/brdctl.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TwoTexts t = fuzz::two_texts(data, size);
    const fuzz::TwoTexts original = t;
    std::vector<brdctl::ParameterPair> pairs;
    const int32_t status = brdctl::parse_parameter_lists(t.first.data(), t.second.data(), {8, 16}, pairs);
    if (status != KAVREL_OK) {
        fuzz::check(status == KAVREL_LIST_MISMATCH || status == KAVREL_BEYOND_LIMITS);
        fuzz::check(t.first == original.first && t.second == original.second && pairs.empty());
        return 0;
    }
    fuzz::check(pairs.size() <= 8);
    for (const auto& p : pairs) {
        fuzz::check(p.key.size() <= 16 && p.value.size() <= 16);
        fuzz::check(p.key.find(' ') == p.key.npos && p.value.find(' ') == p.value.npos);
        fuzz::check(std::none_of(p.key.begin(), p.key.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
        fuzz::check(p.key.data()[p.key.size()] == '\0' && p.value.data()[p.value.size()] == '\0');
    }
    return 0;
}
